#pragma once
// What a shot's damage reports share: the blast a shot or a thrown weapon sets off, and the seat
// check that a vehicle weapon's report makes. Main thread only.
#include <cstdint>

#include "engine/math/Vector3.h"

struct ItemData;
struct ShotEvent;

// One blast, handed by value to CShotManager::ApplyExplosionDamage.
struct ExplosionParams {
    std::int32_t kind = 0;         // the shot's kind: 0 vehicle weapon, 1 hand weapon
    std::int32_t weaponIndex = 0;  // index of the weapon within its item kind
    std::uint8_t equipSlot = 0;    // the shot's equipment slot, spare count and magazine rounds
    std::uint8_t spareCount = 0;
    std::uint8_t clipRounds = 0;
    CVector3 centre;
    float innerRadius = 0.0f;  // full damage up to here
    float outerRadius = 0.0f;  // none past here
    std::int32_t seatWeaponRow = 0;  // 0 for hand weapons
};

// The blast of a shot at the centre: its kind, weapon, ammunition fields and seat weapon row (0
// for hand weapons) with the two radii.
[[nodiscard]] ExplosionParams ShotBlast(const ShotEvent& shot, const CVector3& vCentre, float fInner, float fOuter);

// Whether the vehicle's seat and row (0 or 1) carry a weapon whose code is szCode exactly and
// whose count is above 0. False for a null vehicle or code, or a seat or row the vehicle lacks.
[[nodiscard]] bool IsSeatWeapon(const ItemData* pVehicle, int nSeat, int nRow, const char* szCode);

// The blast's falloff at distance d: 1 within the inner radius, 0 at the outer one and beyond,
// linear between. Decided before the division, so equal radii never divide by zero.
[[nodiscard]] float ExplosionFalloff(float d, float fInner, float fOuter);

// The camera shake of an explosion at (x, y, z): nothing when the camera's eye is fRadius or more
// away (or there is no camera); else e = 1 - distance / fRadius queues a shake of kind 3 with
// strength 2e and rate 300e over 2 seconds, decay 3.
void ShakeCameraByExplosion(float x, float y, float z, float fRadius);
