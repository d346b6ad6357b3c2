#pragma once
// Exact segment tests against a CObbTreeModel. Queries only read the model.
#include "Collision/obb/ObbTreeModel.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

// The first triangle of model, placed by world, that the segment start..end crosses. False at
// once, with nTriangleId untouched, when the model is not processed (never ended, or ended
// without triangles). Otherwise nTriangleId is set to -1, and the result is true with hit (world
// space) and the triangle's id when a triangle is crossed: the nearest along the segment; of
// equally near triangles the first one found. A segment that only touches a triangle's plane at
// either end does not cross it. Walks the tree with an explicit stack.
[[nodiscard]] bool SegmentQuery(const CMatrix4& world, const CObbTreeModel& model, const CVector3& start,
                                const CVector3& end, CVector3& hit, int& nTriangleId);

// The leaf test of SegmentQuery, in model space: true with point when start and end lie strictly
// on opposite sides of the triangle's plane and the crossing point lies on the non-negative side of
// all three edge planes (an edge itself counts). Exposed for brute-force comparisons.
[[nodiscard]] bool SegmentCrossesTriangle(const ObbTriangle& tri, const CVector3& start, const CVector3& end,
                                          CVector3& point);

// The box test of SegmentQuery: whether the segment start + t x direction (t in 0..1) meets the box
// with axes the columns of R, centre T and half extents e (separating axes; touching counts). Done
// in single precision, with a slack of 1e-5 relative to the magnitudes compared, so rounding never
// rejects a box the segment touches; a miss by less than that slack may still count as meeting.
[[nodiscard]] bool SegmentMeetsBox(const double R[3][3], const double T[3], const double e[3],
                                   const CVector3& start, const CVector3& direction);
