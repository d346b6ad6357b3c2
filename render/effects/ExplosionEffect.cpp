/*
 * Throws out all particles of a ground explosion in one go, then moves and draws them until the
 * last one dies. The ring, fire, smoke and dirt are handled by the shared ground explosion base;
 * the streaks are the part added here, with their own emit, advance and draw steps. Start must
 * succeed before Update or Render do anything, as both depend on the active flag.
 */
#include "render/effects/ExplosionEffect.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"
#include "render/effects/TrailViewDirection.h"

namespace {

constexpr GroundRingReach kExplosionRing = {1.0f, 50.0f};
constexpr GroundDirtShape kExplosionDirt = {0.2f, 0.28f, 10.0f, 28.0f, 300.0f, 290.0f, 26.0f, 18.0f, 0.25f};
// The two outer fire anchors stand this far from the point whatever the scale.
constexpr float kExplosionAnchorReach = 50.0f;
// Maps fire balls to anchors by integer division: 0 to 5 go to anchor 0, 6 to 11 to anchor 1, 12
// to 17 to anchor 2. More than 18 fire balls would need a fourth anchor.
constexpr int kExplosionFirePerAnchor = 6;
constexpr float kStreakColour = 0.15f;

// A colour of 0..1 channels as a vertex colour, alpha in the top byte.
std::uint32_t StreakColour(const CParticle& p) {
    return EffectUnitByte(p.m_fAlpha) << 24 | EffectUnitByte(p.m_fColor[0]) << 16 |
           EffectUnitByte(p.m_fColor[1]) << 8 | EffectUnitByte(p.m_fColor[2]);
}

}  // namespace

void CExplosionEffect::Start(const CVector3& vPosition, const CVector3& vNormal) {
    CMatrix4 tilt;
    if (!BeginStart(vPosition, vNormal, tilt)) return;
    EmitRing(tilt, kExplosionRing);
    EmitStreaks();
    // A braced list is evaluated left to right, so the second anchor's random draws come before
    // the third's.
    const CVector3 anchors[3] = {
        vPosition,
        vPosition.Add(vNormal.Add(EffectScatter().Scale(4.0f)).Normalize().Scale(kExplosionAnchorReach)),
        vPosition.Add(vNormal.Add(EffectScatter().Scale(4.0f)).Normalize().Scale(kExplosionAnchorReach)),
    };
    for (int i = 0; i < kFire; ++i) EmitFire(i, anchors[i / kExplosionFirePerAnchor]);
    EmitDirt(kExplosionDirt);
}

void CExplosionEffect::EmitStreaks() {
    const float s = StartScale();
    for (CParticle& p : m_Streaks) {
        p.m_fLifeSpan = p.m_fLife = EffectR() * 0.35f + 0.55f;
        const CVector3 d = m_vNormal.Add(EffectScatter().Scale(1.5f)).Normalize();
        p.m_vPos = p.m_vPrevPos = m_vPosition.Add(d.Scale(EffectR() * 45.0f * s));
        p.m_vVelocity = d;
        p.m_fGravity = (EffectR() * 3500.0f + 2000.0f) * s;
        p.m_fSize = (EffectR() * 8.0f + 10.0f) * s;
        p.m_fGrowth = (EffectR() * 5.0f + 7.0f) * s;
        p.m_nTexture = kv_rand() % 3;
        // Each step takes speed x 25 x dt off the speed, so a streak travels close to speed / 25
        // in total: 80 to 220 units at scale 1. A step of 0.04 s or more stops it at once.
        p.m_fDrag = 25.0f;
        p.m_fColor[0] = p.m_fColor[1] = p.m_fColor[2] = kStreakColour;
    }
}

void CExplosionEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    LoadGroundTextures(pRenderer, pTextures);
    LoadEffectTextures(pRenderer, pTextures, &kGroundExplosionTextures[kGroundTextureCount],
                       &m_pStreakTexture, 1);
}

bool CExplosionEffect::AdvanceStreaks(float dt) {
    // Judged before the life is reduced, so a streak that dies in this step still counts as alive
    // until the next update.
    bool bAlive = false;
    for (CParticle& p : m_Streaks) {
        if (!(p.m_fLife > 0.0f)) continue;
        bAlive = true;
        p.m_fLife -= dt;
        p.m_vPos = p.m_vPos.Add(p.m_vVelocity.Scale(p.m_fGravity * dt));
        // The speed decays to a stop; a decay step past zero leaves it at zero.
        p.m_fGravity = std::max(p.m_fGravity - p.m_fGravity * p.m_fDrag * dt, 0.0f);
        p.m_fSize += p.m_fGrowth * dt;
    }
    return bAlive;
}

void CExplosionEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    bool bAlive = AdvanceArrays(fFrameTime);
    // Kept as its own statement: joined to bAlive with a short-circuit or, the streaks would stand
    // still while other particles live.
    if (AdvanceStreaks(fFrameTime)) bAlive = true;
    FinishUpdate(bAlive);
}

void CExplosionEffect::DrawStreaks(const CRenderer& renderer) {
    // The exact count is needed before the lock, four vertices per live streak. The loop below
    // must skip by the same test, or it would write past the locked range.
    int nLive = 0;
    for (const CParticle& p : m_Streaks)
        if (p.m_fLife > 0.0f) ++nLive;
    if (nLive == 0) return;
    const auto nVertices = static_cast<std::uint32_t>(4 * nLive);
    SpriteVertex* pOut = g_pSpritePack->LockVertices(nVertices);
    if (pOut == nullptr) return;
    const CVector3 v = GetTrailViewDirection(renderer);
    for (CParticle& p : m_Streaks) {
        if (!(p.m_fLife > 0.0f)) continue;
        // At a life of 0.115 the alpha is 0.5. It has to be set before StreakColour reads it.
        p.m_fAlpha = p.m_fLife >= kStreakFade ? 1.0f : p.m_fLife / kStreakFade;
        // Sideways axis of the quad, across both the flight and the view direction; a streak
        // flying straight along the view shrinks to no width.
        const CVector3 t = p.m_vVelocity.Cross(v);
        const float h = p.m_fSize;
        const std::uint32_t dwColour = StreakColour(p);
        // The moving end is offset by h / 2 to each side and the start point by h, so the tail is
        // twice as wide as the head.
        pOut[0].Set(p.m_vPos.Subtract(t.Scale(h / 2.0f)), dwColour, 0.0f, 0.0f);
        pOut[1].Set(p.m_vPrevPos.Subtract(t.Scale(h)), dwColour, 0.0f, 1.0f);
        pOut[2].Set(p.m_vPos.Add(t.Scale(h / 2.0f)), dwColour, 1.0f, 0.0f);
        pOut[3].Set(p.m_vPrevPos.Add(t.Scale(h)), dwColour, 1.0f, 1.0f);
        pOut += 4;
    }
    (void)g_pSpritePack->AddBatch(nVertices, kSpriteQuads, m_pStreakTexture, D3DBLEND_SRCALPHA,
                                  D3DBLEND_INVSRCALPHA);
}

void CExplosionEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    DrawStreaks(*pRenderer);
    DrawArrays(pRenderer, kExplosionDirt.fFade);
    EndEffectGroup();
}
