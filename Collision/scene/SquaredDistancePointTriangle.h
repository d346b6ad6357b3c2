#pragma once
// The squared distance from a point to a triangle, shared by the scene tree's sphere queries and
// the tests that check them by brute force.
#include "engine/math/Vector3.h"

// The squared distance from P to the triangle B, B + E0, B + E1, from the region of the closest
// point (interior, three edges, three corners). A triangle without area (parallel or zero edges)
// is measured to its three edges, so it never gives NaN.
[[nodiscard]] float SquaredDistancePointTriangle(const CVector3& P, const CVector3& B, const CVector3& E0,
                                                 const CVector3& E1);
