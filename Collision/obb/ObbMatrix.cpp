/*
 * Computes each product into a local and copies it out last, because callers pass one array as
 * both input and output, as the tree build does when it rewrites a child's rotation in place.
 */
#include "Collision/obb/ObbMatrix.h"

void MxM(double out[3][3], const double a[3][3], const double b[3][3]) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
}

void MTxM(double out[3][3], const double a[3][3], const double b[3][3]) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[0][i] * b[0][j] + a[1][i] * b[1][j] + a[2][i] * b[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
}

void MxVpV(double out[3], const double a[3][3], const double v[3], const double t[3]) {
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2] + t[i];
    for (int i = 0; i < 3; ++i) out[i] = r[i];
}

void VmV(double out[3], const double a[3], const double b[3]) {
    // Needs no temporary, since element i is read before it is overwritten and not used again.
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
