#pragma once
// Small double-precision helpers on 3 x 3 matrices (row-major, double[3][3]) and 3-vectors used by
// the box-tree build and the segment query. Every output may alias an input.

void MxM(double out[3][3], const double a[3][3], const double b[3][3]);   // out = a x b
void MTxM(double out[3][3], const double a[3][3], const double b[3][3]);  // out = transpose(a) x b
void MxVpV(double out[3], const double a[3][3], const double v[3], const double t[3]);  // a x v + t
void VmV(double out[3], const double a[3], const double b[3]);                          // out = a - b

// The identity rotation every build shares. A constant rather than state set up on first use, so the
// loading thread (building) and the main thread (querying) never share a mutable flag.
inline constexpr double kObbIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
