// Where a thrown explosive lands: the scene tree's nearest hit with its surface normal.
#include "Collision/scene/SceneHirerachyTree.h"
#include "game/world/ExplosiveWorld.h"

bool ExplosiveWorld::RayTrace(const CVector3& a, const CVector3& b, CVector3* pHit, CVector3* pNormal) {
    if (g_pSceneTree == nullptr) return false;  // no level: nothing to land on
    g_pSceneTree->RayTrace(a, b, CSceneHirerachyTree::kRayTriangle);
    if (!g_pSceneTree->m_bHit) return false;
    *pHit = g_pSceneTree->m_vHitPoint;
    *pNormal = g_pSceneTree->m_vHitNormal;
    return true;
}
