#pragma once
// Small pieces the trail and smoke effects share: whether a point handed in by a caller is usable
// (a not-a-number head would spread into every later point and the box), a 0..1 value as a colour
// byte, and a box grown by a point.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math/BoundBox.h"

[[nodiscard]] inline bool IsFiniteEffectPoint(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// trunc(f x 255), cut to 0..255 (never wrapped; not-a-number gives 0).
[[nodiscard]] inline std::uint32_t EffectUnitByte(float f) {
    const float fScaled = f * 255.0f;
    if (!(fScaled > 0.0f)) return 0;
    return fScaled >= 255.0f ? 255u : static_cast<std::uint32_t>(fScaled);
}

// Lowers box.min and raises box.max on each axis where p lies outside.
inline void GrowEffectBoxByPoint(CBoundBox& box, const CVector3& p) {
    box.min = CVector3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
    box.max = CVector3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
}
