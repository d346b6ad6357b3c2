#pragma once
// An axis-aligned box from its minimum and maximum corners (min <= max on each axis by
// convention, not checked). All tests include the boundary: touching counts as inside.
#include "engine/math/Sphere.h"
#include "engine/math/Vector3.h"

class CBoundBox {
public:
    CVector3 min;
    CVector3 max;

    constexpr CBoundBox() = default;
    constexpr CBoundBox(const CVector3& vMin, const CVector3& vMax) : min(vMin), max(vMax) {}

    // |max - min|.
    float GetDiagonalLength() const;
    // The centre of the bottom face: ((min.x + max.x) / 2, min.y, (min.z + max.z) / 2).
    CVector3 GetBottomCenter() const;
    // *pOut = (min + max) / 2 on all three axes; returns pOut.
    CVector3* GetCenter(CVector3* pOut) const;
    // min <= p <= max on all three axes, both bounds inclusive.
    bool ContainsPoint(float x, float y, float z) const;
    // Overlap on all three axes; boxes sharing a face intersect.
    bool Intersects(const CBoundBox& box) const;
    // The squared distance from the centre to the box is at most radius^2.
    bool IntersectsSphere(const CSphere& sphere) const;
    // A cheap test for the segment p0..p1. True when an end point is inside; otherwise false when
    // the line runs farther from the box centre than a third of the diagonal, or both ends lie
    // beyond the same face; true otherwise. So it is true for every segment through the middle of
    // the box and for some near misses, and false for some segments that only cut a corner:
    // callers use it as a quick filter, not as an exact hit test.
    bool IntersectsSegment(float x0, float y0, float z0, float x1, float y1, float z1) const;
};
