#pragma once
// One shot as its firer hands it to the shot manager, and the copy the manager keeps while the shot
// flies: plain data, copied field by field. Hand weapons fill it in the firing code, vehicle seat
// weapons in the physics glue. Main thread only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/math/Vector3.h"

struct ShotEvent {
    static constexpr std::size_t kSeatWeaponCodeBytes = 32;

    CVector3 origin;    // where the shot entered the list (AddShot copies pos here)
    CVector3 prevPos;   // position at the start of the last flight step
    CVector3 pos;       // current position; the firer gives the start
    CVector3 velocity;  // units per second
    CVector3 rotation;  // Euler angles in degrees of a thrown weapon's mesh
    CVector3 spin;      // degrees per second of a thrown weapon; rotation grows by 2 x frame time x spin
    std::uint8_t equipSlot = 0;   // 0..7 in the shooter's equipment set, 255 not found; 0 for vehicles
    std::uint8_t spareCount = 0;  // spare magazines when fired (the local player's own shots only)
    std::uint8_t clipRounds = 0;  // rounds in the magazine when fired (the local player's own shots only)
    float gravityScale = 0.0f;    // the weapon item's gravity value x 0.001
    float life = 0.0f;            // seconds left: the weapon's range over its speed
    std::int32_t kind = 0;        // 0 vehicle seat weapon (item kind 5), 1 hand weapon (item kind 3)
    std::int32_t weaponIndex = 0;    // the weapon's index in the list of its item kind
    std::int32_t shooterSlot = 0;    // room slot 0..31 of the shooter or of the vehicle's rider
    std::int32_t seatWeaponRow = 0;  // vehicle weapons: 0 or 1; hand weapons put 1
    char seatWeaponCode[kSeatWeaponCodeBytes] = {};  // written only through SetSeatWeaponCode
    // The trail AddShot attached, null for none: a CFractalSmokeEffect for the launched letters
    // and a CTraceEffect for the thrown ones (CShotManager::TrailKindOf tells which). Owned by its
    // effect pool, never by the shot.
    void* trailEffect = nullptr;
    std::int16_t targetKind = -1;  // homing target: 0 physics unit, 1 soldier, -1 none
    std::int16_t targetKindPad = 0;
    std::int32_t targetIndex = -1;  // index among the units or the soldiers, -1 none
    float turnRate = 0.0f;          // homing strength; below 1e-7 no homing

    // The seat weapon's item code, cut to 31 bytes and always terminated; false when it was cut.
    bool SetSeatWeaponCode(std::string_view code) noexcept {
        const std::size_t n = std::min(code.size(), kSeatWeaponCodeBytes - 1);
        code.copy(seatWeaponCode, n);
        seatWeaponCode[n] = '\0';
        return n == code.size();
    }
};
