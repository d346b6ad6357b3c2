/*
 * Does the matrix arithmetic for row vectors: the setters write rotations, projections and views,
 * Multiply chains them left to right, and Transform or TransformNormal applies the result. A new
 * matrix is the identity, which matters because SetRotationAxis and SetRotationQuaternion write
 * only the 3 x 3 block, and SetPerspectiveFov and SetLookAt can return without writing. Inverse
 * handles a general matrix through Minor3; InverseAffine does less work but assumes column 3 is
 * (0, 0, 0, 1).
 */
#include "engine/math/Matrix4.h"

#include <cmath>

namespace {

// Determinant of the 3 x 3 matrix left when row r and column c of m are removed.
float Minor3(const float (&m)[4][4], int r, int c) {
    float s[3][3];
    for (int i = 0, si = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0, sj = 0; j < 4; ++j) {
            if (j == c) continue;
            // sj advances only for kept columns and si only for kept rows, so the nine remaining
            // elements pack into s in their old order.
            s[si][sj++] = m[i][j];
        }
        ++si;
    }
    return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
           s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
           s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}

}  // namespace

CMatrix4::CMatrix4() {
    SetIdentity();
}

CMatrix4 CMatrix4::Identity() {
    return CMatrix4();
}

int CMatrix4::SetIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
    return 0;
}

CMatrix4 CMatrix4::Assign(const CMatrix4& M) {
    *this = M;
    return *this;
}

CMatrix4 CMatrix4::Multiply(const CMatrix4& N) const {
    CMatrix4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] =
                m[i][0] * N.m[0][j] + m[i][1] * N.m[1][j] + m[i][2] * N.m[2][j] + m[i][3] * N.m[3][j];
    return out;
}

CMatrix4& CMatrix4::Multiply(CMatrix4& out, const CMatrix4& a, const CMatrix4& b) {
    out = a.Multiply(b);  // through a temporary, so out may alias a or b
    return out;
}

// All three rotation setters share one sense of turn: with row vectors, 90 degrees about z takes
// (1, 0, 0) to row 0, which is (0, -1, 0).
void CMatrix4::SetRotationEuler(const CVector3& vRadians) {
    const float cx = FloatCos(vRadians.x), sx = FloatSin(vRadians.x);
    const float cy = FloatCos(vRadians.y), sy = FloatSin(vRadians.y);
    const float cz = FloatCos(vRadians.z), sz = FloatSin(vRadians.z);
    SetIdentity();
    m[0][0] = cy * cz;
    m[0][1] = -cy * sz;
    m[0][2] = sy;
    m[1][0] = sx * sy * cz + cx * sz;
    m[1][1] = cx * cz - sx * sy * sz;
    m[1][2] = -sx * cy;
    m[2][0] = sx * sz - cx * sy * cz;
    m[2][1] = cx * sy * sz + sx * cz;
    m[2][2] = cx * cy;
}

void CMatrix4::SetRotationAxis(const CVector3& vAxis, float fRadians) {
    CVector3 v = vAxis;
    const float fLength = FloatSqrt(vAxis.LengthSq());
    // A zero axis skips the division; v then stays zero and the block becomes the cosine times the
    // identity.
    if (fLength >= 1e-6f) v = CVector3(vAxis.x / fLength, vAxis.y / fLength, vAxis.z / fLength);
    const float c = FloatCos(fRadians), s = FloatSin(fRadians), t = 1.0f - c;
    m[0][0] = c + t * v.x * v.x;
    m[0][1] = t * v.x * v.y - s * v.z;
    m[0][2] = t * v.x * v.z + s * v.y;
    m[1][0] = t * v.x * v.y + s * v.z;
    m[1][1] = c + t * v.y * v.y;
    m[1][2] = t * v.y * v.z - s * v.x;
    m[2][0] = t * v.x * v.z - s * v.y;
    m[2][1] = t * v.y * v.z + s * v.x;
    m[2][2] = c + t * v.z * v.z;
}

// The terms assume a unit q. A Lerp between two different unit quaternions is shorter than 1 on
// the way, and the block is then no pure rotation.
void CMatrix4::SetRotationQuaternion(const CQuaternion& q) {
    m[0][0] = 1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z;
    m[0][1] = 2.0f * q.x * q.y - 2.0f * q.z * q.w;
    m[0][2] = 2.0f * q.x * q.z + 2.0f * q.y * q.w;
    m[1][0] = 2.0f * q.x * q.y + 2.0f * q.z * q.w;
    m[1][1] = 1.0f - 2.0f * q.x * q.x - 2.0f * q.z * q.z;
    m[1][2] = 2.0f * q.y * q.z - 2.0f * q.x * q.w;
    m[2][0] = 2.0f * q.x * q.z - 2.0f * q.y * q.w;
    m[2][1] = 2.0f * q.y * q.z + 2.0f * q.x * q.w;
    m[2][2] = 1.0f - 2.0f * q.x * q.x - 2.0f * q.y * q.y;
}

void CMatrix4::Transpose() {
    // c starts above the diagonal so that each pair is swapped once; a full loop would swap every
    // pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const float f = m[r][c];
            m[r][c] = m[c][r];
            m[c][r] = f;
        }
}

CMatrix4 CMatrix4::Inverse() const {
    // Adjugate: adj[i][j] is the cofactor of element (j, i).
    CMatrix4 adj;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float fMinor = Minor3(m, j, i);
            adj.m[i][j] = ((i + j) % 2 == 0) ? fMinor : -fMinor;
        }
    // Expansion along row 0: det = sum of m[0][k] * cofactor(0, k) = m[0][k] * adj[k][0].
    float fDet = 0.0f;
    for (int k = 0; k < 4; ++k) fDet += m[0][k] * adj.m[k][0];
    // Only an exact 0 is replaced; a nearly singular matrix is still divided by its tiny
    // determinant. For diag(2, 2, 2, 1), adj[0][0] is 4 and the determinant 8, giving 0.5.
    if (fDet == 0.0f) fDet = 1.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) adj.m[i][j] /= fDet;
    return adj;
}

CMatrix4 CMatrix4::InverseAffine() const {
    // Cofactors of the 3 x 3 block; inv3[i][j] = cofactor(j, i) / det.
    float inv[3][3];
    // The cofactor signs are folded into the order of the products, and the indices are already
    // transposed.
    inv[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    inv[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    inv[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    inv[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    inv[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    inv[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    inv[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    inv[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    inv[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const float fDet = m[0][0] * inv[0][0] + m[0][1] * inv[1][0] + m[0][2] * inv[2][0];

    CMatrix4 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = inv[i][j] / fDet;
        out.m[i][3] = 0.0f;
    }
    // From p' = p * A + t follows p = p' * inv(A) - t * inv(A), so this row needs the finished 3 x
    // 3 block of out. With scale 2 and translation (4, 0, 0), m[3][0] becomes -(4 * 0.5) = -2.
    for (int j = 0; j < 3; ++j)
        out.m[3][j] = -(m[3][0] * out.m[0][j] + m[3][1] * out.m[1][j] + m[3][2] * out.m[2][j]);
    out.m[3][3] = 1.0f;
    return out;
}

CVector3 CMatrix4::TransformNormal(const CVector3& v) const {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

CVector4 CMatrix4::Transform(const CVector3& v) const {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2],
            v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3]};
}

void CMatrix4::SetPerspectiveFov(float fFov, float fAspect, float fNear, float fFar) {
    const float fSin = FloatSin(fFov * 0.5f);
    // Tested before anything is written, because fCot divides by fSin and fQ by the depth range.
    if (std::fabs(fFar - fNear) < 0.01f || std::fabs(fSin) < 0.001f) return;
    const float fCot = FloatCos(fFov * 0.5f) / fSin;
    // Depth fNear maps to 0, but fFar maps to fFar / (fFar + 1) after the divide, because w is z +
    // 1. With near 1 and far 101, fQ is 1.01, and z = 101 gives 101 / 102.
    const float fQ = fFar / (fFar - fNear);
    for (auto& row : m) CVector4::Clear(row);
    m[0][0] = fCot * fAspect;
    m[1][1] = fCot;
    m[2][2] = fQ;
    m[2][3] = 1.0f;
    m[3][2] = -fNear * fFar / (fFar - fNear);
    m[3][3] = 1.0f;  // not 0: screen projection and picking expect w = z + 1
}

void CMatrix4::SetLookAt(const CVector3& vEye, const CVector3& vAt, const CVector3& vUp) {
    // Exact square roots here: the view basis must be orthonormal to float precision.
    CVector3 z = vAt.Subtract(vEye);
    float fLength = std::sqrt(z.LengthSq());
    if (fLength < 1e-6f) return;
    z = CVector3(z.x / fLength, z.y / fLength, z.z / fLength);

    // Removing the part of vUp along z leaves a y axis perpendicular to the view direction; almost
    // nothing is left when the two are parallel.
    CVector3 y = vUp.Subtract(z.Scale(z.Dot(vUp)));
    fLength = std::sqrt(y.LengthSq());
    if (fLength < 1e-6f) {
        // z.y is the dot product of z with the world y axis. Looking straight up or down makes
        // this vanish too, hence the second fallback.
        y = CVector3(0.0f, 1.0f, 0.0f).Subtract(z.Scale(z.y));
        fLength = std::sqrt(y.LengthSq());
        if (fLength < 1e-6f) {
            y = CVector3(0.0f, 0.0f, 1.0f).Subtract(z.Scale(z.z));
            fLength = std::sqrt(y.LengthSq());
            if (fLength < 1e-6f) return;
        }
    }
    y = CVector3(y.x / fLength, y.y / fLength, y.z / fLength);
    // y and z are perpendicular unit vectors, so their cross product already has length 1.
    const CVector3 x = y.Cross(z);

    SetIdentity();
    m[0][0] = x.x;
    m[1][0] = x.y;
    m[2][0] = x.z;
    m[0][1] = y.x;
    m[1][1] = y.y;
    m[2][1] = y.z;
    m[0][2] = z.x;
    m[1][2] = z.y;
    m[2][2] = z.z;
    // The axes fill the columns, so row 3 must move the eye to the origin. An eye at (0, 0, -5)
    // looking at the origin gets m[3][2] = 5, the origin's depth in view space.
    m[3][0] = -vEye.Dot(x);
    m[3][1] = -vEye.Dot(y);
    m[3][2] = -vEye.Dot(z);
}

// Each pair of bounds must differ, as nothing guards the divisions. Bounds may run backwards:
// bottom 600 and top 0 give m[1][1] = -1/300 and m[3][1] = 1, so y = 0 lands at 1 and y = 600 at
// -1.
void CMatrix4::SetOrthoOffCenter(float fLeft, float fBottom, float fRight, float fTop, float fNear,
                                 float fFar) {
    for (auto& row : m) CVector4::Clear(row);
    m[0][0] = 2.0f / (fRight - fLeft);
    m[1][1] = 2.0f / (fTop - fBottom);
    m[2][2] = 1.0f / (fFar - fNear);
    m[3][0] = (fLeft + fRight) / (fLeft - fRight);
    m[3][1] = (fTop + fBottom) / (fBottom - fTop);
    m[3][2] = fNear / (fNear - fFar);  // so that depth zn maps to 0, as zf maps to 1
    m[3][3] = 1.0f;
}
