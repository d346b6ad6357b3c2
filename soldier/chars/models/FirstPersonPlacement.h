#pragma once
// Where the first-person arms are drawn: at the rear point of the aim ray, swinging around the
// aim target while the view turns (the sway), moved down, aside and by the lean.
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

// The sway state: the last vertical angle and heading (degrees) and a sway offset for each. One
// first-person view exists at a time, so one record serves every soldier; it persists across
// soldiers and frames.
struct FirstPersonSway {
    float fLastPitch = 0.0f;
    float fLastHeading = 0.0f;
    float fPitchOffset = 0.0f;
    float fHeadingOffset = 0.0f;
};

// The record the client's first-person view uses (main thread).
extern FirstPersonSway g_FirstPersonSway;

struct FirstPersonEye {
    CVector3 eye;     // B
    CVector3 target;  // A
};

// One frame of the placement: updates the sway by dt and returns eye and target. The aim
// direction is normalised first; a vertical aim keeps the last heading.
[[nodiscard]] FirstPersonEye PlaceFirstPersonEye(const CVector3& vAimStart, const CVector3& vAimEnd,
                                                 float fLean, float dt, FirstPersonSway& sway);
// The model's world matrix for an eye and target: scale 0.15 times the inverse look-at matrix.
[[nodiscard]] CMatrix4 FirstPersonWorldMatrix(const FirstPersonEye& eye);
