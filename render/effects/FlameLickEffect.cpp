/*
 * Keeps a fire burning from a fixed set of flame slots and a separate pool of smoke. Start arms
 * the emitter, Update fills the slots one by one and then refills each as its flame dies, and a
 * flame close to its end passes a smoke puff to the pool. Flames are stored relative to the
 * emitter and smoke in world space, so a flame's position has to be shifted whenever it leaves its
 * own array, for smoke or for drawing. After Stop no slot is refilled, and the remaining flames
 * and smoke run the effect down.
 */
#include "render/effects/FlameLickEffect.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/TrailMath.h"

namespace {

// Fifteen release intervals, one for each flame slot: by the time the last slot is filled the
// first flame is about to die, so refilling carries on the rhythm of the first release.
constexpr float kFlameLife = 0.525f;      // 0.035 s x 15
// Twice a flame's life, so each of the fifteen slots can have about two puffs alive, which is what
// the pool of 30 holds.
constexpr float kFlameSmokeLife = 1.05f;  // 0.035 s x 30
constexpr float kFlameSmokeShare = 0.1f;
constexpr float kFlameFadeIn = 0.85f;

// Fading in over the first 15 % of the life, then out.
float FlameFade(const CParticle& p) {
    const float f = FireLifeShare(p);
    // Both branches reach 1 at a share of 0.85; shares of 0.925 and 0.425 both give 0.5.
    return f > kFlameFadeIn ? 1.0f - (f - kFlameFadeIn) / (1.0f - kFlameFadeIn) : f / kFlameFadeIn;
}

}  // namespace

void CFlameLickEffect::Start(float x, float y, float z) {
    if (!IsFiniteEffectPoint(x, y, z)) return;
    m_bActive = m_bEmitting = 1;
    m_fReleaseTimer = 0.0f;
    m_vPosition = CVector3(x, y, z);
    // A count of 0 drops the flames of an earlier run at once, since Update and Render go no
    // further than the count. Scale and intensity keep their last values.
    m_nFlameCount = 0;
    // The first release of a slot does not clear its mark, so a mark left from an earlier run
    // would keep the new flame from shedding smoke.
    std::fill(std::begin(m_bSmokeReleased), std::end(m_bSmokeReleased), std::int16_t{0});
}

void CFlameLickEffect::Stop() {
    m_bEmitting = 0;
}

void CFlameLickEffect::SetPosition(float x, float y, float z) {
    if (IsFiniteEffectPoint(x, y, z)) m_vPosition = CVector3(x, y, z);
}

void CFlameLickEffect::SetScale(float fScale) {
    if (std::isfinite(fScale)) m_fScale = fScale;
}

void CFlameLickEffect::SetIntensity(float fIntensity) {
    if (std::isfinite(fIntensity)) m_fIntensity = fIntensity;
}

void CFlameLickEffect::EmitFlame(int nIndex) {
    if (nIndex < 0 || nIndex >= kFirePuffCount) return;
    const float k = MadeScale();
    CParticle& p = m_Flames[nIndex];
    BeginFireParticle(p, kFlameLife);
    p.m_vPos = p.m_vPrevPos = EffectScatter().Scale(25.0f * k);
    const float m = 90.0f * k;
    // vx and vy are drawn into locals because C++ leaves the evaluation order of call arguments
    // open; this way the three random draws come in a fixed order.
    const float vx = EffectS() * 0.6f * m;
    const float vy = (EffectR() + 0.5f) * m;
    p.m_vVelocity = CVector3(vx, vy, EffectS() * 0.6f * m);
    p.m_fGravity = 0.0f;
    p.m_fSize = (EffectR() * 12.0f + 20.0f) * k;
    p.m_fGrowth = (EffectR() * 20.0f + 30.0f) * k;
    p.m_nTexture = kv_rand() % 6;
}

void CFlameLickEffect::EmitSmoke(const CVector3& vPoint) {
    CParticle* pFree = nullptr;
    for (CParticle& p : m_Smoke) {
        if (!(p.m_fLife > 0.0f)) {
            pFree = &p;
            break;
        }
    }
    // With the whole pool alive the new puff is dropped rather than cutting a visible one short.
    if (pFree == nullptr) return;
    const float k = MadeScale();
    CParticle& p = *pFree;
    BeginFireParticle(p, kFlameSmokeLife);
    p.m_vPos = p.m_vPrevPos = vPoint;
    const float m = 95.0f * k;
    const float vx = EffectS() * 0.8f * m;
    const float vy = (EffectR() * 0.8f + 0.5f) * m;
    p.m_vVelocity = CVector3(vx, vy, EffectS() * 0.8f * m);
    p.m_fGravity = -5.0f * k;
    p.m_fSize = (EffectR() * 15.0f + 20.0f) * k;
    p.m_fGrowth = (EffectR() * 28.0f + 40.0f) * k;
    p.m_nTexture = kv_rand() % 3;
}

void CFlameLickEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kSmokeFiles[3] = {
        "Sprite\\smk_p_top_blk_a.dds", "Sprite\\smk_p_top_blk_b.dds", "Sprite\\smk_p_top_blk_c.dds"};
    static constexpr const char* kFlameFiles[6] = {"Sprite\\flame_lick_a.dds", "Sprite\\flame_lick_b.dds",
                                                   "Sprite\\flame_lick_c.dds", "Sprite\\flame_lick_d.dds",
                                                   "Sprite\\flame_lick_e.dds", "Sprite\\flame_lick_f.dds"};
    LoadEffectTextures(pRenderer, pTextures, kSmokeFiles, m_pSmokeTextures, 3);
    LoadEffectTextures(pRenderer, pTextures, kFlameFiles, m_pFlameTextures, 6);
}

void CFlameLickEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    if (m_bEmitting != 0)
        ReleaseFirePuffs(fFrameTime, kFlameInterval, m_fReleaseTimer, m_nFlameCount, m_Flames,
                         [this](int n) { EmitFlame(n); });
    else
        m_fReleaseTimer += fFrameTime;
    // Assumed finished until a live flame or puff below sets the flag again. Before the first
    // release nothing could set it, so it is left alone.
    if (m_nFlameCount > 0) m_bActive = 0;
    for (int i = 0; i < m_nFlameCount; ++i) {
        CParticle& flame = m_Flames[i];
        if (flame.Update(fFrameTime) != 0) {
            m_bActive = 1;
        } else if (m_bEmitting != 0) {
            // The life has run below zero by the time the flame is overdue: 0.010 s left and a
            // frame of 0.016 s leave -0.006, so its successor starts 0.006 s old.
            const float fOverdue = std::fabs(flame.m_fLife);
            m_bSmokeReleased[i] = 0;
            EmitFlame(i);
            (void)flame.Update(fOverdue);
        }
        // With a life of 0.525 s this is the last 0.0525 s. A flame that died after Stop without
        // shedding still passes, as its share is then 0 or less.
        if (FireLifeShare(flame) < kFlameSmokeShare && m_bSmokeReleased[i] == 0) {
            // Converted to world space here, so the puff stays behind when the emitter moves on.
            EmitSmoke(m_vPosition.Add(flame.m_vPos));
            m_bSmokeReleased[i] = 1;
        }
    }
    if (UpdateParticles(kSmokeCount, m_Smoke, fFrameTime)) m_bActive = 1;
    ResetEffectBox(m_Box);
    GrowParticleBounds(kSmokeCount, m_Smoke, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CFlameLickEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    for (CParticle& p : m_Smoke)
        if (p.m_fLife > 0.0f) p.m_fAlpha = m_fIntensity * FlameFade(p);
    for (int nSlot = 0; nSlot < 3; ++nSlot)
        (void)DrawParticles(pRenderer, kSmokeCount, m_Smoke, nSlot, m_pSmokeTextures[nSlot],
                            D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);
    // The flames are shifted into the world for their vertices only; their own positions are put back
    // exactly afterwards, so no rounding builds up from frame to frame.
    CVector3 kept[kFirePuffCount];
    for (int i = 0; i < m_nFlameCount; ++i) {
        CParticle& p = m_Flames[i];
        // Saved before the life test, because the loop that restores positions writes back every
        // released slot, dead ones included.
        kept[i] = p.m_vPos;
        if (!(p.m_fLife > 0.0f)) continue;
        // The SRCCOLOR, ONE blend takes no notice of alpha, so the fade has to go into the colour.
        p.m_fColor[0] = p.m_fColor[1] = p.m_fColor[2] = m_fIntensity * FlameFade(p);
        p.m_vPos = p.m_vPos.Add(m_vPosition);
    }
    for (int nSlot = 0; nSlot < 6; ++nSlot)
        (void)DrawParticles(pRenderer, m_nFlameCount, m_Flames, nSlot, m_pFlameTextures[nSlot],
                            D3DBLEND_SRCCOLOR, D3DBLEND_ONE, false);
    for (int i = 0; i < m_nFlameCount; ++i) m_Flames[i].m_vPos = kept[i];
    EndEffectGroup();
}
