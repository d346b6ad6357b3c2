// Blood where a ragdoll strikes the level: each contact of the ragdoll's last step with an impact
// of at least 10 casts a short ray through its point along its normal into the scene tree, and a
// hit on a level mesh or the terrain leaves a blood decal sized by the impact. With gore allowed
// the first of them also thuds. Main thread.
#include <kv/crt/Rand.h>

#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/SceneItem.h"
#include "physics/unit/PhysicUnit.h"
#include "render/effects/CommandEffects.h"
#include "soldier/chars/CharRagdollContacts.h"

namespace {

constexpr float kBloodImpact = 10.0f;
constexpr float kContactReach = 2.0f;
constexpr int kFirstImpactSound = 96;  // effect sounds 96 to 98
constexpr int kImpactSounds = 3;

bool FiniteContact(const CVector3& p, const CVector3& n) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(n.x) &&
           std::isfinite(n.y) && std::isfinite(n.z);
}

}  // namespace

RagdollContactEffects AddRagdollContactDecals(const CPhysicUnit& ragdoll, bool bGore) {
    RagdollContactEffects effects;
    if (g_pSceneTree == nullptr) return effects;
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
        if (bGore && effects.nImpactSound < 0) {
            effects.nImpactSound = kFirstImpactSound + kv_rand() % kImpactSounds;
            effects.vImpactAt = g_pSceneTree->m_vHitPoint;
        }
        ++effects.nDecals;
    }
    return effects;
}
