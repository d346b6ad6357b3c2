#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/math/FloatMath.h"

namespace {

// The inverse square root as first written: half of x taken by lowering the exponent field by
// one. The library takes x * 0.5f instead, which must give the very same bits for every normal x
// whose half is still normal.
float InvSqrtByExponentStep(float x) {
    const std::uint32_t nBits = std::bit_cast<std::uint32_t>(x);
    float y = std::bit_cast<float>((0xBE6EB508u - nBits) >> 1);
    const float h = std::bit_cast<float>(nBits - 0x800000u);
    for (int i = 0; i < 3; ++i) y = y * (1.5f - h * y * y);
    return y;
}

}  // namespace

TEST(FloatMath, SqrtOfZeroIsExactlyZero) {
    // +0 for both zeros: the answer is fixed before the bit trick, which would keep the sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(FloatSqrt(0.0f)), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(FloatSqrt(-0.0f)), 0u);
}

TEST(FloatMath, SqrtOfSquaresToFloatPrecision) {
    const float values[] = {4.0f, 1.0f, 2.0f, 0.25f, 1e-6f, 9e4f, 1e12f};
    for (float x : values) {
        const double exact = std::sqrt(static_cast<double>(x));
        EXPECT_NEAR(FloatSqrt(x), exact, exact * 3e-7) << x;
    }
}

TEST(FloatMath, FastInvSqrtRelativeErrorOverWorkingRange) {
    // Every float step of 0.01 % from 1e-6 to 1e6; three Newton steps leave about one ulp.
    double fWorst = 0.0;
    float fWorstAt = 0.0f;
    int nSamples = 0;
    for (float x = 1e-6f; x <= 1e6f; x = std::nextafter(x * 1.0001f, 2e6f)) {
        const double exact = 1.0 / std::sqrt(static_cast<double>(x));
        const double err = std::fabs(FastInvSqrt(x) - exact) / exact;
        if (err > fWorst) {
            fWorst = err;
            fWorstAt = x;
        }
        ++nSamples;
    }
    EXPECT_GT(nSamples, 100000);
    EXPECT_LT(fWorst, 3e-7) << "at x = " << fWorstAt;
}

TEST(FloatMath, FastInvSqrtMatchesExponentStepForNormalInputs) {
    int nMismatches = 0;
    for (std::uint32_t nBits = 0x01000000u; nBits < 0x7F800000u; nBits += 4093u) {
        const float x = std::bit_cast<float>(nBits);
        if (std::bit_cast<std::uint32_t>(FastInvSqrt(x)) !=
            std::bit_cast<std::uint32_t>(InvSqrtByExponentStep(x)))
            ++nMismatches;
    }
    EXPECT_EQ(nMismatches, 0);
}

TEST(FloatMath, SubnormalInputsStayFiniteAndTiny) {
    // The squared length of a vector around 1e-20 is subnormal; its length must come out tiny and
    // finite so Normalize leaves such a vector alone instead of filling it with NaNs.
    const float subnormals[] = {1e-40f, 1e-44f, std::numeric_limits<float>::denorm_min(), 1.1e-38f};
    for (float x : subnormals) {
        const float fInv = FastInvSqrt(x);
        EXPECT_TRUE(std::isfinite(fInv)) << x;
        EXPECT_GT(fInv, 0.0f) << x;
        const float fRoot = FloatSqrt(x);
        EXPECT_TRUE(std::isfinite(fRoot)) << x;
        EXPECT_LT(fRoot, 1e-6f) << x;
    }
}
