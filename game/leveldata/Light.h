#pragma once
// A local light of the level: an omni light (type 0) or a spot light (type 1).
#include "engine/math/Transform.h"

#include <cstdint>

struct Light {
    static constexpr std::int32_t kOmni = 0;
    static constexpr std::int32_t kSpot = 1;

    CTransform transform;
    std::int32_t type = kSpot;
    float multiplier = 1.0f;
    float color[3] = {1.0f, 1.0f, 1.0f};  // red, green, blue
    float falloff0 = 300.0f;
    float falloff1 = 600.0f;
    float theta = 30.0f;
    float phi = 45.0f;
    std::int32_t drawable = 0;  // 0 when the entry gives no value; only the low 16 bits count
    std::int32_t extra = 0;
    // Kept by the light pass: whether the camera sees the light, and the seconds left of its fade
    // in or out (0.35 at a change of visibility).
    std::int16_t visible = 0;
    float fadeTimer = 0.0f;
};
