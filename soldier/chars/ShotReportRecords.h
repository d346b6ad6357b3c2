#pragma once
// The pieces every damage report of the shots is built from: the record with the local player as
// sender, the shooter's fields for a seat weapon or a hand weapon, the vehicle item of a unit and
// the weapon's table value for a unit. Main thread only.
#include "soldier/services/DamageReportServices.h"

class CPhysicUnit;
class CVector3;
struct ItemData;

namespace ShotReports {

inline constexpr int kCommandSoldierHit = 103;
inline constexpr int kCommandUnitHit = 104;

// A record of the command with iReserve0 (0 seat weapon, 1 hand weapon), the target in iReserve1,
// the local player's slot in iReserve2 and the position in the first three floats.
[[nodiscard]] SoldierSession::DamageCommandRecord MakeReport(int nCommand, int nWeaponKind, int nTarget,
                                                             const CVector3& vAt);
// The seat weapon's shooter: the unit's object number, the vehicle's index, the seat the local
// player holds, the weapon row and the vehicle's code.
void SetSeatShooter(SoldierSession::DamageCommandRecord& record, const CPhysicUnit& unit, const ItemData& vehicle,
                    int nRow);
// The hand weapon's shooter: iReserve3, the weapon's index, the equipment slot, the weapon's code,
// and the magazine rounds and spare count in floats 5 and 6.
void SetHandShooter(SoldierSession::DamageCommandRecord& record, int nReserve3, const ItemData& weapon,
                    int nEquipSlot, int nClipRounds, int nSpareCount);
// The vehicle item (kind 4) whose name is the unit's; null for a null unit or none.
[[nodiscard]] const ItemData* VehicleItemOf(const CPhysicUnit* pUnit);
// The weapon's damage value for the vehicle's class and sub-class; false when either item is
// missing, the class or sub-class lies outside the table, or the value is 0.
[[nodiscard]] bool HasUnitDamage(const ItemData* pWeapon, const ItemData* pVehicle, int* pValue);

}  // namespace ShotReports
