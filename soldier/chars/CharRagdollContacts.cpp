// Blood where a ragdoll strikes the level: each contact of the ragdoll's last step with an impact
// of at least 10 casts a short ray through its point along its normal into the scene tree, and a
// hit on a level mesh or the terrain leaves a blood decal sized by the impact. Main thread.
#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/SceneItem.h"
#include "physics/unit/PhysicUnit.h"
#include "render/effects/CommandEffects.h"
#include "soldier/chars/CharRagdollContacts.h"

namespace {

constexpr float kBloodImpact = 10.0f;
constexpr float kContactReach = 2.0f;

bool FiniteContact(const CVector3& p, const CVector3& n) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(n.x) &&
           std::isfinite(n.y) && std::isfinite(n.z);
}

}  // namespace

int AddRagdollContactDecals(const CPhysicUnit& ragdoll) {
    if (g_pSceneTree == nullptr) return 0;
    int nAdded = 0;
    for (const CPhysicContact& contact : ragdoll.Contacts) {
        const float fImpact = contact.ImpactSpeed;
        if (!(fImpact >= kBloodImpact) || !std::isfinite(fImpact)) continue;
        const dContactGeom& geom = contact.contact.geom;
        const CVector3 point(static_cast<float>(geom.pos[0]), static_cast<float>(geom.pos[1]),
                             static_cast<float>(geom.pos[2]));
        const CVector3 normal(static_cast<float>(geom.normal[0]), static_cast<float>(geom.normal[1]),
                              static_cast<float>(geom.normal[2]));
        // A contact the step left with values that are not finite is no ray.
        if (!FiniteContact(point, normal)) continue;
        g_pSceneTree->RayTrace(point.Add(normal.Scale(kContactReach)),
                               point.Subtract(normal.Scale(kContactReach)),
                               CSceneHirerachyTree::kRayTriangle);
        const CSceneItem* pItem = g_pSceneTree->m_pHitItem;
        if (!g_pSceneTree->m_bHit || pItem == nullptr) continue;
        if (pItem->kind != CSceneItem::kKindStandardMesh && pItem->kind != CSceneItem::kKindTerrainCell)
            continue;
        const int nDecal = fImpact > 32.0f ? 0 : (fImpact > 22.0f ? 1 : 2);
        Effects::AddDecal(g_pSceneTree->m_vHitPoint, g_pSceneTree->m_vHitNormal, nDecal, 1.0f);
        ++nAdded;
    }
    return nAdded;
}
