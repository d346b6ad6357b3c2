/*
 * Ages a burst of plumes and puffs and queues them as camera-facing sprites. Update steps both
 * arrays, rebuilds the active flag from what was alive, then refits the box and stores the
 * visibility that Render tests. Render sets the puffs' opacity before queueing them, then adds the
 * plumes as one batch in the same sprite group.
 */
#include "render/effects/DirtPlumeEffect.h"

#include <kv/d3d8/D3D8.h>

#include "render/effects/EffectFrame.h"
#include "render/effects/ScaledParticleStep.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"
#include "render/effects/TrailViewDirection.h"

namespace {

// The puffs move in the first 40 % of their lives.
constexpr float kDirtPuffStill = 0.6f;

}  // namespace

void CDirtPlumeEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[2] = {"Sprite\\dirtplume_modelf.dds", "Sprite\\ultra_smoke1.dds"};
    CBaseTexture* textures[2] = {};
    LoadEffectTextures(pRenderer, pTextures, kFiles, textures, 2);
    m_pPlumeTexture = textures[0];
    m_pParticleTexture = textures[1];
}

void CDirtPlumeEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    m_fElapsed += fFrameTime;
    // Cleared here and set again by whatever was alive when the step began, so the effect goes
    // idle without a separate stop. A plume that dies in this step still sets it.
    m_bActive = 0;
    // Falls from 1 to 0 along a square: at 0.04 s it is (1 - 0.5) squared = 0.25. Past the burst
    // the branch holds 0, where the square alone would rise again.
    const float fBrake = m_fElapsed <= kPlumeBurst ? (1.0f - m_fElapsed / kPlumeBurst) * (1.0f - m_fElapsed / kPlumeBurst)
                                                   : 0.0f;
    for (int n = 0; n < kPlumeCount; ++n) {
        if (!(m_fPlumeLife[n] > 0.0f)) continue;
        m_fPlumeLife[n] -= fFrameTime;
        m_vTip[n] = m_vTip[n].Add(m_vVelocity[n].Scale(fFrameTime));
        // Scaled from the start velocity, so the braking does not compound from frame to frame.
        m_vVelocity[n] = m_vStartVelocity[n].Scale(fBrake);
        m_fWidth[n] += m_fWidthRate[n] * fFrameTime;
        m_bActive = 1;
    }
    for (CParticle& particle : m_Particles) {
        if (!(particle.m_fLife > 0.0f)) continue;
        if (StepWithVelocityScale(particle, EarlySpeedShare(particle, kDirtPuffStill), fFrameTime) != 0) m_bActive = 1;
    }
    ResetEffectBox(m_Box);
    GrowParticleBounds(kParticleCount, m_Particles, m_Box);
    for (int n = 0; n < kPlumeCount; ++n) {
        GrowEffectBoxByPoint(m_Box, m_vBase[n]);
        GrowEffectBoxByPoint(m_Box, m_vTip[n]);
    }
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CDirtPlumeEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    for (CParticle& particle : m_Particles)
        if (particle.m_fLife > 0.0f) particle.m_fAlpha = particle.m_fLife / particle.m_fLifeSpan * 0.5f;
    (void)DrawParticles(pRenderer, kParticleCount, m_Particles, 0, m_pParticleTexture, D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    // Must use the same test as the writing loop below, since the lock and the batch both take 4
    // vertices per plume counted here.
    int nLive = 0;
    for (float fLife : m_fPlumeLife)
        if (fLife > 0.0f) ++nLive;
    SpriteVertex* pOut = nLive > 0 ? g_pSpritePack->LockVertices(static_cast<std::uint32_t>(4 * nLive)) : nullptr;
    if (pOut != nullptr) {
        const CVector3 v = GetTrailViewDirection(*pRenderer);
        for (int n = 0; n < kPlumeCount; ++n) {
            if (!(m_fPlumeLife[n] > 0.0f)) continue;
            // Sideways vector across the band, square to both axis and view. It is applied to
            // either side, so the width field acts as a half-width.
            const CVector3 T = m_vAxis[n].Cross(v).Scale(m_fWidth[n]);
            const std::uint32_t dwColour =
                EffectUnitByte(m_fPlumeLife[n] / m_fPlumeLifeSpan[n] * 0.6f) << 24 | 0x00FFFFFFu;
            pOut[0].Set(m_vBase[n].Subtract(T), dwColour, 0.0f, 0.0f);
            pOut[1].Set(m_vTip[n].Subtract(T), dwColour, 0.0f, 1.0f);
            pOut[2].Set(m_vBase[n].Add(T), dwColour, 1.0f, 0.0f);
            pOut[3].Set(m_vTip[n].Add(T), dwColour, 1.0f, 1.0f);
            pOut += 4;
        }
        (void)g_pSpritePack->AddBatch(static_cast<std::uint32_t>(4 * nLive), kSpriteQuads, m_pPlumeTexture,
                                      D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }
    EndEffectGroup();
}
