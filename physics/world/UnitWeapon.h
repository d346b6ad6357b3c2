#pragma once
// A physics unit's seat weapons, as far as the window procedure's firing message uses them. The
// physics glue (physics/glue) defines these. Main thread only.
#include <cstdint>

class CPhysicUnit;

namespace Physic {

// The seat the local player holds on the unit, -1 when none (or no unit).
int GetLocalSeat(CPhysicUnit* pUnit);
// The muzzle data of weapon row nRow (0 or 1) of the body entry that the seat names: its size in
// bytes (four per muzzle) and the row's round counter. False when the seat's record or its body
// entry is missing.
bool GetSeatWeaponMuzzles(CPhysicUnit* pUnit, int nSeat, int nRow, int* pnMuzzleBytes,
                          uint16_t* pnShotCounter);
// One shot of the seat's weapon row from the muzzle (an index into the row's muzzle list): the
// projectile in the shot manager, then shake, muzzle flash, shells, light and sound by the
// weapon's type letter. nRemote is 1 for another player's shot replayed here. Returns 1 after a
// shot with its effects, 0 after a shot of letter 'A' (no effects), and -1 without a shot when
// anything needed is missing: no unit, a row other than 0 and 1, a negative muzzle or one past
// the list, no seat body, no muzzle node, no weapon item.
std::int16_t FireUnitWeapon(CPhysicUnit* pUnit, int nSeat, int nRow, int nMuzzle, int nShooterSlot,
                            std::uint8_t nRemote);

}  // namespace Physic
