/*
 * Places the first-person view on the aim line and lets it lag behind turns. Each call measures
 * how far pitch and heading moved since the last one, turns that into small offsets kept in the
 * sway state, and derives the eye and target from them. FirstPersonWorldMatrix then turns the pair
 * into the model's world matrix.
 */
#include "soldier/chars/models/FirstPersonPlacement.h"

#include <algorithm>
#include <cmath>

#include "soldier/chars/AngleMath.h"

FirstPersonSway g_FirstPersonSway;

namespace {

constexpr float kSwayRadians = 3.14159265358979f / 180.0f;
constexpr float kSwayAimDistance = 15.0f;

// Takes the short way round the circle: from 359 to 1 degree the raw change of -358 becomes 2.
float SwayChange(float fNow, float fLast) {
    float d = fNow - fLast;
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

void StepSwayOffset(float fChange, float dt, float& fOffset) {
    if (std::fabs(fChange) > 0.01f) {
        // The offset runs against the turn: a change of 10 degrees at 0.02 s adds -0.6, and it
        // stops at 4 degrees either way.
        fOffset = std::clamp(fOffset + fChange * dt * -3.0f, -4.0f, 4.0f);
        return;
    }
    const float fNext = fOffset - fOffset * dt * 4.5f;
    // A frame longer than about 0.22 s would carry the decay past zero, so a change of sign ends
    // at 0.
    fOffset = (fNext > 0.0f) != (fOffset > 0.0f) ? 0.0f : fNext;
}

float AcosClamped(float f) {
    // Rounding can push a unit vector's component just past 1, where acos gives no number.
    return std::acos(std::clamp(f, -1.0f, 1.0f)) / kSwayRadians;
}

}  // namespace

FirstPersonEye PlaceFirstPersonEye(const CVector3& vAimStart, const CVector3& vAimEnd, float fLean, float dt,
                                   FirstPersonSway& sway) {
    const CVector3 v = vAimStart.Subtract(vAimEnd).Normalize();
    const float fPitch = CharAngles::WrapAngle360(90.0f - AcosClamped(v.y));
    const float fFlat = std::sqrt(v.x * v.x + v.z * v.z);
    float fHeading = sway.fLastHeading;
    // Looking straight up or down leaves no heading to measure, so the last one is kept and the
    // view does not spin.
    if (fFlat >= 1e-6f) {
        const float s = v.x < 0.0f ? -1.0f : 1.0f;
        fHeading = CharAngles::WrapAngle360(-(s * AcosClamped(v.z / fFlat)) - 180.0f);
    }
    StepSwayOffset(SwayChange(fHeading, sway.fLastHeading), dt, sway.fHeadingOffset);
    StepSwayOffset(SwayChange(fPitch, sway.fLastPitch), dt, sway.fPitchOffset);
    sway.fLastPitch = fPitch;
    sway.fLastHeading = fHeading;

    // Rebuilds the direction from the angles. Without offsets it equals v, which puts the eye
    // exactly on vAimEnd; with them the eye swings around the target, about 1 unit at 4 degrees.
    const float a = (fPitch + sway.fPitchOffset - 90.0f) * kSwayRadians;
    const float b = -(fHeading + sway.fHeadingOffset) * kSwayRadians;
    const CVector3 f(std::sin(b) * std::sin(a), std::cos(a), std::sin(a) * std::cos(b));
    FirstPersonEye out;
    out.target = vAimEnd.Add(v.Scale(kSwayAimDistance));
    out.eye = out.target.Subtract(f.Scale(kSwayAimDistance));
    // Lowered, and aside along w = v x up (the world up serves every stance).
    const CVector3 shift = CVector3(-v.z, 0.0f, v.x).Scale(0.4f).Add(CVector3(0.0f, -0.4f, 0.0f));
    out.target = out.target.Add(shift);
    out.eye = out.eye.Add(shift);
    const CVector3 e = out.target.Subtract(out.eye).Normalize();
    const CVector3 n(-e.z, 0.0f, e.x);
    const float c = std::cos(fLean * kSwayRadians);
    float fLeanShift = 0.0f;
    // A lean of 30 degrees shifts by about -1.07 along n, and -30 by about 1.07.
    if (fLean > 0.0f) fLeanShift = 8.0f * (c - 1.0f);
    if (fLean < 0.0f) fLeanShift = 8.0f * (1.0f - c);
    out.target = out.target.Add(n.Scale(fLeanShift));
    out.eye = out.eye.Add(n.Scale(fLeanShift));
    return out;
}

CMatrix4 FirstPersonWorldMatrix(const FirstPersonEye& eye) {
    CMatrix4 view = CMatrix4::Identity();
    view.SetLookAt(eye.eye, eye.target, CVector3(0.0f, 1.0f, 0.0f));
    CMatrix4 scale = CMatrix4::Identity();
    // The scale comes before the inverted view, so the model shrinks around the eye and its
    // distance from the eye shrinks with it.
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = 0.15f;
    return scale.Multiply(view.Inverse());
}
