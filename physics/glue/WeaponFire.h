#pragma once
// Unit weapon fire: one shot of a vehicle's seat weapon turned into a projectile with its shake,
// flash, shells, light and sound (Physic::FireUnitWeapon, declared with the window procedure's
// other seat-weapon calls), and the replay of other players' seat weapons from their announced
// fire bits. Main thread only.
#include <cstdint>

#include "physics/world/UnitWeapon.h"

class CPhysicBodyInfo;
struct ItemData;

// The target index announced with the last remote seat shot (the seat body's target byte,
// sign-extended), -1 when none. A guided remote shot homes on it only while it names a unit of
// the world.
extern std::int16_t g_nRemoteShotTarget;

// The values of a seat weapon item the glue reads, gathered in one place.
struct SeatWeaponValues {
    char cLetter = 0;         // the weapon-type letter (second letter of the code)
    int nItem = -1;           // item number within its kind
    int nFullRounds = 0;      // rounds of a full magazine
    float fSpeed = 0.0f;      // projectile speed, units per second
    float fGravity = 0.0f;    // the 16-bit shot factor (gravity value)
    float fRecoil = 0.0f;     // recoil strength
    const char* szCode = "";  // the item code
};

namespace Physic {

// The seat body the seat's record names (CPhysicInfo::FindBodyInfo); null without one.
[[nodiscard]] CPhysicBodyInfo* FindSeatBody(const CPhysicUnit* pUnit, int nSeat);
// The weapon item of the seat and row (the vehicle found by the unit's name, kind 4); null when
// the vehicle or the weapon is missing. pValues, when given, receives its values.
[[nodiscard]] const ItemData* GetSeatWeaponItem(const CPhysicUnit* pUnit, int nSeat, int nRow,
                                                SeatWeaponValues* pValues);
// Replays every other player's held trigger at its row's fire interval (by timeGetTime, also
// across the clock's wrap). 0 without a session, else 1.
std::int32_t ReplayRemoteFire();

}  // namespace Physic
