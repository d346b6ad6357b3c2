/*
 * Finds the axes of spread of a symmetric 3 x 3 matrix with plane rotations that each zero one
 * off-diagonal element and are accumulated in the vectors. EigenAndSort calls JacobiEigen and uses
 * the eigenvalues just to choose which column goes first. Both hand back the sweep count, from
 * which a caller can judge convergence.
 */
#include "Collision/obb/ObbEigen.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kMaxSweeps = 50;

// With tau = s / (1 + c) this equals g' = c g - s h and h' = c h + s g, written as corrections to
// the old values to limit rounding error.
inline void Rotate(double m[3][3], int i, int j, int k, int l, double s, double tau) {
    const double g = m[i][j];
    const double h = m[k][l];
    m[i][j] = g - s * (h + g * tau);
    m[k][l] = h + s * (g - h * tau);
}

}  // namespace

int JacobiEigen(const double in[3][3], double v[3][3], double d[3]) {
    double a[3][3];
    double b[3];
    double z[3];
    for (int p = 0; p < 3; ++p) {
        for (int q = 0; q < 3; ++q) {
            a[p][q] = in[p][q];
            v[p][q] = p == q ? 1.0 : 0.0;
        }
        // Within a sweep d holds the running eigenvalues, b their values at its start and z the
        // changes summed so far.
        b[p] = d[p] = a[p][p];
        z[p] = 0.0;
    }
    for (int sweep = 1; sweep <= kMaxSweeps; ++sweep) {
        const double sm = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sm == 0.0) return sweep;
        const double tresh = sweep < 4 ? 0.2 * sm / 9.0 : 0.0;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                const double g = 100.0 * std::fabs(a[p][q]);
                if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
                    std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0;
                } else if (std::fabs(a[p][q]) > tresh) {
                    double h = d[q] - d[p];
                    double t;
                    if (std::fabs(h) + g == std::fabs(h)) {
                        // h is so large that theta squared could overflow; t = 1 / (2 theta) is
                        // accurate enough.
                        t = a[p][q] / h;
                    } else {
                        const double theta = 0.5 * h / a[p][q];
                        // The smaller root keeps the rotation within 45 degrees. With both
                        // diagonals 2 and the element 1, theta is 0 and t is 1, giving eigenvalues
                        // 1 and 3.
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0) t = -t;
                    }
                    const double c = 1.0 / std::sqrt(1.0 + t * t);
                    const double s = t * c;
                    const double tau = s / (1.0 + c);
                    h = t * a[p][q];
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    a[p][q] = 0.0;
                    // Three loops, because only the upper triangle is kept up to date.
                    for (int j = 0; j < p; ++j) Rotate(a, j, p, j, q, s, tau);
                    for (int j = p + 1; j < q; ++j) Rotate(a, p, j, j, q, s, tau);
                    for (int j = q + 1; j < 3; ++j) Rotate(a, p, j, q, j, s, tau);
                    for (int j = 0; j < 3; ++j) Rotate(v, j, p, j, q, s, tau);
                }
            }
        }
        for (int p = 0; p < 3; ++p) {
            // Adding the sweep's summed change once to the starting value keeps rounding errors
            // from piling up in d.
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0;
        }
    }
    std::fprintf(stderr, "eigen: too many iterations in Jacobi transform (%d).\n", kMaxSweeps);
    return kMaxSweeps;
}

int EigenAndSort(double rotation[3][3], const double c[3][3]) {
    double values[3];
    const int nSweeps = JacobiEigen(c, rotation, values);
    int nLargest = 0;
    if (values[1] > values[nLargest]) nLargest = 1;
    if (values[2] > values[nLargest]) nLargest = 2;
    if (nLargest != 0) {
        for (int r = 0; r < 3; ++r) {
            const double t = rotation[r][0];
            rotation[r][0] = rotation[r][nLargest];
            rotation[r][nLargest] = t;
        }
    }
    return nSweeps;
}
