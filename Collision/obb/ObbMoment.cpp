/*
 * Turns triangles into the area, centroid and second-order sums from which the tree build takes
 * means and covariances. GiveZeroAreasStandIn must run after ComputeMoment has filled the whole
 * set, and it changes areas only, not sums.
 */
#include "Collision/obb/ObbMoment.h"

#include <cmath>

void ComputeMoment(ObbMoment& m, const double p1[3], const double p2[3], const double p3[3]) {
    const double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double v[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    m.m_dArea = 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    for (int i = 0; i < 3; ++i) m.m_Centroid[i] = (p1[i] + p2[i] + p3[i]) / 3.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double corners = p1[i] * p1[j] + p2[i] * p2[j] + p3[i] * p3[j];
            // Corners (0,0,0), (2,0,0), (0,2,0) have area 2 and centroid x 2/3, so the xx sum is 2
            // x (4 + 4) / 12 = 4/3.
            if (m.m_dArea == 0.0)
                m.m_Sums[i][j] = corners;
            else
                m.m_Sums[i][j] = m.m_dArea * (9.0 * m.m_Centroid[i] * m.m_Centroid[j] + corners) / 12.0;
        }
    }
}

void GiveZeroAreasStandIn(ObbMoment* pMoments, int nCount) {
    double dMin = 0.0;
    bool bAnyZero = false;
    for (int i = 0; i < nCount; ++i) {
        const double dArea = pMoments[i].m_dArea;
        if (dArea == 0.0)
            bAnyZero = true;
        else if (dArea > 0.0 && (dMin == 0.0 || dArea < dMin))
            dMin = dArea;
    }
    if (!bAnyZero) return;
    // Areas 0, 4 and 2 become 2, 4 and 2.
    const double dStandIn = dMin > 0.0 ? dMin : 1.0;
    for (int i = 0; i < nCount; ++i)
        if (pMoments[i].m_dArea == 0.0) pMoments[i].m_dArea = dStandIn;
}
