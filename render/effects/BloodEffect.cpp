/*
 * Simulates and draws a blood hit made of a core, soft drops, stretched streaks and heavy drops
 * that fall and mark the level. Start fills every group from a point and a direction; Update ages
 * them, traces each heavy drop's last movement against the scene tree and ends the drop where it
 * hits, adding a decal on suitable surfaces. Update also rebuilds the active flag, box and
 * visibility that Render checks. The core, drops and heavy drops are painted just before drawing,
 * while the streaks are written as quads directly into the sprite pack.
 */
#include "render/effects/BloodEffect.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/renderer/Renderer.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"
#include "render/effects/TrailViewDirection.h"

namespace {

constexpr float kBloodDrawnLife = 0.00001f;
constexpr float kBloodRed[3] = {0.62f, 0.09f, 0.09f};
// The same red as kBloodRed in packed form: 0.62 x 255 is about 158 (0x9E) and 0.09 x 255 is about
// 22 (0x16). Change both together. The top byte is left 0 for the alpha.
constexpr std::uint32_t kStreakRgb = 0x009E1616u;
constexpr float kStreakStill = 1e-6f;

void PaintBlood(CParticle& p, float fAlpha) {
    p.m_fColor[0] = kBloodRed[0];
    p.m_fColor[1] = kBloodRed[1];
    p.m_fColor[2] = kBloodRed[2];
    p.m_fAlpha = fAlpha;
}

// Full opacity while at least fFull seconds of life remain, then proportional to the life left.
// fRate has to be 1 / fFull, as in 0.25 with 4 or 0.1 with 10, or the opacity jumps where the two
// parts meet.
float BloodFade(float fLife, float fFull, float fRate) {
    return fLife >= fFull ? 1.0f : fLife * fRate;
}

}  // namespace

void CBloodEffect::Start(float x, float y, float z, float dx, float dy, float dz, std::int32_t nKind) {
    // Both point and direction are checked before anything is written, so bad input leaves a
    // running effect as it was.
    if (!IsFiniteEffectPoint(x, y, z) || !IsFiniteEffectPoint(dx, dy, dz)) return;
    const CVector3 P(x, y, z);
    const CVector3 D(dx, dy, dz);
    m_nKind = nKind;
    m_bActive = 1;
    m_fTime = 0.0f;

    m_Core.m_fLife = m_Core.m_fLifeSpan = EffectR() * 0.15f + 0.45f;
    m_Core.m_vVelocity = CVector3();
    // The core sits one full direction vector away from the hit point, so the length of D matters
    // here; the streaks and heavy drops use D only as a bias before normalising.
    m_Core.m_vPos = m_Core.m_vPrevPos = P.Add(D);
    m_Core.m_vForce = CVector3();
    m_Core.m_fDrag = 15.0f;
    m_Core.m_fGravity = 0.0f;
    m_Core.m_fSize = 4.5f;
    m_Core.m_fGrowth = 22.5f;
    m_Core.m_bSpin = 1;
    m_Core.m_fSpinAngle = EffectS() * 360.0f;

    for (CParticle& p : m_Drops) {
        p.m_fLife = p.m_fLifeSpan = EffectR() * 0.4f + 0.35f;
        // Drawn into locals to fix the order of the random numbers, which the arguments of one
        // call would leave open. The weight of 1.5 on y against 0.2 on the other axes makes the
        // drops drift mostly up or down.
        const float fX = EffectS() * 0.2f;
        const float fY = EffectS() * 1.5f;
        const CVector3 d = CVector3(fX, fY, EffectS() * 0.2f).Normalize();
        p.m_vVelocity = d.Scale(EffectR() * 10.0f + 15.0f);
        p.m_vPos = p.m_vPrevPos = P.Add(EffectScatter().Scale(5.5f));
        p.m_vForce = CVector3();
        p.m_bSpin = 0;
        p.m_fDrag = 5.0f;
        p.m_fGravity = 0.0f;
        p.m_fSize = (EffectR() * 3.2f + 1.5f) * 1.5f;
        p.m_fGrowth = (EffectR() * 1.2f + 0.5f) * 1.5f;
    }
    for (CParticle& p : m_Streaks) {
        p.m_fLife = p.m_fLifeSpan = EffectR() * 0.2f + 0.25f;
        // Random scatter is added to D before normalising, so a longer D gives a tighter spray and
        // a zero D an even scatter.
        const CVector3 d = D.Add(EffectScatter()).Normalize();
        p.m_vVelocity = d.Scale(EffectR() * 50.0f + 10.0f);
        p.m_vPos = p.m_vPrevPos = P.Add(EffectScatter().Scale(0.5f));
        p.m_vForce = CVector3();
        p.m_bSpin = 0;
        p.m_fDrag = 5.0f;
        p.m_fGravity = 0.0f;
        p.m_fSize = (EffectR() + 0.3f) * 1.5f;
    }
    for (int g = 0; g < kHeavyDropCount; ++g) {
        CParticle& p = m_HeavyDrops[g];
        p.m_fLife = p.m_fLifeSpan = EffectR() * 0.5f + 1.5f;
        const CVector3 d = D.Add(EffectScatter().Scale(2.5f)).Normalize();
        // Drops 0 to 6 get a base speed of 30 and those from 7 on get 60, on top of the same
        // random share.
        p.m_vVelocity = d.Scale(EffectR() * 180.0f + (g > 6 ? 60.0f : 30.0f));
        p.m_vPos = p.m_vPrevPos = P.Add(EffectScatter().Scale(0.5f));
        p.m_vForce = CVector3();
        p.m_bSpin = 1;
        p.m_fSpinAngle = EffectR() * 360.0f;
        p.m_fSize = (EffectR() * 0.5f + 0.3f) * 1.5f;
        // Marks the drop for tracing in Update; without the flag it would pass through the level.
        p.m_bDecal = 1;
        p.m_fDrag = 3.5f;
        // Positive gravity pulls down; the other three groups have none, so only the heavy drops
        // fall.
        p.m_fGravity = 75.0f;
    }
}

void CBloodEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[3] = {"Sprite\\blood_core.dds", "Sprite\\blood_drop.dds",
                                              "UI\\Temp\\blood_piece.dds"};
    // The loader fills an array, while the textures are kept in separate members, so they pass
    // through this local one in the order of kFiles.
    CBaseTexture* textures[3] = {};
    LoadEffectTextures(pRenderer, pTextures, kFiles, textures, 3);
    m_pCoreTexture = textures[0];
    m_pDropTexture = textures[1];
    m_pPieceTexture = textures[2];
}

// Tests the path of the drop's latest step, so it must be called right after that drop's Update,
// while m_vPrevPos and m_vPos still bound the movement. Returns true when something was hit.
bool CBloodEffect::TraceHeavyDrop(int g) {
    CParticle& p = m_HeavyDrops[g];
    // With no level loaded there is nothing to land on, and the drop lives out its time.
    if (g_pSceneTree == nullptr) return false;
    g_pSceneTree->RayTrace(p.m_vPrevPos, p.m_vPos, CSceneHirerachyTree::kRayTriangle);
    if (!g_pSceneTree->m_bHit) return false;
    // Any hit ends the drop, even on an item that takes no decal. The remaining results are read
    // from the tree before another query can overwrite them.
    p.m_fLife = 0.0f;
    const CSceneItem* pItem = g_pSceneTree->m_pHitItem;
    if (pItem != nullptr &&
        (pItem->kind == CSceneItem::kKindTerrainCell || pItem->kind == CSceneItem::kKindStandardMesh)) {
        Effects::AddDecal(g_pSceneTree->m_vHitPoint, g_pSceneTree->m_vHitNormal, g < kFirstSmallDecalDrop ? 2 : 1,
                          1.0f);
    }
    return true;
}

void CBloodEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    // Cleared first and raised again by whatever is still alive, so the effect ends in the first
    // update that finds nothing living.
    m_bActive = 0;
    m_fTime += fFrameTime;
    // The results go into separate variables before they are combined; calling the updates inside
    // one || expression would stop at the first living group and leave the others unadvanced.
    const bool bCore = m_Core.Update(fFrameTime) != 0;
    const bool bDrops = UpdateParticles(kDropCount, m_Drops, fFrameTime);
    const bool bStreaks = UpdateParticles(kStreakCount, m_Streaks, fFrameTime);
    if (bCore || bDrops || bStreaks) m_bActive = 1;
    for (int g = 0; g < kHeavyDropCount; ++g) {
        CParticle& p = m_HeavyDrops[g];
        if (p.Update(fFrameTime) == 0) continue;
        // A drop that lands in this step still counts as alive for it.
        m_bActive = 1;
        if (p.m_bDecal != 0) (void)TraceHeavyDrop(g);
    }
    ResetEffectBox(m_Box);
    GrowParticleBounds(1, &m_Core, m_Box);
    GrowParticleBounds(kDropCount, m_Drops, m_Box);
    GrowParticleBounds(kStreakCount, m_Streaks, m_Box);
    GrowParticleBounds(kHeavyDropCount, m_HeavyDrops, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CBloodEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    // Kind 0 leaves out the core's picture only; the core is still updated and still counts
    // towards the active flag and the box.
    if (m_nKind != 0 && m_Core.m_fLife > kBloodDrawnLife) {
        // The core peaks at 0.85 and fades over its last quarter second: with 0.125 s left the
        // opacity is 0.85 x 0.5 = 0.425.
        PaintBlood(m_Core, 0.85f * BloodFade(m_Core.m_fLife, 0.25f, 4.0f));
        (void)DrawParticles(pRenderer, 1, &m_Core, 0, m_pCoreTexture, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);
    }
    for (CParticle& p : m_Drops)
        if (p.m_fLife >= kBloodDrawnLife) PaintBlood(p, BloodFade(p.m_fLife, 0.15f, 6.6666665f));
    (void)DrawParticles(pRenderer, kDropCount, m_Drops, 0, m_pDropTexture, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                        false);
    RenderStreaks(*pRenderer);
    for (CParticle& p : m_HeavyDrops)
        if (p.m_fLife >= kBloodDrawnLife) PaintBlood(p, BloodFade(p.m_fLife, 0.1f, 10.0f));
    (void)DrawParticles(pRenderer, kHeavyDropCount, m_HeavyDrops, 0, m_pPieceTexture, D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    EndEffectGroup();
}

void CBloodEffect::RenderStreaks(const CRenderer& renderer) {
    // Room for every streak; the batch then commits only the quads written.
    SpriteVertex* pOut = g_pSpritePack->LockVertices(4 * kStreakCount);
    // Without vertex space the streaks are left out of this frame; the other groups are
    // unaffected.
    if (pOut == nullptr) return;
    const CVector3 c = GetTrailViewDirection(renderer);
    std::uint32_t nWritten = 0;
    for (int n = 0; n < kStreakCount; ++n) {
        const CParticle& p = m_Streaks[n];
        if (!(p.m_fLife >= kBloodDrawnLife)) continue;
        const CVector3 m = p.m_vPos.Subtract(p.m_vPrevPos);
        const float fMoved = std::sqrt(m.LengthSq());
        // A streak that has not moved has no direction to stretch along, and dividing by its
        // length below would fail.
        if (!(fMoved >= kStreakStill)) continue;
        const CVector3 f = m.Scale(1.0f / fMoved);
        // The last streak gets a shorter, broader shape. For size 1 the others are 4 long and 0.7
        // wide at most, while this one is 2.4 long and 1.5 wide.
        const bool bLast = n == kStreakCount - 1;
        const float fLength = bLast ? 1.2f : 2.0f;
        const float fWidth = bLast ? 0.75f : 0.35f;
        const CVector3 A = f.Scale(fLength * p.m_fSize);
        // The width runs across both the movement and the view direction, which turns the flat
        // quad towards the camera. The cross product is not normalised, so a streak pointing along
        // the view gets narrower.
        const CVector3 W = f.Cross(c).Scale(fWidth * p.m_fSize);
        const float a = p.m_fLife >= 0.15f ? 1.0f : std::max(p.m_fLife * 6.6666665f, 0.0f);
        const std::uint32_t dwColour = EffectUnitByte(a) << 24 | kStreakRgb;
        // The quad reaches forward from the current position by twice A; nothing is drawn behind
        // the particle.
        const CVector3 vFront = p.m_vPos.Add(A.Scale(2.0f));
        pOut[0].Set(vFront.Subtract(W), dwColour, 0.0f, 1.0f);
        pOut[1].Set(p.m_vPos.Subtract(W), dwColour, 0.0f, 0.0f);
        pOut[2].Set(vFront.Add(W), dwColour, 1.0f, 1.0f);
        pOut[3].Set(p.m_vPos.Add(W), dwColour, 1.0f, 0.0f);
        pOut += 4;
        nWritten += 4;
    }
    // Skipped streaks leave no gaps, because pOut advances only after a quad is written; if none
    // was written, no batch is added.
    if (nWritten > 0)
        (void)g_pSpritePack->AddBatch(nWritten, kSpriteQuads, m_pDropTexture, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}
