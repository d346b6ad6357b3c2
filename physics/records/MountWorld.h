#pragma once
// What the mount records need of the physics world for one step, handed down by the unit so that
// the records stay below the world: the scale between game and rigid-body units, the fixed step,
// the airfoil rows the wings look their coefficients up in, and the water plane.
#include <vector>

#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"

struct MountWorld {
    float fScale = 1.0f;      // game units times this are rigid-body units
    float fStepSize = 0.01f;  // seconds of one fixed step
    // (angle, lift coefficient, drag coefficient) rows; null or fewer than two rows: no wing force.
    const std::vector<CVector3>* pAirfoilRows = nullptr;
    bool bHasWater = false;
    // A point with a negative distance is under water.
    CPlane waterPlane{0.0f, 1.0f, 0.0f, 0.0f};
};
