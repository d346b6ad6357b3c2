// The in-game commands' decal on the surface their last ray through the scene tree hit. A file of
// its own, so that a program that records the commands' effects links the manager without a clash.
#include "Collision/scene/SceneHirerachyTree.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DecalManager.h"

void Effects::AddDecal(const CVector3& vPoint, const CVector3& vNormal, int nDecal, float fSize) {
    if (g_pDecalManager == nullptr || g_pSceneTree == nullptr) return;
    // The hit item and face of the tree's last ray; without a hit there is no surface to build on.
    const CSceneHirerachyTree& tree = *g_pSceneTree;
    if (!tree.m_bHit) return;
    (void)g_pDecalManager->AddDecal(vPoint, vNormal, tree.m_nTriangleId, tree.m_pHitItem, nDecal, fSize);
}
