/*
 * Runs a boat's spray from a fixed set of particle slots that are reused as their particles die.
 * Start and Stop set flags and SetEmitter sets the source, while Update ages the particles, emits
 * those that are due and refreshes the box. Render relies on the box and visibility flag stored by
 * the last Update, so it belongs after it. Size and intensity are read at emission, so changing
 * them leaves the motion of flying particles alone; intensity also sets the alpha at each draw.
 */
#include "render/effects/ShipSplashWaterEffect.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/TrailMath.h"

namespace {
constexpr float kSprayLife = 0.52f;  // 0.04 s x 13
}  // namespace

void CShipSplashWaterEffect::Start() {
    if (m_bActive == 0) {
        m_bActive = 1;
        m_fEmitTimer = 0.0f;
        // A life that is not above 0 marks a slot as free for FindFreeParticle.
        for (CParticle& p : m_Particles) p.m_fLife = -1.0f;
    }
    m_bEmitting = 1;
}

void CShipSplashWaterEffect::SetEmitter(const CVector3& vPosition, const CVector3& vDirection) {
    if (!IsFiniteEffectPoint(vPosition.x, vPosition.y, vPosition.z) ||
        !IsFiniteEffectPoint(vDirection.x, vDirection.y, vDirection.z))
        return;
    m_vPosition = vPosition;
    m_vDirection = vDirection;
}

void CShipSplashWaterEffect::Stop() {
    m_bEmitting = 0;
}

CParticle* CShipSplashWaterEffect::FindFreeParticle() {
    for (CParticle& p : m_Particles)
        if (!(p.m_fLife > 0.0f)) return &p;
    return nullptr;
}

void CShipSplashWaterEffect::Emit(CParticle& particle) {
    const float s = m_fSize;
    const float k = m_fIntensity;
    CParticle& p = particle;
    p.m_fLife = p.m_fLifeSpan = kSprayLife;
    p.m_fSize = (EffectR() * 15.5f + 12.0f) * s;
    const float fGrowBase = EffectR() * 15.0f + 17.0f;
    p.m_fGrowth = (fGrowBase + (EffectR() * 30.0f + 45.0f) * k) * s;
    p.m_vPos = p.m_vPrevPos = m_vPosition.Add(EffectScatter().Scale(8.0f * s));
    // A draw of 0.5 at size 1 gives 87.5 times the emitter's direction, reversed.
    CVector3 v = m_vDirection.Negate().Scale((EffectR() * 105.0f + 35.0f) * s);
    v.x += EffectS() * s * k * 50.0f;
    v.y += (EffectR() * 6.0f + 10.0f + k * 45.0f) * s;
    v.z += EffectS() * s * k * 50.0f;
    p.m_vVelocity = v;
    p.m_fGravity = 10.0f * s;
    p.m_bSpin = 1;
    p.m_fSpinAngle = EffectR() * 360.0f;
    p.m_fSpinSpeed = 0.0f;
    p.m_fDrag = 1.5f;
}

void CShipSplashWaterEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[1] = {"Sprite\\ship_splash_water.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, &m_pTexture, 1);
}

void CShipSplashWaterEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    // Cleared first, then set again while particles remain, so a stopped spray stays active until
    // its last particle dies.
    if (m_bEmitting == 0) m_bActive = 0;
    if (UpdateParticles(kParticleCount, m_Particles, fFrameTime)) m_bActive = 1;
    m_fEmitTimer += fFrameTime;
    // The remainder becomes the new particle's age, which spaces the spray evenly at low frame
    // rates. With 0.10 s owed, two particles come out, aged 0.06 and 0.02 s.
    while (m_fEmitTimer > kEmitInterval && m_bEmitting == 1) {
        m_fEmitTimer -= kEmitInterval;
        if (CParticle* p = FindFreeParticle()) {
            Emit(*p);
            (void)p->Update(m_fEmitTimer);
        }
    }
    ResetEffectBox(m_Box);
    GrowParticleBounds(kParticleCount, m_Particles, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CShipSplashWaterEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    const float fBase = std::min(m_fIntensity + 0.25f, 1.0f);
    // 2.857143 is 1 / 0.35, so the fade begins at full strength without a jump; 0.175 s left gives
    // half.
    for (CParticle& p : m_Particles)
        if (p.m_fLife > 0.0f) p.m_fAlpha = fBase * (p.m_fLife >= 0.35f ? 1.0f : p.m_fLife * 2.857143f);
    (void)DrawParticles(pRenderer, kParticleCount, m_Particles, 0, m_pTexture, D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    EndEffectGroup();
}
