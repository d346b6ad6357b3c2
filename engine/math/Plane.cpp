/*
 * Derives planes from triangles and scales planes to unit normals.
 */
#include "engine/math/Plane.h"

#include "engine/math/TriangleNormal.h"

void CPlane::Normalize() {
    const float fLength = FloatSqrt(a * a + b * b + c * c);
    a /= fLength;
    b /= fLength;
    c /= fLength;
    // d is scaled too, so the plane stays where it was.
    d /= fLength;
}

void CPlane::FromTriangle(const CVector3& p0, const CVector3& p1, const CVector3& p2, int nReversed) {
    CVector3 vNormal;
    if (nReversed != 0)
        ComputeTriangleNormalReversed(vNormal, p0, p1, p2);
    else
        ComputeTriangleNormal(vNormal, p0, p1, p2);
    a = vNormal.x;
    b = vNormal.y;
    c = vNormal.z;
    // This makes the distance of p0 exactly cancel to 0, up to rounding.
    d = -p0.Dot(vNormal);
}
