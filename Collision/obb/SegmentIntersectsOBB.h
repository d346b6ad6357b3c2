#pragma once
// A segment clipped against one oriented box (the character hit test's bone boxes).
#include "engine/math/Vector3.h"

// The segment is start + t x direction for t in 0..1; the box has its centre, three unit axes (one
// per row of axes) and half extents. False (count 0) when they do not meet. True otherwise, with
// count the crossing points inside the segment, the entry point first: 2 when it passes through,
// 1 (the entry or the exit) when one end is inside, 0 when the segment lies wholly inside the box,
// so a shot fired from inside a box still registers.
[[nodiscard]] bool SegmentIntersectsOBB(const CVector3& start, const CVector3& direction,
                                        const CVector3& centre, const float axes[3][3], CVector3 extents,
                                        int& count, CVector3 points[2]);
