/*
 * Turns a view and a projection matrix into inward-facing planes and tests points, spheres and
 * boxes against them. Build must run first, since the tests read only the planes it stored.
 * Rejection needs one plane to rule the object out alone, so a large box near a frustum corner can
 * pass while lying outside.
 */
#include "engine/math/Frustum.h"

namespace {

// With row vectors, (x, y, z, 1) dotted with column k is clip coordinate k, so a column works
// directly as a plane.
CPlane Column(const CMatrix4& M, int k) {
    return {M.m[0][k], M.m[1][k], M.m[2][k], M.m[3][k]};
}

CPlane Sum(const CPlane& p, const CPlane& q) {
    return {p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d};
}

CPlane Difference(const CPlane& p, const CPlane& q) {
    return {p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d};
}

}  // namespace

void CFrustum::Build(const CMatrix4& mView, const CMatrix4& mProjection) {
    view = mView;
    projection = mProjection;
    CMatrix4 M;
    CMatrix4::Multiply(M, view, projection);
    const CPlane c0 = Column(M, 0), c1 = Column(M, 1), c2 = Column(M, 2), c3 = Column(M, 3);
    planes[kNear] = Sum(c3, c2);
    planes[kFar] = Difference(c3, c2);
    planes[kLeft] = Sum(c3, c0);
    planes[kRight] = Difference(c3, c0);
    planes[kBottom] = Sum(c3, c1);
    planes[kTop] = Difference(c3, c1);
    for (CPlane& plane : planes) plane.Normalize();
}

bool CFrustum::ContainsPoint(const CVector3& p) const {
    for (const CPlane& plane : planes)
        if (plane.DistanceToPoint(p) < -0.1f) return false;
    return true;
}

bool CFrustum::ContainsSphere(const CSphere& sphere) const {
    return ContainsSphere(sphere.center, sphere.radius);
}

bool CFrustum::ContainsSphere(const CVector3& vCenter, float fRadius) const {
    for (const CPlane& plane : planes)
        if (!(plane.DistanceToPoint(vCenter) > -fRadius)) return false;
    return true;
}

bool CFrustum::ContainsBox(const CBoundBox& box) const {
    for (const CPlane& plane : planes) {
        // A zero component takes the max side: normal (1, 0, -1) picks (max.x, max.y, min.z).
        const CVector3 vFar(plane.a >= 0.0f ? box.max.x : box.min.x, plane.b >= 0.0f ? box.max.y : box.min.y,
                            plane.c >= 0.0f ? box.max.z : box.min.z);
        if (!(plane.DistanceToPoint(vFar) > 0.0f)) return false;
    }
    return true;
}
