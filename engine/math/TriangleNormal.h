#pragma once
// Face normals of a triangle. Both write the cross product divided by its length when that length
// is at least 1e-6, and the unnormalised (near-zero) cross product otherwise, so a degenerate
// triangle yields a zero normal rather than NaNs. Both return out.
#include "engine/math/Vector3.h"

// (p0 - p1) x (p2 - p1).
CVector3& ComputeTriangleNormal(CVector3& out, const CVector3& p0, const CVector3& p1, const CVector3& p2);
// (p1 - p0) x (p2 - p0): the opposite direction of ComputeTriangleNormal for the same points.
CVector3& ComputeTriangleNormalReversed(CVector3& out, const CVector3& p0, const CVector3& p1,
                                        const CVector3& p2);
