/*
 * Plays a one-shot blast made of four particle groups: a smoke column, a smoke ring, a flash and
 * stone chips. Start writes the whole starting state of the blast, so calling it during a run
 * replaces that run. Update advances the groups and keeps the effect active while a particle in
 * one of them lives. Render derives each group's alpha from the life left just before drawing it,
 * so the fades depend on nothing but the particles themselves.
 */
#include "render/effects/FlashExplosionEffect.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <cmath>

#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/TrailMath.h"

namespace {

constexpr float kFlashTwoPi = 6.2831853f;
// Seconds of remaining life below which a column puff begins to fade.
constexpr float kColumnFullLife = 1.5f;
constexpr float kFlashSmokeStrength = 0.5f;

// Spinning from a random angle, white, opaque, no drag and no gravity.
void BeginFlashParticle(CParticle& p, float fLife, float fSpinSpeed) {
    // Life and life span start equal, which the fades in Render rely on when they divide one by
    // the other.
    p.m_fLifeSpan = p.m_fLife = fLife;
    p.m_bSpin = 1;
    p.m_fSpinAngle = EffectS() * 360.0f;
    p.m_fSpinSpeed = fSpinSpeed;
    p.m_fDrag = 0.0f;
    p.m_fGravity = 0.0f;
    p.m_fAlpha = 1.0f;
}

}  // namespace

void CFlashExplosionEffect::Start(float x, float y, float z) {
    if (!IsFiniteEffectPoint(x, y, z)) return;
    const CVector3 P(x, y, z);
    m_bActive = 1;
    for (int i = 0; i < kColumnCount; ++i) {
        CParticle& p = m_Column[i];
        // Runs from 0 for the lowest puff to 1 for the tenth. The spread factor w then goes from
        // 0.7 to 1.2, the base height from 0 to 70, the base size from 7 to 17 and the base growth
        // from 70 to 170, so the column widens towards its top.
        const float k = static_cast<float>(i) / 9.0f;
        const float w = (1.0f + k) / 2.0f + 0.2f;
        BeginFlashParticle(p, EffectS() * 2.5f + 3.0f, EffectS() * 120.0f);
        const float dx = EffectS() * w * 70.0f;
        const float dy = k * 70.0f + EffectS() * 40.0f;
        p.m_vPos = p.m_vPrevPos = P.Add(CVector3(dx, dy, EffectS() * w * 70.0f));
        p.m_vVelocity = CVector3();
        const float m = 7.0f + 10.0f * k;
        const float n = 70.0f + 100.0f * k;
        p.m_fSize = m + EffectR() * m / 2.0f;
        p.m_fGrowth = n + EffectR() * n / 2.0f;
    }
    for (int j = 0; j < kRingCount; ++j) {
        CParticle& p = m_Ring[j];
        const float a = static_cast<float>(j) / 39.0f * kFlashTwoPi;
        const float fReach = EffectS() * 15.0f + 30.0f;
        const float v = EffectR() * 160.0f + 200.0f;
        BeginFlashParticle(p, EffectS() * 0.5f + 1.0f, EffectS() * 70.0f);
        p.m_vPos = p.m_vPrevPos = P.Add(CVector3(fReach * std::sin(a), 10.0f, fReach * std::cos(a)));
        // The same angle as in the position, so each puff moves straight away from the centre;
        // with no vertical part the ring stays flat.
        p.m_vVelocity = CVector3(v * std::sin(a), 0.0f, v * std::cos(a));
        p.m_fSize = EffectR() * 25.0f + 15.0f;
        p.m_fGrowth = EffectR() * 55.0f + 45.0f;
        // Has to follow BeginFlashParticle, which sets the drag to 0; the drag slows the ring
        // after its fast start.
        p.m_fDrag = 3.0f;
    }
    BeginFlashParticle(m_Flash, 0.3f, 0.0f);
    m_Flash.m_vPos = m_Flash.m_vPrevPos = P;
    m_Flash.m_vVelocity = CVector3();
    m_Flash.m_fSize = 50.0f;
    m_Flash.m_fGrowth = 650.0f;
    for (CParticle& p : m_Stones) {
        // The gravity factor is left as it is: the chips fall.
        const float fGravity = p.m_fGravity;
        BeginFlashParticle(p, 0.2f, EffectS() * 35.0f + 15.0f);
        // BeginFlashParticle has just zeroed the gravity, so the value read before the call is put
        // back.
        p.m_fGravity = fGravity;
        p.m_vPos = p.m_vPrevPos = P;
        const float sx = EffectS() * 1.3f;
        const float ry = EffectR();
        // Normalised so that the speed comes from the scale below alone and not from the length of
        // the random vector. The factor 1.3 on both horizontal parts flattens the spray.
        const CVector3 d = CVector3(sx, ry, EffectS() * 1.3f).Normalize();
        p.m_vVelocity = d.Scale(EffectS() * 200.0f + 500.0f);
        p.m_fSize = EffectS() * 1.5f + 3.0f;
        p.m_fGrowth = 0.0f;
        // Slot 0 or 1, which Render maps to the third and fourth textures.
        p.m_nTexture = kv_rand() % 2;
    }
}

void CFlashExplosionEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[4] = {"Sprite\\smoke_frnt.dds", "Sprite\\flashexplosion.dds",
                                              "Sprite\\stone_piece1.dds", "Sprite\\stone_piece2.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, m_pTextures, 4);
}

void CFlashExplosionEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    bool bAlive = false;
    for (CParticle& p : m_Column) {
        // Done before the particle advances, so this frame already uses the smaller growth: a
        // frame of 0.05 s takes a growth of 100 down to 90. The puffs swell quickly at first and
        // then settle.
        p.m_fGrowth -= 2.0f * fFrameTime * p.m_fGrowth;
        if (p.Update(fFrameTime) != 0) bAlive = true;
    }
    // Each group is advanced in a statement of its own; joined with || the calls after the first
    // live group would be skipped and those particles would freeze.
    if (UpdateParticles(kRingCount, m_Ring, fFrameTime)) bAlive = true;
    if (UpdateParticles(kStoneCount, m_Stones, fFrameTime)) bAlive = true;
    if (m_Flash.Update(fFrameTime) != 0) bAlive = true;
    m_bActive = bAlive ? 1 : 0;
    ResetEffectBox(m_Box);
    GrowParticleBounds(kColumnCount, m_Column, m_Box);
    GrowParticleBounds(kRingCount, m_Ring, m_Box);
    GrowParticleBounds(kStoneCount, m_Stones, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CFlashExplosionEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    // Alpha holds at 0.5 until 1.5 s are left, then falls in a straight line: 0.75 s left gives
    // 0.25. A puff whose whole life is shorter than 1.5 s starts below 0.5.
    for (CParticle& p : m_Column)
        if (p.m_fLife > 0.0f)
            p.m_fAlpha = p.m_fLife >= kColumnFullLife ? kFlashSmokeStrength
                                                      : p.m_fLife / kColumnFullLife * kFlashSmokeStrength;
    (void)DrawParticles(pRenderer, kColumnCount, m_Column, 0, m_pTextures[0], D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    // Unlike the column, the ring fades from its first moment, because it divides by its own life
    // span.
    for (CParticle& p : m_Ring)
        if (p.m_fLife > 0.0f) p.m_fAlpha = p.m_fLife / p.m_fLifeSpan * kFlashSmokeStrength;
    (void)DrawParticles(pRenderer, kRingCount, m_Ring, 0, m_pTextures[0], D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    if (m_Flash.m_fLife > 0.0f) {
        // The SRCALPHA, ONE blend scales what is added by alpha, so the flash dims without
        // darkening what lies behind it.
        m_Flash.m_fAlpha = m_Flash.m_fLife / m_Flash.m_fLifeSpan;
        (void)DrawParticles(pRenderer, 1, &m_Flash, 0, m_pTextures[1], D3DBLEND_SRCALPHA, D3DBLEND_ONE,
                            false);
    }
    for (CParticle& p : m_Stones) {
        if (!(p.m_fLife > 0.0f)) continue;
        const float f = p.m_fLife / p.m_fLifeSpan;
        // Opaque for the first half of the life; a share of 0.25 then gives 0.5.
        p.m_fAlpha = f >= 0.5f ? 1.0f : 2.0f * f;
    }
    for (int nSlot = 0; nSlot < 2; ++nSlot)
        (void)DrawParticles(pRenderer, kStoneCount, m_Stones, nSlot, m_pTextures[2 + nSlot],
                            D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);
    EndEffectGroup();
}
