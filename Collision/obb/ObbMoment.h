#pragma once
// Area-weighted first and second moments of one triangle, kept only while a tree is built.
struct ObbMoment {
    double m_dArea = 0;
    double m_Centroid[3] = {};
    double m_Sums[3][3] = {};  // second-order sums
};

// Fills m from the corners: area |(p2 - p1) x (p3 - p1)| / 2, centroid (p1 + p2 + p3) / 3 and the
// sums A (9 m_i m_j + p1_i p1_j + p2_i p2_j + p3_i p3_j) / 12. A zero-area triangle gets the plain
// corner sums p1_i p1_j + p2_i p2_j + p3_i p3_j; the build then gives it a stand-in area.
void ComputeMoment(ObbMoment& m, const double p1[3], const double p2[3], const double p3[3]);

// Gives every zero-area moment the smallest non-zero area of the set, or 1.0 when every area is
// zero, so each triangle still weighs in the means and covariances of the split.
void GiveZeroAreasStandIn(ObbMoment* pMoments, int nCount);
