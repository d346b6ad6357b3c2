// Seat weapons: turning the weapon body by the rider's mouse or toward the aim point, firing
// through the game window, reloading and cooling.
#include "physics/unit/PhysicUnit.h"

bool CPhysicUnit::Fire(int) {
    return false;
}

void CPhysicUnit::SeatWeaponControl(const CRideSeatInfo*, std::int32_t, std::int32_t, std::uint32_t) {}

void CPhysicUnit::UpdateWeapons() {}
