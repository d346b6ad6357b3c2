#pragma once
// The key records of the animation tracks, stored in the binary mesh files as they are.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

struct PositionKey {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float time = 0.0f;  // seconds
    CVector3 Value() const { return {x, y, z}; }
};
static_assert(sizeof(PositionKey) == 16);

struct ScaleKey {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float time = 0.0f;
    CVector3 Value() const { return {x, y, z}; }
};
static_assert(sizeof(ScaleKey) == 16);

struct RotationKey {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    float time = 0.0f;
    CQuaternion Value() const { return {x, y, z, w}; }
};
static_assert(sizeof(RotationKey) == 20);
