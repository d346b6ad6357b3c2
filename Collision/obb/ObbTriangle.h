#pragma once
// One collision triangle of a CObbTreeModel, filled by CObbTreeModel::AddTri.
#include "engine/math/Plane.h"

struct ObbTriangle {
    int m_nId = 0;  // the caller's id; meshes pass node index x 20000 + face index
    double m_P1[3] = {}, m_P2[3] = {}, m_P3[3] = {};  // model space, in the order given
    // n = (p3 - p2) x (p1 - p2), unit length unless shorter than 1e-6 (a degenerate triangle keeps
    // the short vector), d = -(n . p1). A strict sign change of the distance marks a crossing.
    CPlane m_Plane;
    // Perpendicular to the triangle through the edges p2-p3, p3-p1 and p1-p2, in this order; the
    // triangle lies on their non-negative sides, so a crossing point inside all three is a hit.
    CPlane m_EdgePlanes[3];
};
