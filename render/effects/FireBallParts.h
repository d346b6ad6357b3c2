#pragma once
// What the fire-ball effects share (CFireBallEffect, CBigExplosionEffect, CFlameLickEffect): the
// timed release of their puffs or flames, the fades of their black smoke and of their fire, and the
// growing core drawn in its own picture.
#include <cstdint>

#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;

// The most puffs (or flames) an instance releases.
inline constexpr int kFirePuffCount = 15;

// Adds the frame time to the timer; then, while fewer than kFirePuffCount are out and the timer
// exceeds the interval, emits the one whose index is the count (emit(index)), takes the interval off
// the timer, advances the new one by what is left of the timer and counts it.
template <class Emit>
void ReleaseFirePuffs(float fFrameTime, float fInterval, float& fTimer, std::int32_t& nCount,
                      CParticle* pPuffs, Emit emit) {
    fTimer += fFrameTime;
    while (nCount < kFirePuffCount && fTimer > fInterval) {
        emit(nCount);
        fTimer -= fInterval;
        (void)pPuffs[nCount].Update(fTimer);
        ++nCount;
    }
}

// Advances the nCount released puffs; right after each, one whose smoke is not out yet and for which
// due(puff) holds sheds it (shed(index, puff)) and is marked in pbShed. True when any puff lives.
template <class Due, class Shed>
[[nodiscard]] bool AdvanceFirePuffs(int nCount, CParticle* pPuffs, std::int16_t* pbShed, float dt, Due due,
                                    Shed shed) {
    bool bAlive = false;
    for (int i = 0; i < nCount; ++i) {
        CParticle& puff = pPuffs[i];
        if (puff.Update(dt) != 0) bAlive = true;
        if (pbShed[i] == 0 && due(puff)) {
            pbShed[i] = 1;
            shed(i, puff);
        }
    }
    return bAlive;
}

// The particle lives fLife seconds from now, opaque white, without spin or drag.
void BeginFireParticle(CParticle& p, float fLife);
// life / life span of a particle.
[[nodiscard]] inline float FireLifeShare(const CParticle& p) {
    return p.m_fLife / p.m_fLifeSpan;
}
// The black smoke's alpha: fading in over the first fifth of its life, then out at 1.25 x share.
[[nodiscard]] float FireSmokeAlpha(const CParticle& p);
// Sets the alpha of each live particle of the array to FireSmokeAlpha.
void SetFireSmokeAlphas(int nCount, CParticle* pParticles);
// Sets the colour of each live particle of the array to grey life / life span (fire added onto the
// frame dims as it burns out).
void SetFireShareColours(int nCount, CParticle* pParticles);
// While the core lives: its colour by its life share, drawn in the texture of its own slot (one of
// three) added onto the frame.
void DrawFireCore(const CRenderer* pRenderer, CParticle& core, CBaseTexture* const pTextures[3]);
