// The blood a kill leaves on the surfaces behind the victim, and the in-game commands' call of it.
// A file of its own, so that a program that records the commands' effects links the manager without
// a clash.
#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/SceneItem.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DecalManager.h"
#include "render/effects/EffectRandom.h"

namespace {

constexpr float kBloodSprayScatter = 1.25f;

int BloodKindOfClass(int nSizeClass) {
    if (nSizeClass == 0) return 2 + kv_rand() % 2;
    if (nSizeClass == 1) return 1 + kv_rand() % 2;
    return kv_rand() % 2;
}

}  // namespace

void SprayBloodDecals(const CVector3& vOrigin, const CVector3& vDirection, float fRange, int nCount, int nExtra,
                      int nSizeClass) {
    // An extra count below 1 adds no rays (rnd mod 0 has no value).
    const int nRays = nCount + (nExtra >= 1 ? kv_rand() % nExtra : 0);
    for (int i = 0; i < nRays; ++i) {
        // A direction that cancels to almost nothing stays as it is: that ray is very short.
        const CVector3 d = vDirection.Add(EffectScatter().Scale(kBloodSprayScatter)).Normalize();
        CSceneHirerachyTree* pTree = g_pSceneTree;
        if (pTree == nullptr) continue;
        pTree->RayTrace(vOrigin, vOrigin.Add(d.Scale(fRange)), CSceneHirerachyTree::kRayTriangle);
        const CSceneItem* pItem = pTree->m_pHitItem;
        if (!pTree->m_bHit || pItem == nullptr) continue;
        if (pItem->kind != CSceneItem::kKindStandardMesh && pItem->kind != CSceneItem::kKindTerrainCell) continue;
        if (g_pDecalManager == nullptr) continue;
        const int nKind = BloodKindOfClass(nSizeClass);
        (void)g_pDecalManager->AddDecal(pTree->m_vHitPoint, pTree->m_vHitNormal, pTree->m_nTriangleId, pItem, nKind,
                                        1.0f);
    }
}

void Effects::SprayBloodDecals(const CVector3& vOrigin, const CVector3& vDirection, float fRange, int nCount,
                               int nExtra, int nSizeClass) {
    ::SprayBloodDecals(vOrigin, vDirection, fRange, nCount, nExtra, nSizeClass);
}
