#pragma once
// One ride seat of a unit: who sits in it and the two weapon permissions of its rider.
#include <cstdint>

struct CPhysicUnitSeatWeapon {
    std::int32_t Reserved[2] = {-1, -1};  // kept for other subsystems
    bool MayFire = true;
};

struct CPhysicUnitSeat {
    static constexpr std::int32_t kEmpty = -100;
    // -100 empty; 0 or more the rider's room slot; another negative r: room slot -1 - r, claimed
    // at Stamp.
    std::int32_t Rider = kEmpty;
    std::uint32_t Stamp = 0;
    CPhysicUnitSeatWeapon Weapons[2];  // for weapon 0 and weapon 1
};
