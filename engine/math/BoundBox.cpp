#include "engine/math/BoundBox.h"

#include <algorithm>
#include <cmath>

float CBoundBox::GetDiagonalLength() const {
    return FloatSqrt(max.Subtract(min).LengthSq());
}

CVector3 CBoundBox::GetBottomCenter() const {
    return {(min.x + max.x) * 0.5f, min.y, (min.z + max.z) * 0.5f};
}

CVector3* CBoundBox::GetCenter(CVector3* pOut) const {
    *pOut = CVector3((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    return pOut;
}

bool CBoundBox::ContainsPoint(float x, float y, float z) const {
    return x >= min.x && x <= max.x && y >= min.y && y <= max.y && z >= min.z && z <= max.z;
}

bool CBoundBox::Intersects(const CBoundBox& box) const {
    if (min.x > box.max.x || min.y > box.max.y || min.z > box.max.z) return false;
    if (max.x < box.min.x || max.y < box.min.y || max.z < box.min.z) return false;
    return true;
}

bool CBoundBox::IntersectsSphere(const CSphere& sphere) const {
    const float p[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    float fDistSq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < lo[i])
            fDistSq += (p[i] - lo[i]) * (p[i] - lo[i]);
        else if (p[i] > hi[i])
            fDistSq += (p[i] - hi[i]) * (p[i] - hi[i]);
    }
    return fDistSq <= sphere.radius * sphere.radius;
}

bool CBoundBox::IntersectsSegment(float x0, float y0, float z0, float x1, float y1, float z1) const {
    if (ContainsPoint(x0, y0, z0) || ContainsPoint(x1, y1, z1)) return true;
    // Both ends beyond one face: no meeting, whatever the distance test below would say. These
    // comparisons come first because they are cheap; the answer is the same in either order.
    if (x0 > max.x && x1 > max.x) return false;
    if (y0 > max.y && y1 > max.y) return false;
    if (z0 > max.z && z1 > max.z) return false;
    if (x0 < min.x && x1 < min.x) return false;
    if (y0 < min.y && y1 < min.y) return false;
    if (z0 < min.z && z1 < min.z) return false;

    const CVector3 p0(x0, y0, z0);
    const CVector3 vDir = CVector3(x1, y1, z1).Subtract(p0);
    const CVector3 vCenter = min.Add(max).Scale(0.5f);
    const CVector3 s = vCenter.Subtract(p0).Scale(3.0f);
    const float fDirLength = FloatSqrt(vDir.LengthSq());
    const float fSLength = FloatSqrt(s.LengthSq());
    // e is three times the distance from the centre to the line through p0 and p1.
    float e = fSLength;
    if (fDirLength != 0.0f && fSLength != 0.0f) {
        // Rounding can push the cosine just past +-1; the clamp keeps acos out of NaN and gives
        // the value the exact cosine would.
        const float fCos = std::clamp(s.Dot(vDir) / (fSLength * fDirLength), -1.0f, 1.0f);
        e = fSLength * FloatSin(std::acos(fCos));
    }
    return !(e > GetDiagonalLength());
}
