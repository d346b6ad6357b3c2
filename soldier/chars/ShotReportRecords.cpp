// The building blocks of the shots' damage reports, the seat check and the blast falloff.
#include "soldier/chars/ShotReportRecords.h"

#include <cstring>
#include <string_view>

#include "engine/math/Vector3.h"
#include "game/tables/ItemTable.h"
#include "game/tables/WeaponDamageValues.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/ShotDamage.h"
#include "soldier/chars/ShotEvent.h"

namespace {

// Fills damage report records in two steps: one call writes the command, target, sender and
// position, then a seat or hand call adds the shooter's fields to the same record. Neither shooter
// call touches what the first step wrote, and both leave iReserve[4] alone. Separate helpers look
// up vehicle items and damage values, check a seat's weapon, and turn a shot into blast parameters
// and a distance into a damage share. Nothing is kept between calls.
constexpr int kVehicleItemKind = 4;

void CopyCode(char (&dst)[SoldierSession::kDamageCommandTextBytes], const char* szCode) {
    // The length is capped one byte short of the buffer, so a longer code is cut and the
    // terminator below still fits.
    const std::string_view code(szCode, strnlen(szCode, sizeof dst - 1));
    code.copy(dst, code.size());
    dst[code.size()] = '\0';
}

}  // namespace

SoldierSession::DamageCommandRecord ShotReports::MakeReport(int nCommand, int nWeaponKind, int nTarget,
                                                            const CVector3& vAt) {
    SoldierSession::DamageCommandRecord record;
    record.nCommand = nCommand;
    record.iReserve[0] = nWeaponKind;
    record.iReserve[1] = nTarget;
    record.iReserve[2] = SessionGlue::GetOwnSlot();
    record.fExtra[0] = vAt.x;
    record.fExtra[1] = vAt.y;
    record.fExtra[2] = vAt.z;
    return record;
}

void ShotReports::SetSeatShooter(SoldierSession::DamageCommandRecord& record, const CPhysicUnit& unit,
                                 const ItemData& vehicle, int nRow) {
    record.iReserve[3] = unit.UnitNumber;
    record.iReserve[5] = vehicle.Index;
    record.iReserve[6] = unit.LocalSeat;
    record.iReserve[7] = nRow;
    CopyCode(record.szText, vehicle.Code);
}

void ShotReports::SetHandShooter(SoldierSession::DamageCommandRecord& record, int nReserve3, const ItemData& weapon,
                                 int nEquipSlot, int nClipRounds, int nSpareCount) {
    record.iReserve[3] = nReserve3;
    record.iReserve[5] = weapon.Index;
    record.iReserve[6] = nEquipSlot;
    // Slot 7 carries the weapon row in a seat report; a hand weapon has none.
    record.iReserve[7] = 0;
    record.fExtra[5] = static_cast<float>(nClipRounds);
    record.fExtra[6] = static_cast<float>(nSpareCount);
    CopyCode(record.szText, weapon.Code);
}

const ItemData* ShotReports::VehicleItemOf(const CPhysicUnit* pUnit) {
    return pUnit != nullptr ? g_ItemTable.FindItemByName(pUnit->UnitName, kVehicleItemKind) : nullptr;
}

bool ShotReports::HasUnitDamage(const ItemData* pWeapon, const ItemData* pVehicle, int* pValue) {
    std::int16_t nValue = 0;
    if (!WeaponDamage::GetDamageValue(pWeapon, WeaponDamage::GetVehicleProtectionClass(pVehicle),
                                      WeaponDamage::GetVehicleSubClass(pVehicle), &nValue) ||
        nValue == 0)
        return false;
    // Written only on success: after a false return the caller's value is unchanged.
    if (pValue != nullptr) *pValue = nValue;
    return true;
}

ExplosionParams ShotBlast(const ShotEvent& shot, const CVector3& vCentre, float fInner, float fOuter) {
    ExplosionParams params;
    params.kind = shot.kind;
    params.weaponIndex = shot.weaponIndex;
    params.equipSlot = shot.equipSlot;
    params.spareCount = shot.spareCount;
    params.clipRounds = shot.clipRounds;
    params.centre = vCentre;
    params.innerRadius = fInner;
    params.outerRadius = fOuter;
    // The row counts only for kind 0; other kinds get 0 whatever the shot holds.
    params.seatWeaponRow = shot.kind == 0 ? shot.seatWeaponRow : 0;
    return params;
}

bool IsSeatWeapon(const ItemData* pVehicle, int nSeat, int nRow, const char* szCode) {
    if (pVehicle == nullptr || szCode == nullptr) return false;
    const ItemData* pWeapon = g_ItemTable.GetSeatWeapon(pVehicle, nSeat, nRow);
    // The null check must come first, since a seat row may yield no weapon. A matching code is not
    // enough: the weapon's count must also be above zero.
    return pWeapon != nullptr && std::strcmp(pWeapon->Code, szCode) == 0 && WeaponDamage::GetWeaponCount(pWeapon) > 0;
}

float ExplosionFalloff(float d, float fInner, float fOuter) {
    if (d <= fInner) return 1.0f;
    if (d >= fOuter) return 0.0f;
    // Here d lies strictly between the radii, so the divisor is positive even though equal radii
    // are allowed. With radii 2 and 10, a distance of 4 gives 1 - 2/8 = 0.75.
    return 1.0f - (d - fInner) / (fOuter - fInner);
}
