/*
 * Offers two ways to use a row: weighted blending from normalised values, or one motion picked by
 * thresholds. For blending, RiderBlendFactor first maps each seat value to 0..1, and
 * ChooseRiderBlend takes those results as d and f.
 */
#include "soldier/chars/models/RiderMotionTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr RiderMotionRow kRiderMotionRows[kRiderMotionEntries] = {
#include "soldier/chars/models/RiderMotionTable.inc"
};

}  // namespace

const RiderMotionRow* GetRiderMotionRow(int nEntry) {
    if (nEntry < 0 || nEntry >= kRiderMotionEntries) return nullptr;
    return &kRiderMotionRows[nEntry];
}

float RiderBlendFactor(float fValue, float fMinimum, float fMaximum) {
    if (!std::isfinite(fValue) || fValue == 0.0f) return 0.5f;
    float d = 0.5f;
    if (fValue < 0.0f) {
        if (fMinimum == 0.0f || !std::isfinite(fMinimum)) return 0.5f;
        // With minimum -40, value -10 gives 30 / 40 x 0.5 = 0.375.
        d = (fMinimum - fValue) / fMinimum * 0.5f;
    } else {
        if (fMaximum == 0.0f || !std::isfinite(fMaximum)) return 0.5f;
        d = (fValue / fMaximum + 1.0f) * 0.5f;
    }
    return std::clamp(d, 0.0f, 1.0f);
}

RiderBlend ChooseRiderBlend(const RiderMotionRow& row, float d, float f) {
    RiderBlend blend;
    if (row.m3 == 0 || row.m4 == 0) return blend;
    if (d > 0.5f) {
        blend.nFirst = row.m4;
        blend.fFirst = (d - 0.5f) * 2.0f;
    } else {
        blend.nFirst = row.m3;
        blend.fFirst = (0.5f - d) * 2.0f;
    }
    if (row.m1 == 0 || row.m2 == 0) return blend;
    if (f > 0.5f) {
        blend.nSecond = row.m2;
        // The factor 0.8 caps the second weight at 0.4, while the first can reach 1.
        blend.fSecond = (f - 0.5f) * 0.8f;
    } else {
        blend.nSecond = row.m1;
        blend.fSecond = (0.5f - f) * 0.8f;
    }
    return blend;
}

int ChooseRiderMotion(const RiderMotionRow& row, float fValue1, float fValue2, float fUpper1, float fLower1,
                      float fMargin2) {
    if (fValue1 < fLower1 && row.m4 != 0) return row.m4;
    // Value 2 counts only once value 1 has reached the upper bound.
    if (fValue1 < fUpper1) return row.centre;
    // Without M2 this returns the centre at once; M3 is not tried.
    if (fValue2 < -fMargin2) return row.m2 != 0 ? row.m2 : row.centre;
    if (fValue2 > fMargin2) return row.m1 != 0 ? row.m1 : row.centre;
    if (fValue1 > fUpper1 && row.m3 != 0) return row.m3;
    return row.centre;
}
