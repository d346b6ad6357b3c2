/*
 * Keeps a trail of smoke puffs behind a moving source, using a fixed array whose slots are first
 * handed out one by one and then refilled as puffs die. Update turns elapsed time into emissions
 * and spaces them between the last emission point and the source, then ages the puffs and works
 * out whether the effect is still alive. Render fades the whole column during the last second
 * before kFollowTime.
 */
#include "render/effects/BlackSmokeEffect.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "render/effects/EffectFrame.h"
#include "render/effects/SmokeDraws.h"

void CBlackSmokeEffect::EmitParticle(CParticle& particle, const CVector3& vPoint) {
    // Life and span start equal because Render divides one by the other for the opacity.
    particle.m_fLife = particle.m_fLifeSpan = 0.4f + SmokeS() * 0.2f;
    particle.m_vPos = particle.m_vPrevPos =
        vPoint.Add(CVector3(SmokeS() * 10.0f, SmokeS() * 10.0f, SmokeS() * 10.0f));
    particle.m_bSpin = 1;
    particle.m_fSpinAngle = SmokeS() * 360.0f;
    // Spin is switched on with no speed, which gives each puff a random but fixed tilt.
    particle.m_fSpinSpeed = 0.0f;
    particle.m_vVelocity =
        CVector3(SmokeS() * 0.3f * 90.0f, (SmokeR() * 0.7f + 0.3f) * 90.0f, SmokeS() * 0.3f * 90.0f);
    particle.m_fDrag = 0.0f;
    particle.m_fAlpha = 1.0f;
    particle.m_fGravity = 0.0f;
    particle.m_fSize = SmokeS() * 4.0f + 10.0f;
    particle.m_fGrowth = SmokeR() * 9.0f + 15.0f;
    particle.m_fColor[0] = particle.m_fColor[1] = particle.m_fColor[2] = 1.0f;
}

void CBlackSmokeEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[] = {"Sprite\\smk_p_top_blk_a.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, &m_pTexture, 1);
}

void CBlackSmokeEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    m_fElapsed += fFrameTime;
    if (m_fElapsed < kFollowTime) m_fEmitTimer += fFrameTime;
    // m_fElapsed begins at 5, past kFollowTime, so a fresh instance follows nothing until that
    // field is set below 3.
    const bool bFollowing = m_fElapsed < kFollowTime && m_pSource != nullptr;
    while (m_nUsedCount < kParticleCount && m_fEmitTimer > kEmitInterval) {
        if (bFollowing) {
            // Moves the emission point by the share of the owed time that one puff stands for.
            // With 0.05 s owed, the first puff goes 0.4 of the way and the second, with 0.03 s
            // left, 2/3 of the rest, ending at 0.8: even spacing. The loop condition keeps the
            // divisor above the interval, so the share stays below 1.
            const CVector3 p = m_vEmitter.Add(m_pSource->Subtract(m_vEmitter).Scale(kEmitInterval / m_fEmitTimer));
            EmitParticle(m_Particles[m_nUsedCount], p);
            m_vEmitter = p;
        }
        ++m_nUsedCount;
        m_fEmitTimer -= kEmitInterval;
    }
    // The flag is cleared only once a slot is in use, so the effect survives the wait for its
    // first puff; after that a living puff must set it again.
    if (m_nUsedCount > 0) m_bActive = 0;
    for (int n = 0; n < m_nUsedCount; ++n) {
        CParticle& particle = m_Particles[n];
        if (particle.Update(fFrameTime) != 0) {
            m_bActive = 1;
        } else if (bFollowing) {
            const float fLate = std::fabs(particle.m_fLife);
            EmitParticle(particle, *m_pSource);
            m_vEmitter = m_vEmitter.Add(m_pSource->Subtract(m_vEmitter).Scale(kEmitInterval / (fLate + 20.0f)));
        }
    }
    ResetEffectBox(m_Box);
    GrowParticleBounds(m_nUsedCount, m_Particles, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CBlackSmokeEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    // Full until 2 s have passed, 0.5 at 2.5 s and 0 from 3 s on.
    const float c = std::clamp(kFollowTime - m_fElapsed, 0.0f, 1.0f);
    for (int n = 0; n < m_nUsedCount; ++n) {
        CParticle& particle = m_Particles[n];
        if (particle.m_fLife > 0.0f) particle.m_fAlpha = c * particle.m_fLife / particle.m_fLifeSpan;
    }
    (void)DrawParticles(pRenderer, m_nUsedCount, m_Particles, 0, m_pTexture, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                        true);
    EndEffectGroup();
}
