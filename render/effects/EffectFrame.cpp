/*
 * Provides the common update and draw steps of the effect classes. An update steps the particles,
 * resets the box, grows it over the live ones and then tests it for visibility; that order
 * matters, as each step reads the result of the one before. A render opens a sprite group with
 * that box, adds batches and closes the group. Drawing goes into the shared sprite pack, so
 * nothing reaches the device from here.
 */
#include "render/effects/EffectFrame.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "render/effects/Particle.h"
#include "render/effects/SpritePack.h"

namespace {

constexpr int kEffectRootFolder = 0;
constexpr int kEffectTextureFolder = 2;
constexpr float kEffectBoxReach = 1e9f;
// Slightly above 0, so a particle in its very last instant may still count for the bounds yet no
// longer be drawn.
constexpr float kDrawnLife = 0.00001f;

// Shared by the counting and the writing pass of DrawParticles, which must agree on the number of
// quads.
bool IsDrawnParticle(const CParticle& particle, int nSlot) {
    return particle.m_fLife >= kDrawnLife && particle.m_nTexture == nSlot;
}

}  // namespace

void LoadEffectTextures(CRenderer* pRenderer, CTextureManager* pTextures, const char* const szFiles[],
                        CBaseTexture* pOut[], int nCount) {
    SetCurrentDataFolder(kEffectTextureFolder);
    for (int n = 0; n < nCount; ++n)
        pOut[n] = pTextures != nullptr ? pTextures->GetTexture(pTextures->LoadTexture(pRenderer, szFiles[n])) : nullptr;
    SetCurrentDataFolder(kEffectRootFolder);
}

// Deliberately inside out, so the first point grown into it replaces both corners. With nothing
// grown in, the minimum stays above the maximum.
void ResetEffectBox(CBoundBox& box) {
    box.min = CVector3(kEffectBoxReach, kEffectBoxReach, kEffectBoxReach);
    box.max = CVector3(-kEffectBoxReach, -kEffectBoxReach, -kEffectBoxReach);
}

bool UpdateParticles(int nCount, CParticle* pParticles, float dt) {
    bool bAlive = false;
    // Runs through the whole array without stopping at the first survivor, because the call in the
    // condition is also what moves each particle.
    for (int n = 0; n < nCount; ++n)
        if (pParticles[n].Update(dt) != 0) bAlive = true;
    return bAlive;
}

void StoreEffectVisibility(std::int16_t bActive, const CBoundBox& box, std::int16_t& bVisible) {
    // An inactive effect keeps its old visibility value; BeginEffectGroup checks the active flag
    // as well, so the stale value draws nothing.
    if (bActive == 1) bVisible = IsEffectBoxVisible(box) ? 1 : 0;
}

void UpdateParticleEffect(std::int16_t& bActive, CBoundBox& box, std::int16_t& bVisible, int nCount,
                          CParticle* pParticles, float dt) {
    if (bActive == 0) return;
    bActive = UpdateParticles(nCount, pParticles, dt) ? 1 : 0;
    ResetEffectBox(box);
    GrowParticleBounds(nCount, pParticles, box);
    StoreEffectVisibility(bActive, box, bVisible);
}

bool BeginEffectGroup(std::int16_t bActive, std::int16_t bVisible, const CBoundBox& box) {
    if (bActive != 1 || bVisible != 1 || g_pSpritePack == nullptr) return false;
    g_pSpritePack->BeginGroup(box);
    return true;
}

void EndEffectGroup() {
    if (g_pSpritePack != nullptr) g_pSpritePack->EndGroup();
}

bool IsEffectBoxVisible(const CBoundBox& box) {
    // The occlusion query is reached just for boxes that pass the frustum.
    if (!g_Frustum.ContainsBox(box)) return false;
    return g_pSceneTree == nullptr || !g_pSceneTree->IsBoxOccluded(box);
}

void GrowParticleBounds(int nCount, const CParticle* pParticles, CBoundBox& box) {
    for (int n = 0; n < nCount; ++n) {
        const CParticle& p = pParticles[n];
        if (!(p.m_fLife > 0.0f)) continue;
        const float h = p.m_fSize;
        box.min.x = std::min(box.min.x, p.m_vPos.x - h);
        box.min.y = std::min(box.min.y, p.m_vPos.y - h);
        box.min.z = std::min(box.min.z, p.m_vPos.z - h);
        box.max.x = std::max(box.max.x, p.m_vPos.x + h);
        box.max.y = std::max(box.max.y, p.m_vPos.y + h);
        box.max.z = std::max(box.max.z, p.m_vPos.z + h);
    }
}

int DrawParticles(const CRenderer* pRenderer, int nCount, const CParticle* pParticles, int nSlot,
                  CBaseTexture* pTexture, int nSrcBlend, int nDestBlend, bool bReverse) {
    // Counted first because the vertices are locked as one block of 4 per quad, and an empty slot
    // should not take a lock or a batch.
    int nDrawn = 0;
    for (int n = 0; n < nCount; ++n)
        if (IsDrawnParticle(pParticles[n], nSlot)) ++nDrawn;
    if (nDrawn == 0) return 0;
    const auto nVertices = static_cast<std::uint32_t>(4 * nDrawn);
    SpriteVertex* pOut = g_pSpritePack != nullptr ? g_pSpritePack->LockVertices(nVertices) : nullptr;
    if (pOut == nullptr) return nDrawn;
    for (int k = 0; k < nCount; ++k) {
        // Reversal changes the reading order, not the output order: with 18 particles, k = 0 reads
        // index 17 and its quad is written first.
        const CParticle& p = pParticles[bReverse ? nCount - 1 - k : k];
        if (!IsDrawnParticle(p, nSlot)) continue;
        (void)p.BuildBillboard(pRenderer, pOut);
        pOut += 4;
    }
    (void)g_pSpritePack->AddBatch(nVertices, kSpriteQuads, pTexture, nSrcBlend, nDestBlend);
    return nDrawn;
}
