/*
 * Moves the segment into the box's own frame and clips its range 0..1 against the six faces in
 * turn. What remains of the range lies inside the box, and an end of the range that moved is a
 * crossing point.
 */
#include "Collision/obb/SegmentIntersectsOBB.h"

namespace {

// One slab side: narrows [t0, t1]; false when the segment lies wholly outside it.
bool Clip(float fDenominator, float fNumerator, float& t0, float& t1) {
    // A positive denominator means the segment enters through this side, so only t0 can rise. With
    // half extent 1, start -3 and direction 8 on one axis, the near side gives t0 = 2 / 8 = 0.25
    // and the far side t1 = -4 / -8 = 0.5.
    if (fDenominator > 0.0f) {
        if (fNumerator > fDenominator * t1) return false;
        if (fNumerator > fDenominator * t0) t0 = fNumerator / fDenominator;
        return true;
    }
    if (fDenominator < 0.0f) {
        if (fNumerator > fDenominator * t0) return false;
        if (fNumerator > fDenominator * t1) t1 = fNumerator / fDenominator;
        return true;
    }
    // Parallel to the side: the start alone decides, and a start on the face itself counts as
    // inside.
    return !(fNumerator > 0.0f);
}

}  // namespace

bool SegmentIntersectsOBB(const CVector3& start, const CVector3& direction, const CVector3& centre,
                          const float axes[3][3], CVector3 extents, int& count, CVector3 points[2]) {
    const CVector3 d = start.Subtract(centre);
    const CVector3 a0(axes[0][0], axes[0][1], axes[0][2]);
    const CVector3 a1(axes[1][0], axes[1][1], axes[1][2]);
    const CVector3 a2(axes[2][0], axes[2][1], axes[2][2]);
    const CVector3 origin(d.Dot(a0), d.Dot(a1), d.Dot(a2));
    const CVector3 dir(direction.Dot(a0), direction.Dot(a1), direction.Dot(a2));
    float t0 = 0.0f;
    float t1 = 1.0f;
    count = 0;
    // A segment that no slab cuts lies inside the box: it meets it with no crossing points.
    if (!Clip(dir.x, -origin.x - extents.x, t0, t1) || !Clip(-dir.x, origin.x - extents.x, t0, t1) ||
        !Clip(dir.y, -origin.y - extents.y, t0, t1) || !Clip(-dir.y, origin.y - extents.y, t0, t1) ||
        !Clip(dir.z, -origin.z - extents.z, t0, t1) || !Clip(-dir.z, origin.z - extents.z, t0, t1))
        return false;
    if (t0 > 0.0f) {
        points[count++] = start.Add(direction.Scale(t0));
    }
    if (t1 < 1.0f) {
        points[count++] = start.Add(direction.Scale(t1));
    }
    return true;
}
