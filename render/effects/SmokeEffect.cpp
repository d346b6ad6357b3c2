/*
 * Ages and draws one fixed set of smoke particles through the shared effect helpers. Update
 * maintains the active flag, box and visibility that Render tests before it recomputes the alphas
 * and draws a single batch.
 */
#include "render/effects/SmokeEffect.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "render/effects/EffectFrame.h"

CSmokeEffect* g_pSmokeEffect = nullptr;

namespace {

// Fades in over the first half second to 0.3, holds, and fades out over the last 0.8 s; the whole
// scaled by 0.7.
float SmokeAlpha(const CParticle& particle) {
    const float fAge = particle.m_fLifeSpan - particle.m_fLife;
    float a = 0.3f;
    if (fAge < 0.5f) {
        // The factor 2 stretches half a second to 0..1: at age 0.25 s this gives 0.15, returned as
        // 0.105.
        a = std::max(fAge * 2.0f * 0.3f, 0.0f);
    } else if (particle.m_fLife < 0.8f) {
        // 1.25 is 1 / 0.8, so the fade-out starts from the held 0.3 without a step.
        a = std::max(particle.m_fLife * 1.25f * 0.3f, 0.0f);
    }
    return 0.7f * a;
}

}  // namespace

void CSmokeEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[] = {"Sprite\\smk.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, &m_pTexture, 1);
}

void CSmokeEffect::Update(float fFrameTime) {
    UpdateParticleEffect(m_bActive, m_Box, m_bVisible, kParticleCount, m_Particles, fFrameTime);
}

void CSmokeEffect::Render(CRenderer* pRenderer) {
    if (!BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    for (CParticle& particle : m_Particles)
        if (particle.m_fLife >= 0.00001f) particle.m_fAlpha = SmokeAlpha(particle);
    (void)DrawParticles(pRenderer, kParticleCount, m_Particles, 0, m_pTexture, D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    EndEffectGroup();
}
