#pragma once
// The view volume as six planes with normals pointing inwards, in the order near, far, left,
// right, bottom, top, plus copies of the view and projection matrices it was built from. Every
// test walks the planes in that order and stops at the first that rejects.
#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Plane.h"
#include "engine/math/Sphere.h"
#include "engine/math/Vector3.h"

class CFrustum {
public:
    enum { kNear, kFar, kLeft, kRight, kBottom, kTop, kPlaneCount };

    CPlane planes[kPlaneCount];
    CMatrix4 view;
    CMatrix4 projection;

    // Stores the two matrices and derives the normalised planes from view * projection. The
    // near plane is w + z >= 0 in clip space rather than z >= 0: a slightly generous cut, which
    // culling can afford.
    void Build(const CMatrix4& mView, const CMatrix4& mProjection);
    // Inside when no plane puts the point more than 0.1 units outside: objects right on an edge
    // are not dropped for rounding.
    bool ContainsPoint(const CVector3& p) const;
    // False when the centre lies radius or more outside any plane (touching from outside is out).
    bool ContainsSphere(const CSphere& sphere) const;
    bool ContainsSphere(const CVector3& vCenter, float fRadius) const;
    // False when, for some plane, the box corner farthest along the plane's normal is not in
    // front of it (distance 0 counts as outside).
    bool ContainsBox(const CBoundBox& box) const;
};
