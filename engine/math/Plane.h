#pragma once
// A plane a*x + b*y + c*z + d = 0 with normal (a, b, c); the signed distance of a point is
// positive on the side the normal points to (a true distance only once normalised).
#include "engine/math/Vector3.h"

class CPlane {
public:
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

    constexpr CPlane() = default;
    constexpr CPlane(float fA, float fB, float fC, float fD) : a(fA), b(fB), c(fC), d(fD) {}

    float DistanceToPoint(const CVector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    // Divides a, b, c and d by the normal's length. No guard: a zero normal gives NaNs, so only
    // planes known to have a normal (frustum planes, triangle planes) are normalised.
    void Normalize();
    // The plane through the triangle: the normal from ComputeTriangleNormalReversed when
    // nReversed is non-zero, else from ComputeTriangleNormal; d = -(p0 . normal).
    void FromTriangle(const CVector3& p0, const CVector3& p1, const CVector3& p2, int nReversed);
};
