#pragma once
// A convex polygon on a brush plane, made from a huge square on the plane and clipped down.
#include <vector>

#include "Collision/brush/BrushPlane.h"
#include "engine/math/Vector3.h"

class CWinding {
public:
    // Most points a clip is expected to produce. A clip that needs more still keeps them all and
    // shows the "BSP error" warning.
    static constexpr int kMaxPoints = 128;

    std::vector<CVector3> m_Points;

    [[nodiscard]] int GetCount() const { return static_cast<int>(m_Points.size()); }
    // The square of half-size 9000 on the plane around normal x distance: points org - right + up,
    // org + right + up, org + right - up, org - right - up. Up is (0, 0, 1) made perpendicular to
    // the normal, or (1, 0, 0) when z is the normal's major axis.
    void BaseWindingForPlane(const CBrushPlane& plane);
};

// Keeps the part of winding on the plane's positive side (normal . p - distance > 0), comparing
// exactly, without tolerance. All front (or front and on): unchanged. No front point: unchanged
// when bKeepOn and every point is on the plane, else emptied. Otherwise the points are walked in
// order, front and on points kept, with the crossing point inserted between a front and a back
// point. When the result has more than kMaxPoints points it is kept whole and a warning box
// ("ClipWinding: points exceeded estimate", "BSP error") shows, but only while *pbWarned is false
// (then set), so one brush shows it at most once; with a null pbWarned it shows every time.
// Returns false when the limit was exceeded.
bool ClipWinding(CWinding& winding, const CBrushPlane& plane, bool bKeepOn, bool* pbWarned = nullptr);
