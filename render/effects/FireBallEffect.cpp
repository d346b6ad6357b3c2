/*
 * Runs a directed fire ball. Start throws the core, jets and sparks at once, while Update releases
 * the puffs over time and lets each shed smoke as it burns low. Puff i and smoke i belong
 * together, so both arrays share one size and index. Strength and direction are stored at Start
 * because later puffs and smoke still need them.
 */
#include "render/effects/FireBallEffect.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/FireStreaks.h"
#include "render/effects/TrailMath.h"

namespace {

constexpr float kFireBallSmokeLife = 0.35f;
constexpr float kFireBallSmokeSize = 0.4f;
constexpr float kFireBallPush = 0.2f;  // of the half-size, along the blast direction
constexpr float kJetWidth = 0.5f;      // of the half-size
constexpr float kSparkWidth = 1.0f / 16.0f;

// A jet or a spark from the origin along D0 x fBias scattered, a quarter of its size out.
void ThrowFireBallStreak(CParticle& p, const CVector3& O, const CVector3& D0, float fBias, float fLife,
                         float fSpeed, float fSize) {
    // Scatter adds up to 0.5 per axis, so a smaller fBias spreads the streaks wider: jets use 1,
    // sparks 0.5. A zero D0 leaves the scatter alone to choose the direction.
    BeginFireParticle(p, fLife);
    const CVector3 d = D0.Scale(fBias).Add(EffectScatter()).Normalize();
    p.m_fSize = fSize;
    p.m_vPos = p.m_vPrevPos = O.Add(d.Scale(fSize / 4.0f));
    p.m_vVelocity = d.Scale(fSpeed);
    p.m_fGrowth = 0.0f;
    p.m_fGravity = 0.0f;
}

}  // namespace

void CFireBallEffect::Start(float x, float y, float z, float dx, float dy, float dz, float k) {
    // Checked before anything is written, so a refused call leaves the instance as it was. It also
    // keeps NaN out of the clamp below.
    if (!IsFiniteEffectPoint(x, y, z) || !IsFiniteEffectPoint(dx, dy, dz) || !std::isfinite(k)) return;
    m_vOrigin = CVector3(x, y, z);
    m_vDirection = CVector3(dx, dy, dz);
    // Only longer vectors are shortened: (3, 4, 0) becomes (0.6, 0.8, 0), but (0, 0.5, 0) stays
    // and gives a weaker push and bias.
    if (m_vDirection.LengthSq() > 1.0f) m_vDirection = m_vDirection.Normalize();
    m_fStrength = std::clamp(k, 0.0f, kMaxStrength);
    // From here on k is the clamped strength, so sizes and speeds below stay within the limit.
    k = m_fStrength;
    m_bActive = 1;
    // The instance is reused from the pool, so the timer, count and smoke flags of its last run
    // must go before puffs are released from index 0 again.
    m_fReleaseTimer = 0.0f;
    m_nPuffCount = 0;
    std::fill(std::begin(m_bSmokeReleased), std::end(m_bSmokeReleased), std::int16_t{0});

    BeginFireParticle(m_Core, 0.55f);
    m_Core.m_vVelocity = CVector3();
    m_Core.m_fSize = 90.0f * k;
    m_Core.m_fGrowth = (EffectR() * 200.0f + 400.0f) * k;
    m_Core.m_fGravity = -5.0f * k;
    m_Core.m_nTexture = kv_rand() % 3;
    m_Core.m_vPrevPos = m_vOrigin;
    // At strength 1 and a unit direction the core sits 0.2 x 90 = 18 units ahead of the origin.
    m_Core.m_vPos = m_vOrigin.Add(m_vDirection.Scale(kFireBallPush * m_Core.m_fSize));
    for (CParticle& p : m_Jets) {
        // Life and speed are drawn into locals first, because the order in which function
        // arguments are evaluated is not fixed. S spans -0.5 to 0.5, so a jet lives 0.275 to 0.425
        // s.
        const float fLife = EffectS() * 0.15f + 0.35f;
        const float fSpeed = (EffectR() * 180.0f + 400.0f) * k;
        ThrowFireBallStreak(p, m_vOrigin, m_vDirection, 1.0f, fLife, fSpeed,
                            (EffectS() * 60.0f + 130.0f) * k);
    }
    for (CParticle& p : m_Sparks) {
        const float fLife = EffectS() * 0.15f + 0.25f;
        const float fSpeed = (EffectR() * 230.0f + 550.0f) * k;
        ThrowFireBallStreak(p, m_vOrigin, m_vDirection, 0.5f, fLife, fSpeed, (EffectR() * 30.0f + 80.0f) * k);
    }
}

void CFireBallEffect::EmitPuff(int nIndex, const CVector3& vPoint) {
    if (nIndex < 0 || nIndex >= kFirePuffCount) return;
    const float k = m_fStrength;
    CParticle& p = m_Puffs[nIndex];
    BeginFireParticle(p, EffectR() * 0.34f + 0.5f);
    const CVector3 d = EffectScatter().Normalize();
    p.m_vPos = p.m_vPrevPos = vPoint.Add(d.Scale((EffectS() * 15.0f + 25.0f) * k));
    p.m_vVelocity = d.Scale(EffectS() * 30.0f + 60.0f);
    p.m_fGravity = -5.0f * k;
    p.m_fSize = (EffectR() * 15.0f + 20.0f) * k;
    p.m_fGrowth = (EffectR() * 130.0f + 200.0f) * k;
    // Needs the size set above, and moves the position alone: the previous position keeps the
    // unpushed point.
    p.m_vPos = p.m_vPos.Add(m_vDirection.Scale(kFireBallPush * p.m_fSize));
    // Picks one of the four puff textures that Render draws slot by slot.
    p.m_nTexture = kv_rand() % 4;
}

void CFireBallEffect::EmitSmoke(int nIndex, float fHalfSize, const CVector3& vPoint) {
    if (nIndex < 0 || nIndex >= kFirePuffCount) return;
    const float k = m_fStrength;
    CParticle& p = m_Smoke[nIndex];
    BeginFireParticle(p, EffectR() * 0.5f + 1.2f);
    p.m_vPos = p.m_vPrevPos = vPoint;
    // Drawn x, y, z in a fixed order. The y part uses R, 0 to 1, instead of S, so the smoke leans
    // upward whatever the blast direction.
    const float sx = EffectS();
    const float ry = EffectR();
    const CVector3 d = m_vDirection.Add(CVector3(sx, ry, EffectS())).Normalize();
    p.m_vVelocity = d.Scale((EffectR() * 30.0f + 50.0f) * k);
    p.m_fGravity = -5.0f * k;
    p.m_fSize = fHalfSize;
    p.m_fGrowth = (EffectR() * 16.0f + 23.0f) * k;
    p.m_nTexture = kv_rand() % 3;
}

void CFireBallEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    // The order is fixed by the indices in Render: 3 to 6 are puffs, 7 to 9 smoke, 10 jets and 11
    // sparks, which leaves 0 to 2 for the core.
    static constexpr const char* kFiles[12] = {
        "Sprite\\exp_gen_a.dds",         "Sprite\\exp_gen_d.dds",         "Sprite\\exp_gen_f.dds",
        "Sprite\\fire_ball_a.dds",       "Sprite\\fire_ball_a_blend.dds", "Sprite\\fire_ball_b.dds",
        "Sprite\\fire_ball_c.dds",       "Sprite\\smk_p_topsm_blk_a.dds", "Sprite\\smk_p_topsm_blk_b.dds",
        "Sprite\\smk_p_topsm_blk_c.dds", "Sprite\\spark_shower_a.dds",    "Sprite\\spark_tail_a.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, m_pTextures, 12);
}

void CFireBallEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    // Comes first, so a puff released now is also advanced in this update.
    ReleaseFirePuffs(fFrameTime, kPuffInterval, m_fReleaseTimer, m_nPuffCount, m_Puffs,
                     [this](int n) { EmitPuff(n, m_vOrigin); });
    bool bAlive = m_Core.Update(fFrameTime) != 0;
    // A puff below 0.35 s of life, or dying, sheds its smoke half way back to the origin.
    const auto due = [](const CParticle& puff) { return puff.m_fLife < kFireBallSmokeLife; };
    // A puff of size 50 that is 60 units from the origin leaves smoke of size 20 at 30 units.
    const auto shed = [this](int i, const CParticle& puff) {
        EmitSmoke(i, puff.m_fSize * kFireBallSmokeSize,
                  m_vOrigin.Add(puff.m_vPos.Subtract(m_vOrigin).Scale(0.5f)));
    };
    if (AdvanceFirePuffs(m_nPuffCount, m_Puffs, m_bSmokeReleased, fFrameTime, due, shed)) bAlive = true;
    // Each group is advanced in its own statement, so none is skipped when an earlier one is
    // already alive.
    if (UpdateParticles(kFirePuffCount, m_Smoke, fFrameTime)) bAlive = true;
    if (UpdateParticles(kJetCount, m_Jets, fFrameTime)) bAlive = true;
    if (UpdateParticles(kSparkCount, m_Sparks, fFrameTime)) bAlive = true;
    m_bActive = bAlive ? 1 : 0;
    // Rebuilt from empty each update as the particles move. Only puffs and smoke grow it; the
    // core, jets and sparks do not count towards the box.
    ResetEffectBox(m_Box);
    GrowParticleBounds(m_nPuffCount, m_Puffs, m_Box);
    GrowParticleBounds(kFirePuffCount, m_Smoke, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CFireBallEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    // Colours and alphas must be written before the draws that use them. Puffs are added to the
    // picture, so their slot order does not matter; the smoke is alpha-blended and covers what was
    // drawn before it, so it follows the puffs.
    SetFireShareColours(m_nPuffCount, m_Puffs);
    for (int nSlot = 0; nSlot < 4; ++nSlot)
        (void)DrawParticles(pRenderer, m_nPuffCount, m_Puffs, nSlot, m_pTextures[3 + nSlot],
                            D3DBLEND_SRCCOLOR, D3DBLEND_ONE, false);
    SetFireSmokeAlphas(kFirePuffCount, m_Smoke);
    // One draw per texture, matching the 0 to 2 that EmitSmoke picks.
    for (int nSlot = 0; nSlot < 3; ++nSlot)
        (void)DrawParticles(pRenderer, kFirePuffCount, m_Smoke, nSlot, m_pTextures[7 + nSlot],
                            D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);
    DrawFireCore(pRenderer, m_Core, m_pTextures);
    DrawFireStreaks(*pRenderer, kJetCount, m_Jets, kJetWidth, m_pTextures[10]);
    DrawFireStreaks(*pRenderer, kSparkCount, m_Sparks, kSparkWidth, m_pTextures[11]);
    // Reached only after BeginEffectGroup returned true, which keeps the two calls paired.
    EndEffectGroup();
}
