// The blast of a grenade, rocket, shell or explosive bullet, reported by the shooter's client to
// every soldier in the open and every unit within its outer radius.
#include <cmath>

#include <kv/win32/Time.h>

#include "Collision/obb/SegmentQuery.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/BoundBox.h"
#include "game/tables/ItemData.h"
#include "game/tables/WeaponDamageValues.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/glue/Tables.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitPart.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ShotDamage.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/ShotReportRecords.h"

using namespace ShotReports;

namespace {

bool IsFiniteCentre(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Distance(const CVector3& a, const CVector3& b) {
    return std::sqrt(a.Subtract(b).LengthSq());
}

CBoundBox UnitBox(const CPhysicUnit& unit) {
    float box[6];
    unit.GetAABB(box);
    return CBoundBox(CVector3(box[0], box[1], box[2]), CVector3(box[3], box[4], box[5]));
}

// The distance from the point to the box: 0 inside, else the length of the overshoot per axis.
float DistanceToBox(const CVector3& p, const CBoundBox& box) {
    const float dx = std::fmax(std::fmax(box.min.x - p.x, 0.0f), p.x - box.max.x);
    const float dy = std::fmax(std::fmax(box.min.y - p.y, 0.0f), p.y - box.max.y);
    const float dz = std::fmax(std::fmax(box.min.z - p.z, 0.0f), p.z - box.max.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Whether a part of a unit (the pooled kinds aside) lies between the two points.
bool IsUnitBetween(const CVector3& a, const CVector3& b) {
    const CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pWorld == nullptr) return false;
    for (int i = 0; i < pWorld->GetUnitCount(); ++i) {
        const CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit == nullptr || pUnit->IsTransient()) continue;
        if (!UnitBox(*pUnit).IntersectsSegment(a.x, a.y, a.z, b.x, b.y, b.z)) continue;
        for (const auto& pPart : pUnit->Parts) {
            const CPartModel* pModel = pPart->ThirdPersonModel.get();
            if (pModel == nullptr || pModel->m_pMesh == nullptr || !pModel->m_pMesh->m_pObbTree) continue;
            CVector3 vHit;
            int nTriangle = -1;
            if (SegmentQuery(pModel->m_WorldMatrix, *pModel->m_pMesh->m_pObbTree, a, b, vHit, nTriangle)) return true;
        }
    }
    return false;
}

// Whether the level or a unit blocks the blast's way from the centre to the eye.
bool IsBlastBlocked(const CVector3& vCentre, const CVector3& vEye) {
    if (CSceneHirerachyTree* pTree = g_pSceneTree) {
        pTree->RayTrace(vCentre, vEye, CSceneHirerachyTree::kRayTriangle);
        if (pTree->m_bHit) return true;
    }
    return IsUnitBetween(vCentre, vEye);
}

// The fields every blast report shares: the value, the centre, the clock and the shooter.
void SetBlastFields(SoldierSession::DamageCommandRecord& record, int nValue) {
    record.iExtra[0] = 1;
    record.iExtra[1] = nValue;
    record.fExtra[7] = static_cast<float>(timeGetTime());
}

}  // namespace

int CShotManager::ApplyExplosionDamage(const ExplosionParams& params) {
    if (!IsFiniteCentre(params.centre)) return -1;
    const CPhysicUnit* pOwnUnit = Physic::GetLocalPlayerUnit();
    const bool bSession = SessionGlue::HasSession();
    const ItemData* pWeapon = WeaponItemOf(params.kind, params.weaponIndex);
    int nCount = 0;

    for (int nSlot = 0; nSlot < kRoomSlots; ++nSlot) {
        const CChar* pSoldier = CharData::GetChar(nSlot);
        if (pSoldier == nullptr || pSoldier->m_nStance == CChar::kStanceRiding) continue;
        const float d = Distance(pSoldier->m_vPos, params.centre);
        if (!(d <= params.outerRadius)) continue;
        if (IsBlastBlocked(params.centre, pSoldier->m_vAimEnd)) continue;
        const float f = ExplosionFalloff(d, params.innerRadius, params.outerRadius);
        if (!bSession) continue;
        ++nCount;
        SoldierSession::DamageCommandRecord record =
            MakeReport(kCommandSoldierHit, params.kind == 1 ? 1 : 0, nSlot, params.centre);
        if (params.kind == 0) {
            if (pOwnUnit == nullptr) continue;
            const ItemData* pVehicle = VehicleItemOf(pOwnUnit);
            if (pWeapon == nullptr || pVehicle == nullptr) return -1;
            // A soldier's class outside the table takes nothing from it.
            std::int16_t nValue = 0;
            if (!WeaponDamage::GetDamageValue(pWeapon, SoldierSession::GetSlotProtectionClass(nSlot), 0, &nValue))
                nValue = 0;
            if (!IsSeatWeapon(pVehicle, pOwnUnit->LocalSeat, params.seatWeaponRow, pWeapon->Code)) return -1;
            SetSeatShooter(record, *pOwnUnit, *pVehicle, params.seatWeaponRow);
            SetBlastFields(record, static_cast<int>(static_cast<float>(nValue) * f));
        } else {
            if (pWeapon == nullptr) return -1;
            SetHandShooter(record, pWeapon->Index, *pWeapon, params.equipSlot, params.clipRounds, params.spareCount);
            SetBlastFields(record, static_cast<int>(f * 100.0f));
        }
        record.fExtra[4] = params.outerRadius;
        SoldierSession::SendDamageCommand(record);
    }

    const CPhysicWorld* pWorld = g_pPhysicWorld;
    const int nUnits = pWorld != nullptr ? pWorld->GetUnitCount() : 0;
    for (int i = 0; i < nUnits; ++i) {
        const CPhysicUnit* pUnit = pWorld->GetUnit(i);
        // Explosions, fragments and ragdolls carry no vehicle item: they take no report and must
        // not end the walk for the vehicles after them.
        if (pUnit == nullptr || pUnit->IsTransient()) continue;
        const float d = DistanceToBox(params.centre, UnitBox(*pUnit));
        if (!(d <= params.outerRadius)) continue;
        const float f = ExplosionFalloff(d, params.innerRadius, params.outerRadius);
        if (!bSession) continue;
        // No blast report for the shooter's own vehicle (it gets none, whatever its item says).
        if (params.kind == 0 && (pOwnUnit == nullptr || pUnit == pOwnUnit)) continue;
        ++nCount;
        const ItemData* pTarget = VehicleItemOf(pUnit);
        if (!HasUnitDamage(pWeapon, pTarget, nullptr)) return -1;
        SoldierSession::DamageCommandRecord record =
            MakeReport(kCommandUnitHit, params.kind == 1 ? 1 : 0, i, params.centre);
        if (params.kind == 0) {
            const ItemData* pVehicle = VehicleItemOf(pOwnUnit);
            if (pVehicle == nullptr) return -1;
            SetSeatShooter(record, *pOwnUnit, *pVehicle, params.seatWeaponRow);
        } else {
            SetHandShooter(record, pWeapon->Index, *pWeapon, params.equipSlot, params.clipRounds, params.spareCount);
        }
        SetBlastFields(record, static_cast<int>(f * 100.0f));
        SoldierSession::SendDamageCommand(record);
    }
    return nCount;
}
