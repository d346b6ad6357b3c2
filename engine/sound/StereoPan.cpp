/*
 * Turns the horizontal angle between the viewing direction and the sound into a pan: the sine
 * gives the distance from the centre, the side test picks the half.
 */
#include "engine/sound/StereoPan.h"

#include <cmath>

bool IsSoundOnRight(float fFx, float fFz, float fDx, float fDz) {
    if (fFx == 0.0f) return fDx * fFz > 0.0f;
    const float k = fFz / fFx;
    const float Y = k * fDx - fDz;
    if (fFx > 0.0f && fFz > 0.0f) return Y > 0.0f;
    if (fFx < 0.0f && fFz != 0.0f) return Y < 0.0f;
    return Y > 0.0f;
}

float StereoPan(const CVector3& P, const CVector3& T, const CVector3& Q, bool bOffsetSound) {
    const float fFx = T.x - P.x + 0.5f;
    const float fFz = T.z - P.z + 0.5f;
    const float fDx = Q.x - P.x;
    const float fDz = Q.z - P.z;
    const float fOffset = bOffsetSound ? 0.5f : 0.0f;
    const float fSx = fDx + fOffset;
    const float fSz = fDz + fOffset;
    float fTheta = std::acos((fFx * fSx + fFz * fSz) / (std::sqrt(fSx * fSx + fSz * fSz) * std::sqrt(fFx * fFx + fFz * fFz)));
    // A sound at the eye divides 0 by 0, and rounding can push the cosine just past 1; either way
    // the NaN becomes angle 0 and pan 0.5.
    if (std::isnan(fTheta)) fTheta = 0.0f;
    const float a = std::fabs(std::sin(fTheta));
    return IsSoundOnRight(fFx, fFz, fDx, fDz) ? 0.5f + 0.5f * a : 0.5f - 0.5f * a;
}
