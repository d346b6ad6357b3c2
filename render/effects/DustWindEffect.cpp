/*
 * Emits rotor wash at fixed intervals, ages it and draws it. Start and Stop switch emission;
 * Update turns accumulated time into new particles and rings, steps what lives, and clears the
 * active flag once emission is off and nothing was left alive. It then refits the box and
 * visibility that Render checks. Particles and rings sit in fixed arrays where a life not above 0
 * marks a free slot, so emission reuses dead slots and skips a turn when none is free.
 */
#include "render/effects/DustWindEffect.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"

namespace {

constexpr float kDustPi = 3.1415927f;
constexpr float kRingLife = 0.9f;  // three ring intervals
constexpr float kSandColour[3] = {0.82f, 0.76f, 0.58f};

}  // namespace

void CDustWindEffect::Start() {
    // Timers and slots are reset just for an idle instance. Restarting one that is still dying out
    // keeps its living dust and rings and merely turns emission back on.
    if (m_bActive == 0) {
        m_fDustTimer = 0.0f;
        m_fRingTimer = 0.0f;
        m_bActive = 1;
        for (CParticle& p : m_Particles) p.m_fLife = -1.0f;
        for (float& fLife : m_fRingLives) fLife = -1.0f;
    }
    m_bEmitting = 1;
}

void CDustWindEffect::Stop() {
    if (m_bActive == 1) m_bEmitting = 0;
}

// A rejected point leaves the previous one in place, which keeps NaN and infinity out of the
// emitted positions and the box.
void CDustWindEffect::SetPosition(float x, float y, float z) {
    if (IsFiniteEffectPoint(x, y, z)) m_vPosition = CVector3(x, y, z);
}

void CDustWindEffect::EmitDust(const CVector3& vPosition, CParticle& particle, std::int32_t nOverWater) const {
    const float c = m_fScale;
    CParticle& p = particle;
    // With the random term at 0 the life is 30 * 0.01 = 0.30 s; at one particle per 0.01 s that
    // takes about 30 slots, the size of the array.
    p.m_fLife = p.m_fLifeSpan = (EffectR() + 30.0f) * 0.01f;
    const float a = EffectR() * 2.0f * kDustPi;
    const CVector3 d = CVector3(std::sin(a), 0.0f, std::cos(a)).Normalize();
    p.m_fSize = (EffectR() * 15.0f + 30.0f) * c;
    p.m_fGrowth = (EffectR() * 85.0f + 145.0f) * c;
    // The same direction serves for the offset and the velocity below, so dust starts off-centre
    // and keeps moving away from the point.
    CVector3 vAt = vPosition.Add(d.Scale((EffectR() + 1.0f) * 25.0f * c));
    // The size counts as a half-extent in the bounds, so a size of 40 lifts the centre by 30 and
    // leaves a quarter of it, 10, below the point.
    vAt.y += p.m_fSize * 0.75f;
    p.m_vPos = p.m_vPrevPos = vAt;
    p.m_vVelocity = d.Scale((EffectR() * 250.0f + 350.0f) * c);
    p.m_fGravity = 0.0f;
    p.m_bSpin = 1;
    p.m_fSpinAngle = EffectR() * 360.0f;
    p.m_fSpinSpeed = 0.0f;
    p.m_fDrag = 1.0f;
    // The slot decides which of the two DrawParticles calls in Render picks this particle up. It
    // is fixed at emission, so dust already in the air keeps its look when the surface flag
    // changes.
    p.m_nTexture = nOverWater == kOverWater ? 1 : 0;
    for (int i = 0; i < 3; ++i) p.m_fColor[i] = nOverWater == kOverWater ? 1.0f : kSandColour[i];
}

void CDustWindEffect::EmitRing(int n, const CVector3& vPosition) {
    if (n < 0 || n >= kRingCount) return;
    const float c = m_fScale;
    const float a = EffectR() * kDustPi;
    CVector3 d(std::sin(a), 0.0f, std::cos(a));
    if (std::sqrt(d.LengthSq()) >= 1e-6f) d = d.Normalize();
    m_vRingDirections[n] = d;
    // The direction turned a quarter in the horizontal plane. The two vectors have a dot product
    // of 0, so Render can span a flat square with them.
    m_vRingSides[n] = CVector3(-d.z, 0.0f, d.x);
    m_fRingLives[n] = kRingLife;
    // Raised by half a unit so that the square does not lie in the same plane as a surface at the
    // point's height.
    m_vRingPositions[n] = vPosition.Add(CVector3(0.0f, 0.5f, 0.0f));
    m_fRingSizes[n] = (EffectR() * 5.0f + 50.0f) * c;
    m_fRingSpeeds[n] = 1200.0f * c;
}

bool CDustWindEffect::UpdateRing(int n, float dt) {
    // Tests the life before ageing it, so the step in which a ring dies still returns true.
    if (n < 0 || n >= kRingCount || !(m_fRingLives[n] > 0.0f)) return false;
    const float c = m_fScale;
    m_fRingLives[n] -= dt;
    m_fRingSizes[n] += dt * m_fRingSpeeds[n];
    // The speed starts at 1200 x scale and loses 1200 x scale per second. At a constant scale the
    // floor of 100 would be reached after about 0.92 s, slightly beyond the ring's 0.9 s life, so
    // a ring ends near 120 x scale.
    if (m_fRingSpeeds[n] > 100.0f * c) m_fRingSpeeds[n] = std::max(m_fRingSpeeds[n] - dt * 1200.0f * c, 100.0f * c);
    return true;
}

CParticle* CDustWindEffect::FindFreeParticle() {
    for (CParticle& p : m_Particles)
        if (!(p.m_fLife > 0.0f)) return &p;
    return nullptr;
}

int CDustWindEffect::FindFreeRing() const {
    for (int n = 0; n < kRingCount; ++n)
        if (!(m_fRingLives[n] > 0.0f)) return n;
    return -1;
}

void CDustWindEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[3] = {"Sprite\\dustwind.dds", "Sprite\\waterwind.dds",
                                              "Sprite\\splash_water_wake3.dds"};
    CBaseTexture* textures[3] = {};
    LoadEffectTextures(pRenderer, pTextures, kFiles, textures, 3);
    m_pDustTexture = textures[0];
    m_pWaterTexture = textures[1];
    m_pWakeTexture = textures[2];
}

void CDustWindEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    m_fTotalTime += fFrameTime;
    // Catches up on time gathered before this frame. A timer of 0.035 emits three particles and
    // passes them the remainders 0.025, 0.015 and 0.005 as a first step, spreading them out as if
    // each had left on time. The interval is used up even when no slot is free, so no backlog
    // builds.
    while (m_fDustTimer > kDustInterval && m_bEmitting == 1) {
        m_fDustTimer -= kDustInterval;
        if (CParticle* p = FindFreeParticle()) {
            EmitDust(m_vPosition, *p, m_nOverWater);
            (void)p->Update(m_fDustTimer);
        }
    }
    // Added after the loop because the new particles also take this frame's step below; adding it
    // earlier would age them by the frame twice.
    m_fDustTimer += fFrameTime;
    if (m_nOverWater == kOverWater) {
        while (m_fRingTimer > kRingInterval && m_bEmitting == 1) {
            m_fRingTimer -= kRingInterval;
            const int n = FindFreeRing();
            if (n >= 0) {
                EmitRing(n, m_vPosition);
                (void)UpdateRing(n, m_fRingTimer);
            }
        }
        m_fRingTimer += fFrameTime;
    }
    // Emission alone keeps the instance active. Once it is off, the particle and ring steps below
    // decide, and both run whatever the flag already says.
    if (m_bEmitting == 0) m_bActive = 0;
    if (UpdateParticles(kParticleCount, m_Particles, fFrameTime)) m_bActive = 1;
    for (int n = 0; n < kRingCount; ++n)
        if (UpdateRing(n, fFrameTime)) m_bActive = 1;
    ResetEffectBox(m_Box);
    GrowParticleBounds(kParticleCount, m_Particles, m_Box);
    for (int n = 0; n < kRingCount; ++n) {
        if (!(m_fRingLives[n] > 0.0f)) continue;
        const CVector3& p = m_vRingPositions[n];
        const float h = m_fRingSizes[n] * 0.5f;
        GrowEffectBoxByPoint(m_Box, CVector3(p.x - h, p.y, p.z - h));
        GrowEffectBoxByPoint(m_Box, CVector3(p.x + h, p.y, p.z + h));
    }
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CDustWindEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    int nRings = 0;
    for (float fLife : m_fRingLives)
        if (fLife > 0.0f) ++nRings;
    if (nRings > 0) {
        SpriteVertex* pOut = g_pSpritePack->LockVertices(static_cast<std::uint32_t>(4 * nRings));
        if (pOut != nullptr) {
            for (int n = 0; n < kRingCount; ++n) {
                const float fLife = m_fRingLives[n];
                if (!(fLife > 0.0f)) continue;
                const float h = m_fRingSizes[n] * 0.5f;
                const CVector3 d = m_vRingDirections[n].Scale(h);
                const CVector3 e = m_vRingSides[n].Scale(h);
                const CVector3& p = m_vRingPositions[n];
                // Full opacity until the last 0.4 s, then a linear fade: 0.2 s left gives 0.2 *
                // 2.5 = 0.5.
                const float f = fLife >= 0.4f ? 1.0f : fLife * 2.5f;
                const std::uint32_t dwColour = EffectUnitByte(f * m_fIntensity) << 24 | 0x00FFFFFFu;
                pOut[0].Set(p.Subtract(d).Add(e), dwColour, 0.0f, 1.0f);
                pOut[1].Set(p.Subtract(d).Subtract(e), dwColour, 0.0f, 0.0f);
                pOut[2].Set(p.Add(d).Add(e), dwColour, 1.0f, 1.0f);
                pOut[3].Set(p.Add(d).Subtract(e), dwColour, 1.0f, 0.0f);
                pOut += 4;
            }
            (void)g_pSpritePack->AddBatch(static_cast<std::uint32_t>(4 * nRings), kSpriteQuads, m_pWakeTexture,
                                          D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        }
    }
    // DrawParticles does not work out fades, so opacity is written before the two calls. It rises
    // over the first 0.05 s (age 0.02 gives 0.4) and falls over the last 0.1 s (0.03 left gives
    // 0.3).
    for (CParticle& p : m_Particles) {
        if (!(p.m_fLife > 0.0f)) continue;
        const float fAge = p.m_fLifeSpan - p.m_fLife;
        const float a = fAge < 0.05f ? fAge * 20.0f : (p.m_fLife < 0.1f ? p.m_fLife * 10.0f : 1.0f);
        p.m_fAlpha = std::clamp(a, 0.0f, 1.0f) * m_fIntensity;
    }
    (void)DrawParticles(pRenderer, kParticleCount, m_Particles, 0, m_pDustTexture, D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    (void)DrawParticles(pRenderer, kParticleCount, m_Particles, 1, m_pWaterTexture, D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    EndEffectGroup();
}
