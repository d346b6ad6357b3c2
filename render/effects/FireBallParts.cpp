/*
 * Resets fire and smoke particles to a common starting state and derives their fades from the
 * share of life left, so no fade has to be stored between frames; DrawFireCore applies that fade
 * to the core just before drawing it.
 */
#include "render/effects/FireBallParts.h"

#include <kv/d3d8/D3D8.h>

#include "render/effects/EffectFrame.h"

namespace {

constexpr float kFireSmokeFadeIn = 0.8f;
constexpr int kFireCoreSlots = 3;

}  // namespace

// Position, velocity, gravity, size, growth and texture slot are not touched here and remain the
// caller's to set.
void BeginFireParticle(CParticle& p, float fLife) {
    p.m_fLifeSpan = p.m_fLife = fLife;
    p.m_bSpin = 0;
    p.m_fDrag = 0.0f;
    p.m_fAlpha = 1.0f;
    p.m_fColor[0] = p.m_fColor[1] = p.m_fColor[2] = 1.0f;
}

float FireSmokeAlpha(const CParticle& p) {
    const float f = FireLifeShare(p);
    // Both branches meet at 1 where the share is 0.8; a share of 0.9 gives 1 - 0.1 x 5 = 0.5, and
    // a share of 0.4 gives 0.5 again.
    return f > kFireSmokeFadeIn ? 1.0f - (f - kFireSmokeFadeIn) * 5.0f : 1.25f * f;
}

void SetFireSmokeAlphas(int nCount, CParticle* pParticles) {
    for (int n = 0; n < nCount; ++n)
        if (pParticles[n].m_fLife > 0.0f) pParticles[n].m_fAlpha = FireSmokeAlpha(pParticles[n]);
}

void SetFireShareColours(int nCount, CParticle* pParticles) {
    for (int n = 0; n < nCount; ++n) {
        CParticle& p = pParticles[n];
        if (p.m_fLife > 0.0f) p.m_fColor[0] = p.m_fColor[1] = p.m_fColor[2] = FireLifeShare(p);
    }
}

void DrawFireCore(const CRenderer* pRenderer, CParticle& core, CBaseTexture* const pTextures[3]) {
    if (!(core.m_fLife > 0.0f)) return;
    SetFireShareColours(1, &core);
    const int nSlot = core.m_nTexture;
    CBaseTexture* pTexture = nSlot >= 0 && nSlot < kFireCoreSlots ? pTextures[nSlot] : nullptr;
    (void)DrawParticles(pRenderer, 1, &core, nSlot, pTexture, D3DBLEND_SRCCOLOR, D3DBLEND_ONE, false);
}
