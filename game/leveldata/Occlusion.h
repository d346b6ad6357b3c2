#pragma once
// An invisible occluding rectangle in world space; what lies behind it from the camera need not
// be drawn.
#include "engine/math/Vector3.h"

struct Occlusion {
    CVector3 corners[4];        // local (-W/2, H/2), (-W/2, -H/2), (W/2, -H/2), (W/2, H/2), placed
    CVector3 normal;            // unit normal: the placement's negated local z axis
    float distance = 0.0f;      // -(normal . position)
    float backDistance = 0.0f;  // normal . position
};
