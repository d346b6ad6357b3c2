#pragma once
// Double-precision references for the math tests, composed from textbook definitions rather than
// from the formulas the library uses, so a transposed term or a wrong order shows up.
#include <array>
#include <cmath>

#include "engine/math/Matrix4.h"

namespace mathref {

using Mat3 = std::array<std::array<double, 3>, 3>;
using Mat4 = std::array<std::array<double, 4>, 4>;
using Vec3 = std::array<double, 3>;

struct Quat {
    double w, x, y, z;
};

inline Mat3 Mul(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Right-handed rotations for column vectors (v' = R v).
inline Mat3 RotX(double a) {
    return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
}
inline Mat3 RotY(double a) {
    return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}};
}
inline Mat3 RotZ(double a) {
    return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
}

// Rodrigues: R = cI + s[k]x + (1 - c) k k^T for a unit axis k, column-vector form.
inline Mat3 RotAxis(Vec3 k, double a) {
    const double n = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
    for (double& v : k) v /= n;
    const double c = std::cos(a), s = std::sin(a);
    const Mat3 cross{{{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}}};
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? c : 0.0) + s * cross[i][j] + (1 - c) * k[i] * k[j];
    return r;
}

// Hamilton product in vector form: (w1 w2 - v1.v2, w1 v2 + w2 v1 + v1 x v2).
inline Quat QMul(const Quat& p, const Quat& q) {
    return {p.w * q.w - (p.x * q.x + p.y * q.y + p.z * q.z), p.w * q.x + q.w * p.x + (p.y * q.z - p.z * q.y),
            p.w * q.y + q.w * p.y + (p.z * q.x - p.x * q.z), p.w * q.z + q.w * p.z + (p.x * q.y - p.y * q.x)};
}

inline Quat QAxis(double ax, double ay, double az, double a) {
    return {std::cos(a / 2), ax * std::sin(a / 2), ay * std::sin(a / 2), az * std::sin(a / 2)};
}

// The column-vector rotation matrix of q, column j being q e_j q*.
inline Mat3 QuatToMat(const Quat& q) {
    Mat3 r{};
    const Quat conj{q.w, -q.x, -q.y, -q.z};
    for (int j = 0; j < 3; ++j) {
        const Quat e{0, j == 0 ? 1.0 : 0.0, j == 1 ? 1.0 : 0.0, j == 2 ? 1.0 : 0.0};
        const Quat v = QMul(QMul(q, e), conj);
        r[0][j] = v.x;
        r[1][j] = v.y;
        r[2][j] = v.z;
    }
    return r;
}

inline Mat4 ToDouble(const CMatrix4& m) {
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = m.m[i][j];
    return r;
}

inline Mat4 Mul(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Determinant by Laplace expansion along row 0, any size up to 4.
template <std::size_t N>
double Det(const std::array<std::array<double, N>, N>& a) {
    if constexpr (N == 1) {
        return a[0][0];
    } else {
        double d = 0;
        for (std::size_t c = 0; c < N; ++c) {
            std::array<std::array<double, N - 1>, N - 1> sub{};
            for (std::size_t i = 1; i < N; ++i)
                for (std::size_t j = 0, sj = 0; j < N; ++j)
                    if (j != c) sub[i - 1][sj++] = a[i][j];
            d += ((c % 2 == 0) ? 1.0 : -1.0) * a[0][c] * Det(sub);
        }
        return d;
    }
}

// Adjugate: the transpose of the cofactor matrix.
inline Mat4 Adjugate(const Mat4& a) {
    Mat4 r{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) {
            std::array<std::array<double, 3>, 3> sub{};
            for (std::size_t si = 0, ri = 0; ri < 4; ++ri) {
                if (ri == i) continue;
                for (std::size_t sj = 0, rj = 0; rj < 4; ++rj)
                    if (rj != j) sub[si][sj++] = a[ri][rj];
                ++si;
            }
            r[j][i] = (((i + j) % 2 == 0) ? 1.0 : -1.0) * Det(sub);
        }
    return r;
}

}  // namespace mathref
