/*
 * Ages and draws a cloud of puffs that move early in life and then hang still. Update steps each
 * puff with a reduced speed share, then rebuilds the box and visibility that Render and the next
 * Update depend on.
 */
#include "render/effects/SmokePuffEffect.h"

#include <kv/d3d8/D3D8.h>

#include "render/effects/EffectFrame.h"
#include "render/effects/ScaledParticleStep.h"

namespace {

constexpr float kPuffLiveLife = 0.0001f;
constexpr float kPuffStill = 0.8f;  // the puffs move in the first fifth of their lives

}  // namespace

void CSmokePuffEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[] = {"Sprite\\smk.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, &m_pTexture, 1);
}

void CSmokePuffEffect::Update(float fFrameTime) {
    // Visibility is stored at the end of this same method, so whoever activates an instance must
    // set both flags or it never gets going.
    if (m_bActive != 1 || m_bVisible != 1) return;
    // Any puff that survives its step sets the flag again.
    m_bActive = 0;
    for (CParticle& particle : m_Particles) {
        if (!(particle.m_fLife > kPuffLiveLife)) continue;
        if (StepWithVelocityScale(particle, EarlySpeedShare(particle, kPuffStill), fFrameTime) != 0) m_bActive = 1;
    }
    ResetEffectBox(m_Box);
    GrowParticleBounds(kParticleCount, m_Particles, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CSmokePuffEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    // Alpha falls in a straight line from 0.4; a puff at half its life has 0.2.
    for (CParticle& particle : m_Particles)
        if (particle.m_fLife > 0.0f) particle.m_fAlpha = particle.m_fLife / particle.m_fLifeSpan * 0.4f;
    (void)DrawParticles(pRenderer, kParticleCount, m_Particles, 0, m_pTexture, D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    EndEffectGroup();
}
