// The damage reports of the local player's own direct hits: a bullet or a projectile on a soldier
// or a unit. A weapon with a blast radius above 1 reports through the blast instead.
#include <cstring>

#include <kv/crt/Rand.h>

#include "game/tables/WeaponDamageValues.h"
#include "physics/glue/Tables.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/ShotDamage.h"
#include "soldier/chars/ShotEffects.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/ShotReportRecords.h"
#include "soldier/services/SoldierSession.h"

using namespace ShotReports;

namespace {

constexpr int kProjectileImpactEvent = 100;

void PlayConfirmation() {
    ShotEffects::PlaySound2D(81 + kv_rand() % 3);
}

const CPhysicUnit* UnitAt(int nIndex) {
    return g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnit(nIndex) : nullptr;
}

// The vehicle weapon's shooter in its seat: the unit U the local player rides and its vehicle
// item, when the seat and row carry the shot's weapon. False when any of it is missing.
bool SeatShooter(const char* szWeaponCode, int nRow, const CPhysicUnit** ppUnit, const ItemData** ppVehicle) {
    const CPhysicUnit* pOwn = Physic::GetLocalPlayerUnit();
    const ItemData* pVehicle = VehicleItemOf(pOwn);
    if (pOwn == nullptr || pVehicle == nullptr) return false;
    if (!IsSeatWeapon(pVehicle, pOwn->LocalSeat, nRow, szWeaponCode)) return false;
    *ppUnit = pOwn;
    *ppVehicle = pVehicle;
    return true;
}

void PutInt(SoldierSession::GameEventRecord& record, int nOffset, std::int32_t n) {
    std::memcpy(record.bytes + nOffset, &n, sizeof n);
}
void PutFloat(SoldierSession::GameEventRecord& record, int nOffset, float f) {
    std::memcpy(record.bytes + nOffset, &f, sizeof f);
}

// The projectile impact event of a unit hit: the normal in ten-thousandths, the hit point.
void SendImpactEvent(const CVector3& vPoint, const CVector3& vNormal) {
    SoldierSession::GameEventRecord event;
    PutInt(event, 0, SessionGlue::GetOwnSlot());
    PutInt(event, 4, kProjectileImpactEvent);
    PutInt(event, 8, static_cast<std::int32_t>(vNormal.x * 10000.0f));
    PutInt(event, 12, static_cast<std::int32_t>(vNormal.y * 10000.0f));
    PutInt(event, 16, static_cast<std::int32_t>(vNormal.z * 10000.0f));
    PutInt(event, 20, 10000);
    PutFloat(event, 28, vPoint.x);
    PutFloat(event, 32, vPoint.y);
    PutFloat(event, 36, vPoint.z);
    SoldierSession::SendGameEvent(event);
}

// The blast of a bullet or projectile with a radius above 1, centred half a unit off the surface.
ExplosionParams ImpactBlast(const ShotEvent& shot, const CVector3& vPoint, const CVector3& vNormal, int nRadius) {
    const float R = static_cast<float>(nRadius);
    return ShotBlast(shot, vPoint.Add(vNormal.Scale(0.5f)), R * 0.5f, R);
}

// A direct hit on a soldier (reports G to J): the seat weapon's shooter or the hand weapon's,
// with the class in the last table column and float 3.
void ReportSoldierHit(const ShotEvent& shot, const CVector3& vPoint, const ItemData& weapon, int nSlot,
                      int nExtra1, float fClass) {
    SoldierSession::DamageCommandRecord record =
        MakeReport(kCommandSoldierHit, shot.kind == 1 ? 1 : 0, nSlot, vPoint);
    if (shot.kind == 1) {
        SetHandShooter(record, shot.weaponIndex, weapon, shot.equipSlot, shot.clipRounds, shot.spareCount);
    } else {
        const CPhysicUnit* pOwn = nullptr;
        const ItemData* pVehicle = nullptr;
        if (!SeatShooter(shot.seatWeaponCode, shot.seatWeaponRow, &pOwn, &pVehicle)) return;
        SetSeatShooter(record, *pOwn, *pVehicle, shot.seatWeaponRow);
    }
    record.iExtra[1] = nExtra1;
    record.fExtra[3] = fClass;
    SoldierSession::SendDamageCommand(record);
}

}  // namespace

void CShotManager::ReportBulletHit(const ShotEvent& shot, const CVector3& vPoint, const CVector3& vNormal,
                                   const ItemData* pWeapon, int nHitKind, int nTarget, float fClass) {
    if (pWeapon == nullptr) return;
    const int nRadius = WeaponDamage::GetBlastRadius(pWeapon);
    if (nRadius > 1) {
        (void)ApplyExplosionDamage(ImpactBlast(shot, vPoint, vNormal, nRadius));
        return;
    }
    if (nHitKind == kHitUnit) {
        const CPhysicUnit* pTarget = UnitAt(nTarget);
        if (!HasUnitDamage(pWeapon, VehicleItemOf(pTarget), nullptr)) return;
        SoldierSession::DamageCommandRecord record = MakeReport(kCommandUnitHit, shot.kind == 1 ? 1 : 0, nTarget, vPoint);
        if (shot.kind == 1) {
            // Report F: the unit index where the other reports carry the weapon's.
            SetHandShooter(record, nTarget, *pWeapon, shot.equipSlot, shot.clipRounds, shot.spareCount);
        } else {
            const CPhysicUnit* pOwn = nullptr;
            const ItemData* pVehicle = nullptr;
            if (!SeatShooter(shot.seatWeaponCode, shot.seatWeaponRow, &pOwn, &pVehicle)) return;
            SetSeatShooter(record, *pOwn, *pVehicle, shot.seatWeaponRow);
        }
        record.iExtra[0] = 1;
        record.iExtra[1] = 100;
        SoldierSession::SendDamageCommand(record);
    } else if (nHitKind == kHitSoldier) {
        PlayConfirmation();
        // Report H carries the class as its value; G carries it in float 3 only.
        ReportSoldierHit(shot, vPoint, *pWeapon, nTarget, shot.kind == 1 ? static_cast<int>(fClass) : 0, fClass);
    }
}

void CShotManager::ReportProjectileHit(const ShotEvent& shot, const CVector3& vPoint, const CVector3& vNormal,
                                       const ItemData* pWeapon, int nHitKind, int nTarget) {
    if (pWeapon == nullptr) return;
    if (nHitKind == kHitUnit) SendImpactEvent(vPoint, vNormal);
    if (nHitKind == kHitSoldier) {
        PlayConfirmation();
        ReportSoldierHit(shot, vPoint, *pWeapon, nTarget, 1, 1.0f);
        return;  // a direct soldier hit sets off no blast
    }
    const int nRadius = WeaponDamage::GetBlastRadius(pWeapon);
    if (nRadius > 1) (void)ApplyExplosionDamage(ImpactBlast(shot, vPoint, vNormal, nRadius));
}
