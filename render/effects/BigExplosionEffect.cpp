/*
 * Runs one large explosion from several particle groups that share a position, a strength and an
 * active flag. Start seeds the core, jets, plumes and rings at once and leaves the smoke dead;
 * Update then releases the fire puffs over time, and each puff hands its place and size to the
 * smoke particle of the same index as it burns down. After advancing everything, Update derives
 * the active flag and the bounding box that Render depends on. Render puts the alpha-blended smoke
 * down first and adds the fire over it, using the texture table filled by LoadTexture.
 */
#include "render/effects/BigExplosionEffect.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/renderer/Renderer.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"

namespace {

// The constants below with "Share" or "FadeIn" in their names, other than the size factor, are
// compared with the fraction of life a particle has left, which runs from 1 down to 0.
constexpr float kBigSmokeShare = 0.7f;  // a puff below this share of its life releases its smoke
constexpr float kBigSmokeSize = 0.7f;
constexpr float kRingLife = 0.37f;
constexpr float kRingFullShare = 0.3f;
constexpr float kPlumeFadeIn = 0.85f;
constexpr float kJetFullShare = 0.2f;
constexpr float kRingDrawnLife = 0.0001f;  // a ring ages while its life is at least this
constexpr int kBigFireTexture = 3;         // the four fire-ball pictures from here
constexpr int kBigSmokeTexture = 7;
constexpr int kRingTexture = 10;
constexpr int kPlumeBlackTexture = 11;
constexpr int kPlumeTexture = 12;

// Opaque white, no spin and no drag, rising at 5 x strength.
void BeginBigParticle(CParticle& p, float fLife, float k) {
    BeginFireParticle(p, fLife);
    p.m_fGravity = -5.0f * k;
}

// Opacity over a plume puff's life, where f is the share left. It climbs from 0 at f = 1 to full
// at f = 0.85 (f = 0.925 gives 0.5), stays full down to f = 0.6375, where f / 0.85 * 4 / 3 reaches
// 1, and then falls in a straight line to 0. The min holds the plateau, so the two branches meet
// without a jump.
float PlumeAlpha(const CParticle& p) {
    const float f = FireLifeShare(p);
    if (f > kPlumeFadeIn) return 1.0f - (f - kPlumeFadeIn) / (1.0f - kPlumeFadeIn);
    return std::min(1.0f, f / kPlumeFadeIn * 4.0f / 3.0f);
}

}  // namespace

void CBigExplosionEffect::Start(float x, float y, float z) {
    // Rejected input returns before any field changes, so an explosion already running in this
    // instance carries on undisturbed.
    if (!IsFiniteEffectPoint(x, y, z) || !std::isfinite(m_fStrength)) return;
    const float k = std::max(m_fStrength, 0.0f);
    const CVector3 P(x, y, z);
    m_vPosition = P;
    m_bActive = 1;
    // Resetting the count is enough to retire the puffs of an earlier run, since puffs are
    // advanced, measured and drawn only up to this count. The released flags must be cleared with
    // it, or the new puffs would count as having shed their smoke already.
    m_nPuffCount = 0;
    m_fReleaseTimer = 0.0f;
    std::fill(std::begin(m_bSmokeReleased), std::end(m_bSmokeReleased), std::int16_t{0});

    m_Core.m_nTexture = kv_rand() % 3;
    BeginBigParticle(m_Core, 0.55f, k);
    // Previous and current position start equal, so the first step does not begin with a movement
    // from wherever the slot's last particle was.
    m_Core.m_vPos = m_Core.m_vPrevPos = P;
    m_Core.m_vVelocity = CVector3();
    m_Core.m_fSize = 90.0f * k;
    m_Core.m_fGrowth = (EffectR() * 200.0f + 400.0f) * k;
    for (CParticle& p : m_Jets) {
        BeginBigParticle(p, EffectR() * 0.2f + 0.4f, k);
        p.m_vPos = p.m_vPrevPos = P.Add(EffectScatter().Scale(35.0f * k));
        p.m_vVelocity = CVector3(0.0f, (EffectR() * 0.75f + 0.25f) * 650.0f * k, 0.0f);
        p.m_fSize = (EffectR() * 10.0f + 20.0f) * k;
        p.m_fGrowth = (EffectR() * 90.0f + 130.0f) * k;
        p.m_nTexture = kv_rand() % 4;
    }
    // EmitPlume reads m_vPosition, so the position has to be stored before this loop.
    for (int g = 0; g < kPlumeCount; ++g) EmitPlume(g, k);
    for (int n = 0; n < kRingCount; ++n) {
        // Ring 0 starts at once and ring 1 after 0.1 s; both get the same life but draw their own
        // growth rate.
        m_fRingDelay[n] = static_cast<float>(n) * kRingDelayStep;
        m_fRingLife[n] = m_fRingLifeSpan[n] = kRingLife;
        m_fRingSize[n] = 30.0f * k;
        m_fRingGrowth[n] = (EffectR() * 200.0f + 600.0f) * k;
    }
    // The smoke arrays are processed at full length from the first update, unlike the puffs, so
    // leftovers of an earlier run must be killed here. A slot comes to life when its puff sheds.
    for (CParticle& p : m_Smoke) p.m_fLife = 0.0f;
}

// Builds one column as a line of puffs along a random direction. All fifteen start at the same
// point and separate through their speeds alone, which rise with the index.
void CBigExplosionEffect::EmitPlume(int nPlume, float k) {
    // Two components are drawn into locals first because C++ leaves the order of argument
    // evaluation open; with one draw left in the constructor call, the sequence of random numbers
    // stays fixed.
    const float sx = EffectS() * 2.0f;
    const float sy = EffectS() + 1.0f;
    const CVector3 d = CVector3(sx, sy, EffectS() * 2.0f).Normalize();
    const float fSpeed = (EffectR() * 350.0f + 700.0f) * k;
    for (int i = 0; i < kPlumeLength; ++i) {
        CParticle& p = m_Plumes[nPlume * kPlumeLength + i];
        // Runs from 0 for the first puff to 1 for the last, so the 14 is kPlumeLength - 1 and must
        // change with it. The first puff has no starting speed and q = 25, the middle one (i = 7)
        // half speed and q = 12.5, the last full speed and q = 0: the tail is wide and slow, the
        // tip small and fast.
        const float fAlong = static_cast<float>(i) / 14.0f;
        const float q = (1.0f - fAlong) * 25.0f;
        // This call sets the common defaults, including no spin, no drag and the standard rise, so
        // the plume's own values below have to follow it.
        BeginBigParticle(p, EffectR() * 0.25f + 0.45f, k);
        p.m_vPos = p.m_vPrevPos = m_vPosition.Add(d.Scale(45.0f * k));
        p.m_vVelocity = d.Scale(fAlong * fSpeed * k);
        p.m_fSize = ((EffectR() + 1.0f) * 8.0f + q) * k;
        p.m_fGrowth = (EffectR() * 10.0f + q + 15.0f) * k;
        p.m_bSpin = 1;
        p.m_fSpinAngle = EffectS() * 360.0f;
        p.m_fSpinSpeed = (EffectR() * 0.8f + 0.2f) * 480.0f;
        p.m_fDrag = 2.3f;
        p.m_fGravity = -(EffectR() * 10.0f + 15.0f) * k;
        // The tip takes one of slots 0 to 2 and the rest of the column slot 3, which Render maps
        // to kPlumeBlackTexture.
        p.m_nTexture = i == kPlumeLength - 1 ? kv_rand() % 3 : 3;
    }
}

void CBigExplosionEffect::EmitPuff(int nIndex, const CVector3& vPoint) {
    if (nIndex < 0 || nIndex >= kFirePuffCount) return;
    // Puffs come out during later updates, so the strength is read and clamped again here; a value
    // changed after Start affects the puffs still to come.
    const float k = std::max(m_fStrength, 0.0f);
    CParticle& p = m_Puffs[nIndex];
    p.m_nTexture = kv_rand() % 4;
    BeginBigParticle(p, EffectR() * 0.34f + 0.6f, k);
    // One direction serves both the offset and the velocity, so a puff keeps travelling along the
    // line on which it was displaced from the point.
    const CVector3 d = EffectScatter().Normalize();
    p.m_vPos = p.m_vPrevPos = vPoint.Add(d.Scale((EffectS() * 20.0f + 35.0f) * k));
    p.m_vVelocity = d.Scale((EffectS() * 10.0f + 40.0f) * k);
    p.m_fSize = (EffectR() * 15.0f + 20.0f) * k;
    p.m_fGrowth = (EffectR() * 100.0f + 150.0f) * k;
}

void CBigExplosionEffect::EmitSmoke(int nIndex, float fHalfSize, const CVector3& vPoint) {
    if (nIndex < 0 || nIndex >= kFirePuffCount) return;
    const float k = std::max(m_fStrength, 0.0f);
    // Puff and smoke arrays have the same length and share the index, so each puff has its own
    // smoke slot and no search for a free one is needed.
    CParticle& p = m_Smoke[nIndex];
    p.m_nTexture = kv_rand() % 3;
    BeginBigParticle(p, EffectR() * 0.6f + 1.2f, k);
    p.m_vPos = p.m_vPrevPos = vPoint.Add(CVector3(0.0f, EffectR() * 75.0f * k, 0.0f));
    const float sx = EffectS() * 0.35f;
    // The upward part is biased by 0.65 while the sideways parts are scaled down to 0.35, which
    // makes the smoke climb steeply with a slight lean.
    const float sy = EffectS() + 0.65f;
    const CVector3 d = CVector3(sx, sy, EffectS() * 0.35f).Normalize();
    p.m_vVelocity = d.Scale((EffectR() * 30.0f + 55.0f) * k);
    p.m_fSize = fHalfSize * k;
    p.m_fGrowth = (EffectR() * 16.0f + 23.0f) * k;
}

void CBigExplosionEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    // The texture constants at the top index this table, so its order is fixed: 3 to 6 fire balls,
    // 7 to 9 smoke, 10 the ring, 11 the black plume, 12 to 14 the plume tips. DrawFireCore
    // receives the whole table.
    static constexpr const char* kFiles[15] = {
        "Sprite\\exp_gen_a.dds",         "Sprite\\exp_gen_d.dds",         "Sprite\\exp_gen_f.dds",
        "Sprite\\fire_ball_a.dds",       "Sprite\\fire_ball_a_blend.dds", "Sprite\\fire_ball_b.dds",
        "Sprite\\fire_ball_c.dds",       "Sprite\\smk_p_topsm_blk_a.dds", "Sprite\\smk_p_topsm_blk_b.dds",
        "Sprite\\smk_p_topsm_blk_c.dds", "Sprite\\fire_ring_org_a.dds",   "Sprite\\smk_p_out_blk_a.dds",
        "Sprite\\smk_p_out_trans_a.dds", "Sprite\\smk_p_out_trans_b.dds", "Sprite\\smk_p_out_trans_c.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, m_pTextures, 15);
}

void CBigExplosionEffect::AdvanceRings(float dt) {
    for (int n = 0; n < kRingCount; ++n) {
        // Written as a negated comparison so that a life that is not a number is skipped as well
        // as a spent one.
        if (!(m_fRingLife[n] >= kRingDrawnLife)) continue;
        m_fRingDelay[n] -= dt;
        // With frames of 0.03 s, ring 1 goes from 0.1 to 0.07, 0.04, 0.01 and then -0.02; only in
        // that fourth frame does it pass this line, with a step of 0.03 + 0.02 = 0.05.
        if (m_fRingDelay[n] > 0.0f) continue;
        // The frame time and what the delay went below 0 by: twice the frame once it is used up.
        const float fStep = dt - m_fRingDelay[n];
        m_fRingDelay[n] = 0.0f;
        m_fRingLife[n] -= fStep;
        m_fRingSize[n] += fStep * m_fRingGrowth[n];
    }
}

void CBigExplosionEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    // Release comes before the advance further down, so a puff emitted now is already moved in
    // this same update.
    ReleaseFirePuffs(fFrameTime, kPuffInterval, m_fReleaseTimer, m_nPuffCount, m_Puffs,
                     [this](int n) { EmitPuff(n, m_vPosition); });
    bool bAlive = m_Core.Update(fFrameTime) != 0;
    // A puff below 0.7 of its life sheds its smoke where it is.
    const auto due = [](const CParticle& puff) { return FireLifeShare(puff) < kBigSmokeShare; };
    const auto shed = [this](int i, const CParticle& puff) {
        EmitSmoke(i, puff.m_fSize * kBigSmokeSize, puff.m_vPos);
    };
    // Runs before the smoke is updated, so smoke shed in this step is advanced with the rest. The
    // update calls stand in separate if conditions on purpose: joined with || to bAlive, they
    // would be skipped as soon as one group was alive, and the other groups would freeze.
    if (AdvanceFirePuffs(m_nPuffCount, m_Puffs, m_bSmokeReleased, fFrameTime, due, shed)) bAlive = true;
    if (UpdateParticles(kFirePuffCount, m_Smoke, fFrameTime)) bAlive = true;
    if (UpdateParticles(kJetCount, m_Jets, fFrameTime)) bAlive = true;
    if (UpdateParticles(kPlumeCount * kPlumeLength, m_Plumes, fFrameTime)) bAlive = true;
    AdvanceRings(fFrameTime);
    m_bActive = bAlive ? 1 : 0;
    // The box is rebuilt from nothing after all movement; it has to be finished before the
    // visibility is worked out from it.
    ResetEffectBox(m_Box);
    GrowParticleBounds(1, &m_Core, m_Box);
    GrowParticleBounds(m_nPuffCount, m_Puffs, m_Box);
    GrowParticleBounds(kFirePuffCount, m_Smoke, m_Box);
    GrowParticleBounds(kJetCount, m_Jets, m_Box);
    GrowParticleBounds(kPlumeCount * kPlumeLength, m_Plumes, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CBigExplosionEffect::DrawRings(CRenderer* pRenderer) {
    int nDrawn = 0;
    // Counts with the same test as the drawing loop below. The two must stay identical, because
    // the vertices locked and committed are 4 per counted ring.
    for (int n = 0; n < kRingCount; ++n)
        if (m_fRingLife[n] >= 0.0f && m_fRingDelay[n] <= 0.0f) ++nDrawn;
    if (nDrawn == 0) return;
    (void)pRenderer->SetTexture(0, m_pTextures[kRingTexture]);
    const auto nVertices = static_cast<std::uint32_t>(4 * nDrawn);
    SpriteVertex* pOut = g_pSpritePack->LockVertices(nVertices);
    if (pOut == nullptr) return;
    const CVector3& P = m_vPosition;
    for (int n = 0; n < kRingCount; ++n) {
        if (!(m_fRingLife[n] >= 0.0f && m_fRingDelay[n] <= 0.0f)) continue;
        const float h = m_fRingSize[n];
        // A ring that was never started has life 0, delay 0 and span 0 and would pass the test
        // above; the active check in Render keeps this division from being reached before Start.
        const float f = m_fRingLife[n] / m_fRingLifeSpan[n];
        // Fades by darkening, since black adds nothing under this blending. A ring is at full
        // brightness until 30% of its life is left; at 15% the grey is half.
        const std::uint32_t dwGrey = EffectUnitByte(f >= kRingFullShare ? 1.0f : f / kRingFullShare);
        const std::uint32_t dwColour = 0xFF000000u | dwGrey << 16 | dwGrey << 8 | dwGrey;
        // The four corners lie at the height of the explosion point, and h is a half side: a size
        // of 30 gives a square 60 units wide.
        pOut[0].Set(CVector3(P.x - h, P.y, P.z + h), dwColour, 0.0f, 1.0f);
        pOut[1].Set(CVector3(P.x - h, P.y, P.z - h), dwColour, 0.0f, 0.0f);
        pOut[2].Set(CVector3(P.x + h, P.y, P.z + h), dwColour, 1.0f, 1.0f);
        pOut[3].Set(CVector3(P.x + h, P.y, P.z - h), dwColour, 1.0f, 0.0f);
        pOut += 4;
    }
    (void)g_pSpritePack->AddBatch(nVertices, kSpriteQuads, m_pTextures[kRingTexture], D3DBLEND_SRCCOLOR,
                                  D3DBLEND_ONE);
}

void CBigExplosionEffect::Render(CRenderer* pRenderer) {
    // When BeginEffectGroup refuses, nothing has been opened, so this return skips EndEffectGroup;
    // past this point every path must reach it.
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    SetFireSmokeAlphas(kFirePuffCount, m_Smoke);
    // One pass per picture, with nSlot covering the values 0 to 2 that EmitSmoke stores in
    // m_nTexture.
    for (int nSlot = 0; nSlot < 3; ++nSlot)
        (void)DrawParticles(pRenderer, kFirePuffCount, m_Smoke, nSlot, m_pTextures[kBigSmokeTexture + nSlot],
                            D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);
    // Each column is faded and drawn as a separate run of kPlumeLength particles.
    for (int g = 0; g < kPlumeCount; ++g) {
        CParticle* pPlume = &m_Plumes[g * kPlumeLength];
        for (int i = 0; i < kPlumeLength; ++i)
            if (pPlume[i].m_fLife > 0.0f) pPlume[i].m_fAlpha = PlumeAlpha(pPlume[i]);
        for (int nSlot = 0; nSlot < 4; ++nSlot) {
            CBaseTexture* pTexture =
                nSlot < 3 ? m_pTextures[kPlumeTexture + nSlot] : m_pTextures[kPlumeBlackTexture];
            (void)DrawParticles(pRenderer, kPlumeLength, pPlume, nSlot, pTexture, D3DBLEND_SRCALPHA,
                                D3DBLEND_INVSRCALPHA, false);
        }
    }
    if (m_nPuffCount > 0) {
        SetFireShareColours(m_nPuffCount, m_Puffs);
        for (int nSlot = 0; nSlot < 4; ++nSlot)
            (void)DrawParticles(pRenderer, m_nPuffCount, m_Puffs, nSlot, m_pTextures[kBigFireTexture + nSlot],
                                D3DBLEND_SRCCOLOR, D3DBLEND_ONE, false);
    }
    for (CParticle& p : m_Jets) {
        if (!(p.m_fLife > 0.0f)) continue;
        const float f = FireLifeShare(p);
        // 5 x f is f / kJetFullShare, so the brightness meets 1 exactly at a share of 0.2;
        // changing that constant means changing the 5 too.
        p.m_fColor[0] = p.m_fColor[1] = p.m_fColor[2] = f >= kJetFullShare ? 1.0f : 5.0f * f;
    }
    for (int nSlot = 0; nSlot < 4; ++nSlot)
        (void)DrawParticles(pRenderer, kJetCount, m_Jets, nSlot, m_pTextures[kBigFireTexture + nSlot],
                            D3DBLEND_SRCCOLOR, D3DBLEND_ONE, false);
    DrawFireCore(pRenderer, m_Core, m_pTextures);
    DrawRings(pRenderer);
    EndEffectGroup();
}
