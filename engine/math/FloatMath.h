#pragma once
// Float helpers every length, angle and normalisation in the engine goes through. All take and
// return float; angles are radians.
#include <bit>
#include <cmath>
#include <cstdint>

inline float FloatSin(float fRadians) {
    return std::sin(fRadians);
}
inline float FloatCos(float fRadians) {
    return std::cos(fRadians);
}

// 1 / sqrt(x) for x > 0: a bit-level first guess refined by three Newton steps, a few float ulps
// from the exact value over the normal range. The guess works on the float's bits as unsigned
// integers, so no input can overflow a signed value. x <= 0 gives no meaningful result (FloatSqrt
// handles 0 itself).
inline float FastInvSqrt(float x) {
    const std::uint32_t nBits = std::bit_cast<std::uint32_t>(x);
    float y = std::bit_cast<float>((0xBE6EB508u - nBits) >> 1);
    // Half of x. Wherever x / 2 is a normal float this is the same value as lowering the
    // exponent field by one; unlike that step it stays right for tiny x, where the field would
    // wrap and give a NaN.
    const float h = x * 0.5f;
    y = y * (1.5f - h * y * y);
    y = y * (1.5f - h * y * y);
    y = y * (1.5f - h * y * y);
    return y;
}

// The square root used for every vector length: exactly 0 for 0, else x * FastInvSqrt(x).
inline float FloatSqrt(float x) {
    if (x == 0.0f) return 0.0f;
    return x * FastInvSqrt(x);
}
