#pragma once
// The rider motion table and the rules that pick and weigh its motions from a seat's two values
// (turret yaw and pitch, or steering and throttle).
#include <cstdint>

struct RiderMotionRow {
    std::int16_t centre;
    std::int16_t m1, m2, m3, m4;
};

constexpr int kRiderMotionEntries = 146;

// Entry nEntry; null outside 0..145.
[[nodiscard]] const RiderMotionRow* GetRiderMotionRow(int nEntry);

// A value mapped to 0..1: 0.5 at 0, 0 at the minimum (negative), 1 at the maximum (positive). A
// bound of 0 on the value's side, or a value that is not finite, gives 0.5; the result is clamped.
[[nodiscard]] float RiderBlendFactor(float fValue, float fMinimum, float fMaximum);

// Up to two motions blended over the centre motion, as motion numbers (0 none) with weights.
struct RiderBlend {
    int nFirst = 0;  // M3 or M4
    float fFirst = 0.0f;
    int nSecond = 0;  // M1 or M2, only with M3 and M4
    float fSecond = 0.0f;
};
// M4 by (d - 0.5) x 2 above d 0.5, else M3 by (0.5 - d) x 2, when the row has both; then, in that
// case only and when it has both, M2 by (f - 0.5) x 0.8 above f 0.5, else M1 by (0.5 - f) x 0.8.
[[nodiscard]] RiderBlend ChooseRiderBlend(const RiderMotionRow& row, float d, float f);

// The motion number PlayAnimationRange starts: M4 below the lower bound, the centre below the
// upper bound, then M2 (value 2 < -margin), M1 (value 2 > margin), M3 (value 1 above the upper
// bound), each only when present, else the centre.
[[nodiscard]] int ChooseRiderMotion(const RiderMotionRow& row, float fValue1, float fValue2, float fUpper1,
                                    float fLower1, float fMargin2);
