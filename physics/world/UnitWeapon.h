#pragma once
// A physics unit's seat weapons, as far as the window procedure's firing message uses them. The
// physics glue defines these; until it lands the client links the absent definitions
// (game/absent). Main thread only.
#include <cstdint>

class CPhysicUnit;

namespace Physic {

// The seat the local player holds on the unit, -1 when none.
int GetLocalSeat(CPhysicUnit* pUnit);
// The muzzle data of weapon row nRow (0 or 1) of the body entry that the seat names: its size in
// bytes (four per muzzle) and the row's shot counter. False when the seat's record or its body
// entry is missing.
bool GetSeatWeaponMuzzles(CPhysicUnit* pUnit, int nSeat, int nRow, int* pnMuzzleBytes,
                          uint16_t* pnShotCounter);
// Fires the seat's weapon row from the muzzle: node, effect, sound and shells.
void FireUnitWeapon(CPhysicUnit* pUnit, int nSeat, int nRow, int nMuzzle, int nShooterSlot, int nFlag);

}  // namespace Physic
