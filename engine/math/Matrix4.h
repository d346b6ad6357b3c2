#pragma once
// A 4 x 4 float matrix, row-major, for row vectors: a point is transformed as p' = p * M, the
// translation sits in row 3 (m[3][0..2]) and m[3][3] is 1 for affine matrices. m[r][c] is row r,
// column c. All angles are radians.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

class CMatrix4 {
public:
    float m[4][4];

    // Constructs the identity.
    CMatrix4();
    CMatrix4(const CMatrix4&) = default;
    CMatrix4& operator=(const CMatrix4&) = default;

    static CMatrix4 Identity();
    // Sets the identity; returns 0.
    int SetIdentity();
    // this = M; returns a copy of the new value.
    CMatrix4 Assign(const CMatrix4& M);

    // this * N: for row vectors, this is applied first.
    CMatrix4 Multiply(const CMatrix4& N) const;
    // out = a * b (a applied first); out may be a or b. Returns out.
    static CMatrix4& Multiply(CMatrix4& out, const CMatrix4& a, const CMatrix4& b);

    // Writes the whole matrix: the rotation Rx * Ry * Rz in the column-vector form, stored as is,
    // with row 3 and column 3 of the identity.
    void SetRotationEuler(const CVector3& vRadians);
    // Writes only the upper-left 3 x 3 block: row 3 and column 3 keep what the matrix held, so a
    // caller starts from an identity or keeps a translation on purpose. The axis is normalised
    // when it is at least 1e-6 long, else used as it is.
    void SetRotationAxis(const CVector3& vAxis, float fRadians);
    // Writes only the upper-left 3 x 3 block, as SetRotationAxis; q is not normalised.
    void SetRotationQuaternion(const CQuaternion& q);

    // Transposes in place.
    void Transpose();
    // The general inverse; this is unchanged. A singular matrix (determinant exactly 0) gives its
    // adjugate unscaled instead of a failure, so callers never see infinities.
    CMatrix4 Inverse() const;
    // The inverse of a rotation, scale and translation matrix; this is unchanged. Column 3 of the
    // result is (0, 0, 0, 1). The 3 x 3 block must be invertible (no check).
    CMatrix4 InverseAffine() const;

    // v times the upper 3 x 3 block: a direction, no translation.
    CVector3 TransformNormal(const CVector3& v) const;
    // (x, y, z, 1) * M, all four components; nothing is divided by w.
    CVector4 Transform(const CVector3& v) const;

    // Perspective projection; fov is the vertical field of view and aspect multiplies the
    // horizontal scale (callers pass height / width). m33 is 1, so a view-space depth z maps to
    // w = z + 1; picking and screen projection are written against this same matrix. Leaves the
    // matrix untouched when |zf - zn| < 0.01 or |sin(fov / 2)| < 0.001.
    void SetPerspectiveFov(float fFov, float fAspect, float fNear, float fFar);
    // View matrix looking from eye at at. When up is parallel to the view direction it falls back
    // to the world y axis, then to the z axis. Leaves the matrix untouched when eye == at (closer
    // than 1e-6).
    void SetLookAt(const CVector3& vEye, const CVector3& vAt, const CVector3& vUp);
    // Orthographic projection mapping left..right and bottom..top to -1..1 and zn..zf to 0..1.
    void SetOrthoOffCenter(float fLeft, float fBottom, float fRight, float fTop, float fNear, float fFar);
};
