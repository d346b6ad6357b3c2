/*
 * Finds what a line segment meets among soldiers, unit part meshes and level geometry. Both unit
 * queries first test the unit's bounding box and then the collision trees of its parts. The trace
 * works by shortening: each hit becomes the end of the segment for the tests after it, so
 * soldiers, units and level are tried in turn and a later hit is never farther away than an
 * earlier one. The sight query only asks whether a unit is touched and shortens nothing.
 */
#include "physics/glue/UnitTrace.h"

#include "Collision/obb/SegmentQuery.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/math/BoundBox.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "models/char/CharModelBase.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/glue/Tables.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

// A cheap rejection ahead of the tree queries; the box holds its minimum corner in the first three
// floats and its maximum corner in the last three.
bool BoxMeetsSegment(const CPhysicUnit& unit, const CVector3& a, const CVector3& b) {
    float box[6];
    unit.GetAABB(box);
    const CBoundBox bounds(CVector3(box[0], box[1], box[2]), CVector3(box[3], box[4], box[5]));
    return bounds.IntersectsSegment(a.x, a.y, a.z, b.x, b.y, b.z);
}

// The first crossing of a part's collision tree along start..end; parts without a model or tree
// are skipped. With bShorten the segment ends at each hit, so the nearest part wins.
bool QueryParts(const CPhysicUnit& unit, const CVector3& start, CVector3& end, bool bShorten) {
    bool bHit = false;
    for (const auto& pPart : unit.Parts) {
        const CPartModel* pModel = pPart->ThirdPersonModel.get();
        if (pModel == nullptr || pModel->m_pMesh == nullptr || !pModel->m_pMesh->m_pObbTree) continue;
        CVector3 hit;
        int nTriangle = -1;
        if (!SegmentQuery(pModel->m_WorldMatrix, *pModel->m_pMesh->m_pObbTree, start, end, hit, nTriangle))
            continue;
        bHit = true;
        // Without shortening, any hit answers the question, and end is left as the caller passed
        // it.
        if (!bShorten) return true;
        end = hit;
    }
    return bHit;
}

}  // namespace

std::int32_t Physic::FindUnitInSight() {
    const CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pWorld == nullptr || g_pCamera == nullptr) return -1;
    const CVector3 vFrom = g_pCamera->m_vTarget;
    const CVector3 vDir = g_pCamera->m_vTarget.Subtract(g_pCamera->m_vEye).Normalize();
    const CVector3 vTo = vFrom.Add(vDir.Scale(100.0f));
    const CPhysicUnit* pLocal = GetLocalPlayerUnit();
    std::int32_t nFound = -1;
    for (int i = 0; i < pWorld->GetUnitCount(); ++i) {
        const CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit == pLocal || pUnit->IsTransient() || !BoxMeetsSegment(*pUnit, vFrom, vTo)) continue;
        // A fresh copy for each unit, because QueryParts takes the end by reference.
        CVector3 vEnd = vTo;
        if (QueryParts(*pUnit, vFrom, vEnd, false)) nFound = i;
    }
    return nFound;
}

std::int16_t Physic::TraceSegment(const CVector3* pFrom, const CVector3* pTo, CVector3* pOutPoint,
                                  std::int32_t* pnOutSoldier, std::int32_t* pnOutUnit) {
    // When the local player rides nothing the pointer is null, and no unit is skipped.
    return TraceSegmentPast(pFrom, pTo, pOutPoint, pnOutSoldier, pnOutUnit, g_pLocalRideUnit);
}

std::int16_t Physic::TraceSegmentPast(const CVector3* pFrom, const CVector3* pTo, CVector3* pOutPoint,
                                      std::int32_t* pnOutSoldier, std::int32_t* pnOutUnit,
                                      const CPhysicUnit* pSkipUnit) {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return -1;
    if (pFrom == nullptr || pTo == nullptr || pOutPoint == nullptr || pnOutSoldier == nullptr ||
        pnOutUnit == nullptr)
        return -1;
    const CVector3 vFrom = *pFrom;
    // Working copy of the end that all following tests shorten; the caller's point is not changed
    // through it.
    CVector3 vEnd = *pTo;

    *pnOutSoldier = -1;
    const CChar* pLocalChar = CharData::GetLocalChar();
    for (int i = 0; i < CharGlue::kSoldierSlots; ++i) {
        const CChar* pChar = CharData::GetChar(i);
        CharGlue::CharView soldier;
        if (pChar == nullptr || pChar == pLocalChar || !CharGlue::GetCharView(pChar, &soldier)) continue;
        if (!soldier.bActive || soldier.pModel == nullptr) continue;
        CVector3 vHit = vFrom;  // a segment wholly inside a hit volume is cut at its start
        int nBone = -1;
        if (soldier.pModel->HitTest(vFrom, vEnd, &vHit, &nBone) == 1) {
            // The next soldier is tested against the shortened segment, so the slot that remains
            // at the end belongs to the nearest one.
            vEnd = vHit;
            *pnOutSoldier = i;
        }
    }

    *pnOutUnit = -1;
    if (const CPhysicWorld* pWorld = g_pPhysicWorld) {
        for (int i = 0; i < pWorld->GetUnitCount(); ++i) {
            const CPhysicUnit* pUnit = pWorld->GetUnit(i);
            if (pUnit == pSkipUnit || pUnit->IsTransient() || !BoxMeetsSegment(*pUnit, vFrom, vEnd))
                continue;
            // The segment already ends at the nearest soldier, so a unit found here lies in front
            // of him. That is why a unit takes precedence over a soldier in the result below.
            if (QueryParts(*pUnit, vFrom, vEnd, true)) *pnOutUnit = i;
        }
    }

    *pOutPoint = vEnd;
    if (g_pSceneTree != nullptr) {
        // The level is traced up to the nearest soldier or unit only, so a hit here is in front of
        // both. The two index outputs may still name what was found behind it; the return value
        // tells what really stopped the segment.
        g_pSceneTree->RayTrace(vFrom, vEnd, CSceneHirerachyTree::kRayTriangle);
        if (g_pSceneTree->m_bHit) {
            *pOutPoint = g_pSceneTree->m_vHitPoint;
            return 0;
        }
    }
    if (*pnOutUnit >= 0) return 1;
    if (*pnOutSoldier >= 0) return 2;
    // Nothing was met, and *pOutPoint holds the full, uncut end.
    return -1;
}
