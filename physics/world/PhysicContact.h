#pragma once
// One contact of a unit as the world's step hands it to game code: the rigid-body contact
// (surface, geometry with position, normal, depth and both geoms, first friction direction), the
// velocity of the first geom's body at the contact and the impact speed. Within a stored record
// the first geom belongs to the unit that stores it, and position and depth are in game units.
// The operations that read the geoms' parts are defined with the units (physics/unit).
#include <ode/ode.h>

class CPhysicUnit;
class CPhysicUnitPart;

class CPhysicContact {
public:
    // Clears ContactVector and ImpactSpeed; false when neither geom has a part or either is a
    // wheel. Otherwise ContactVector = the first part's body velocity at the contact, and
    // ImpactSpeed = the approach speed along the normal times 3.0612245 (positive when closing).
    bool ComputeImpact();
    // The unit of the second geom's part, or null.
    [[nodiscard]] CPhysicUnit* GetOtherUnit() const;
    // The contact's part that belongs to pUnit; null when neither or both do.
    [[nodiscard]] CPhysicUnitPart* GetPartOfUnit(const CPhysicUnit* pUnit) const;
    // Overwrites the contact normal with the three values given.
    void SetNormal(const dReal* pNormal);

    dContact contact{};
    float ContactVector[3] = {0.0f, 0.0f, 0.0f};
    float ImpactSpeed = 0.0f;
};

// Speeds shown to the player are rigid-body speeds times this.
inline constexpr float kPhysicSpeedFactor = 3.0612245f;
