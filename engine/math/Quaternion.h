#pragma once
// A rotation as x, y, z (vector part) and w (scalar part). Default construction is the identity.
// Nothing here normalises: callers that need a unit quaternion build it from an axis or angles.
#include "engine/math/Vector3.h"

class CQuaternion {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr CQuaternion() = default;
    constexpr CQuaternion(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}

    // this (x) q, the Hamilton product with this on the left.
    CQuaternion Multiply(const CQuaternion& q) const;
    // this = this (x) q.
    void MultiplyInPlace(const CQuaternion& q);
    // Angles in radians; the rotation qz (x) qy (x) qx, which turns about x first. Note that
    // CMatrix4::SetRotationEuler composes the axes in a different order.
    void SetRotationEuler(const CVector3& vRadians);
    // The axis is normalised when it is at least 1e-6 long, else used as it is.
    void SetRotationAxis(const CVector3& vAxis, float fRadians);
    // From this (t = 0) to q (t = 1) along the shorter arc; not normalised. Nearly equal
    // rotations fall back to the straight blend, where the arc formula would divide by ~0.
    CQuaternion Slerp(const CQuaternion& q, float t) const;
    // Slerp from a towards b by t, for callers that blend two values they hold.
    static CQuaternion SlerpValues(float t, const CQuaternion& a, const CQuaternion& b) {
        return a.Slerp(b, t);
    }
    // this + t * (q - this), per component; not normalised.
    CQuaternion Lerp(const CQuaternion& q, float t) const;
};
