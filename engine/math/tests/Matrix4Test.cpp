/*
 * Checks CMatrix4 by comparing its float results with double-precision matrices built in mathref,
 * with exact integer products, or with points sent through Transform. Where it matters which
 * elements an operation writes, the target starts as the Sentinel pattern, so a skipped or an
 * unwanted write shows up. Transform treats a point as a row vector: translation sits in row 3,
 * and in a product the left matrix acts first. The rotation references are column-vector matrices
 * compared element by element, so the same stored block turns a point the opposite way when it
 * goes through Transform. Each test builds its own matrices and shares only constant tables, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/math/Matrix4.h"
#include "engine/math/tests/MathReference.h"

namespace {

// A matrix full of distinct values, to see which elements an operation leaves alone.
CMatrix4 Sentinel() {
    // The values run from 100 to 133, so none equals the 0 or 1 that an identity row or column
    // would hold, and all are exact in float.
    CMatrix4 s;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) s.m[r][c] = 100.0f + 10.0f * r + c;
    return s;
}

// Compares the raw bytes, so no tolerance applies and even 0 and -0 count as different.
bool SameBits(const CMatrix4& a, const CMatrix4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

void Expect3x3Near(const CMatrix4& m, const mathref::Mat3& r, double tol, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], r[i][j], tol) << what << " element " << i << j;
}

// A tolerance of 0 demands equal values, which suits inputs whose products are exact in float.
void Expect4x4Near(const CMatrix4& m, const mathref::Mat4& r, double tol, const std::string& what) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], r[i][j], tol) << what << " element " << i << j;
}

// Takes doubles so that a product formed with mathref::Mul adds practically no rounding of its own
// to the float matrix under test.
void ExpectIdentity(const mathref::Mat4& r, double tol, const std::string& what) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(r[i][j], i == j ? 1.0 : 0.0, tol) << what << " element " << i << j;
}

// Row 3 and column 3 of m as they were in the sentinel.
void ExpectSentinelEdges(const CMatrix4& m, const std::string& what) {
    const CMatrix4 s = Sentinel();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m.m[3][k], s.m[3][k]) << what << " row 3, column " << k;
        EXPECT_EQ(m.m[k][3], s.m[k][3]) << what << " column 3, row " << k;
    }
}

mathref::Mat3 Block3(const CMatrix4& m) {
    mathref::Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m.m[i][j];
    return r;
}

// v is copied row by row, so v[3] becomes the translation row.
CMatrix4 FromRows(const float (&v)[4][4]) {
    CMatrix4 m;
    std::memcpy(m.m, v, sizeof m.m);
    return m;
}

// Single-axis turns come first, so a wrong sign shows up in one factor alone. The mixed ones
// depend on the order of the factors, and the last has y at a quarter turn, where the cosine of y
// is almost 0.
const float kAngles[][3] = {
    {0.4f, 0, 0},        {0, 0.4f, 0},        {0, 0, 0.4f},
    {0.3f, -0.7f, 1.1f}, {2.5f, 0.4f, -3.0f}, {-1.2f, 1.5707964f, 0.2f},
};

}  // namespace

TEST(Matrix4, DefaultAndSetIdentity) {
    const mathref::Mat4 id = mathref::ToDouble(CMatrix4());
    ExpectIdentity(id, 0, "constructor");
    // Starting from the sentinel makes SetIdentity write all sixteen elements; a default matrix
    // would already be the identity.
    CMatrix4 m = Sentinel();
    EXPECT_EQ(m.SetIdentity(), 0);
    ExpectIdentity(mathref::ToDouble(m), 0, "SetIdentity");
    ExpectIdentity(mathref::ToDouble(CMatrix4::Identity()), 0, "Identity");
}

TEST(Matrix4, EulerIsXTimesYTimesZForColumnVectorsStoredAsIs) {
    for (const auto& a : kAngles) {
        CMatrix4 m = Sentinel();
        m.SetRotationEuler(CVector3(a[0], a[1], a[2]));
        // The product X * Y * Z turns a column vector about z first. Transform multiplies from the
        // left, so there the x factor acts first.
        const mathref::Mat3 r =
            mathref::Mul(mathref::Mul(mathref::RotX(a[0]), mathref::RotY(a[1])), mathref::RotZ(a[2]));
        const std::string what =
            "euler " + std::to_string(a[0]) + " " + std::to_string(a[1]) + " " + std::to_string(a[2]);
        Expect3x3Near(m, r, 1e-6, what);
        for (int k = 0; k < 3; ++k) {  // the whole matrix is written
            EXPECT_EQ(m.m[3][k], 0.0f) << what;
            EXPECT_EQ(m.m[k][3], 0.0f) << what;
        }
        EXPECT_EQ(m.m[3][3], 1.0f) << what;
    }
}

TEST(Matrix4, AxisRotationKeepsRowAndColumnThree) {
    struct Case {
        float axis[3];
        float fAngle;
    };
    // Three of the axes are not of unit length. The reference divides by the length, so the
    // library has to normalise as well to match.
    const Case cases[] = {
        {{1, 0, 0}, 0.5f},
        {{0, 3, 0}, -1.0f},
        {{1, 2, 3}, 2.2f},
        {{-0.2f, 0.1f, 5}, 3.0f},
    };
    for (const Case& c : cases) {
        CMatrix4 m = Sentinel();
        m.SetRotationAxis(CVector3(c.axis[0], c.axis[1], c.axis[2]), c.fAngle);
        const std::string what = "axis " + std::to_string(c.axis[0]) + " " + std::to_string(c.axis[1]) + " " +
                                 std::to_string(c.axis[2]);
        Expect3x3Near(m, mathref::RotAxis({c.axis[0], c.axis[1], c.axis[2]}, c.fAngle), 1e-6, what);
        ExpectSentinelEdges(m, what);
    }
    // A translation in row 3 survives: the callers rely on it.
    CMatrix4 t;
    t.m[3][0] = 7;
    t.m[3][1] = -8;
    t.m[3][2] = 9;
    t.SetRotationAxis(CVector3(0, 1, 0), 1.0f);
    // The origin cancels rows 0 to 2, so the result is row 3 itself and can be compared exactly.
    const CVector4 p = t.Transform(CVector3(0, 0, 0));
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, -8.0f);
    EXPECT_EQ(p.z, 9.0f);
    EXPECT_EQ(p.w, 1.0f);
}

TEST(Matrix4, AxisShorterThanOneMillionthIsUsedUnscaled) {
    CMatrix4 m;
    // The length 5e-7 is below the 1e-6 limit under which a vector is not normalised.
    m.SetRotationAxis(CVector3(0, 0, 5e-7f), 0.5f);
    // Only the cosine terms are left on the diagonal, the sine terms scale with the tiny axis.
    EXPECT_FLOAT_EQ(m.m[0][0], std::cos(0.5f));
    EXPECT_FLOAT_EQ(m.m[1][1], std::cos(0.5f));
    // The expected value is about -2.4e-7. A normalised axis would give about -0.479 here.
    EXPECT_NEAR(m.m[0][1], -std::sin(0.5f) * 5e-7f, 1e-12);
}

TEST(Matrix4, QuaternionMatrixRotatesAsTheQuaternionAndKeepsRowThree) {
    // Each row holds the axis in its first three numbers and the angle in the fourth.
    const float axes[][4] = {
        {1, 0, 0, 0.7f}, {0, 1, 0, -2.0f}, {1, -2, 0.5f, 1.3f}, {0.3f, 0.3f, 0.9f, 3.0f}};
    for (const auto& a : axes) {
        CQuaternion q;
        q.SetRotationAxis(CVector3(a[0], a[1], a[2]), a[3]);
        CMatrix4 m = Sentinel();
        m.SetRotationQuaternion(q);
        const std::string what = "quaternion axis " + std::to_string(a[0]) + " " + std::to_string(a[1]) +
                                 " " + std::to_string(a[2]);
        // mathref::Quat lists w first, hence the order of the arguments. The reference computes q
        // e q*, which is a pure rotation only for a unit quaternion.
        Expect3x3Near(m, mathref::QuatToMat({q.w, q.x, q.y, q.z}), 1e-6, what);
        ExpectSentinelEdges(m, what);
        // The same rotation as the axis form.
        CMatrix4 byAxis = Sentinel();
        byAxis.SetRotationAxis(CVector3(a[0], a[1], a[2]), a[3]);
        // Both sides carry float rounding here, so the tolerance is twice that used against the
        // double reference.
        Expect3x3Near(m, Block3(byAxis), 2e-6, what + " against SetRotationAxis");
    }
}

TEST(Matrix4, MultiplyPutsThisOnTheLeftAndAllowsAliasing) {
    // Small whole numbers keep each product and sum exact, which allows the zero tolerance below.
    // The order matters too: a * b begins with the row (-2, 1, 0, 0), while b * a would begin with
    // (0, 1, 3, 0).
    const float va[4][4] = {{1, 2, 0, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {5, 6, 7, 1}};
    const float vb[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 2, 0}, {1, 1, 1, 1}};
    const CMatrix4 a = FromRows(va), b = FromRows(vb);
    const mathref::Mat4 ab = mathref::Mul(mathref::ToDouble(a), mathref::ToDouble(b));
    Expect4x4Near(a.Multiply(b), ab, 0, "a.Multiply(b)");

    CMatrix4 out = Sentinel();
    EXPECT_EQ(&CMatrix4::Multiply(out, a, b), &out);
    Expect4x4Near(out, ab, 0, "Multiply(out, a, b)");
    // With out aliasing an operand, writing elements straight into out would destroy inputs that
    // later elements still need. Both operands are tried because each is read in a different
    // pattern.
    CMatrix4 alias = a;
    CMatrix4::Multiply(alias, alias, b);
    Expect4x4Near(alias, ab, 0, "out is a");
    alias = b;
    CMatrix4::Multiply(alias, a, alias);
    Expect4x4Near(alias, ab, 0, "out is b");

    // Row vectors: a is applied first. The translation of b lands after a's.
    const CVector4 p = out.Transform(CVector3(1, 0, 0));
    // By hand: a takes (1, 0, 0) to (6, 8, 7) and b takes that to (-7, 7, 15), the same as out in
    // one step. Dropping pa.w loses nothing because it is 1 here.
    const CVector4 pa = a.Transform(CVector3(1, 0, 0));
    const CVector4 pab = b.Transform(CVector3(pa.x, pa.y, pa.z));
    EXPECT_FLOAT_EQ(p.x, pab.x);
    EXPECT_FLOAT_EQ(p.y, pab.y);
    EXPECT_FLOAT_EQ(p.z, pab.z);
}

TEST(Matrix4, TransposeAndAssign) {
    CMatrix4 m = Sentinel();
    // Element [0][1] must change from 101 to 110. A loop that swapped over all index pairs would
    // swap twice and leave 101 there.
    m.Transpose();
    const CMatrix4 s = Sentinel();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], s.m[c][r]);
    CMatrix4 t;
    const CMatrix4 copy = t.Assign(s);
    EXPECT_TRUE(SameBits(t, s));
    EXPECT_TRUE(SameBits(copy, s));
}

TEST(Matrix4, InverseOfInvertibleMatrix) {
    // The determinant is 24, and the last column is not (0, 0, 0, 1), so this needs the general
    // inverse rather than the affine one.
    const float v[4][4] = {{2, 1, 0, 0.5f}, {-1, 3, 1, 0}, {0, 2, 4, 1}, {1, -2, 3, 2}};
    const CMatrix4 m = FromRows(v);
    const CMatrix4 inv = m.Inverse();
    ExpectIdentity(mathref::Mul(mathref::ToDouble(m), mathref::ToDouble(inv)), 1e-5, "M * inverse");
    ExpectIdentity(mathref::Mul(mathref::ToDouble(inv), mathref::ToDouble(m)), 1e-5, "inverse * M");
    EXPECT_TRUE(SameBits(m, FromRows(v)));  // this is unchanged
}

// The inverse is the adjugate divided by the determinant. For a determinant of 0 the undivided
// adjugate is expected, so the result stays finite.
TEST(Matrix4, InverseOfSingularMatrixIsItsAdjugate) {
    struct Case {
        const char* szWhat;
        float v[4][4];
    };
    const Case cases[] = {
        // Rank 3: row 2 = row 0 + row 1, so the adjugate is non-zero.
        {"rank 3", {{1, 2, 0, 1}, {0, 1, 3, 2}, {1, 3, 3, 3}, {2, 0, 1, 5}}},
        {"zero column", {{1, 2, 0, 1}, {3, 1, 0, 2}, {4, 4, 0, 3}, {2, 0, 0, 5}}},
        {"all zero", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        const CMatrix4 m = FromRows(c.v);
        const mathref::Mat4 md = mathref::ToDouble(m);
        // The entries are small whole numbers, so the double determinant is exact and can be
        // compared with 0 directly.
        ASSERT_EQ(mathref::Det(md), 0.0) << c.szWhat;
        const CMatrix4 inv = m.Inverse();
        Expect4x4Near(inv, mathref::Adjugate(md), 1e-4, c.szWhat);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(inv.m[i][j])) << c.szWhat;
    }
    // The rank-3 case really has a non-zero adjugate, so the comparison above is not 0 == 0.
    const mathref::Mat4 adj = mathref::Adjugate(mathref::ToDouble(FromRows(cases[0].v)));
    double fSum = 0;
    for (const auto& row : adj)
        for (double e : row) fSum += std::fabs(e);
    EXPECT_GT(fSum, 1.0);
}

TEST(Matrix4, InverseAffineUndoesRotationNonUniformScaleAndTranslation) {
    struct Case {
        float euler[3];
        float scale[3];
        float move[3];
        double tol;  // float rounding grows with the translation and the spread of the scales
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}, {3, -4, 5}, 1e-5},
        {{0.3f, -0.7f, 1.1f}, {2, 0.5f, 3}, {10, 20, -30}, 1e-5},
        {{2.5f, 0.4f, -3.0f}, {0.01f, 7, 1}, {-0.5f, 0, 1000}, 1e-3},
    };
    for (const Case& c : cases) {
        CMatrix4 R;
        R.SetRotationEuler(CVector3(c.euler[0], c.euler[1], c.euler[2]));
        CMatrix4 S;
        S.m[0][0] = c.scale[0];
        S.m[1][1] = c.scale[1];
        S.m[2][2] = c.scale[2];
        // S on the right scales the columns of R. With unequal scales the rows are then no longer
        // perpendicular, so neither a plain transpose nor one divided by row lengths would invert
        // the block.
        CMatrix4 M = R.Multiply(S);
        M.m[3][0] = c.move[0];
        M.m[3][1] = c.move[1];
        M.m[3][2] = c.move[2];
        const CMatrix4 inv = M.InverseAffine();
        const std::string what = "scale " + std::to_string(c.scale[0]) + " " + std::to_string(c.scale[1]);
        ExpectIdentity(mathref::Mul(mathref::ToDouble(inv), mathref::ToDouble(M)), c.tol,
                       what + " inverse * M");
        ExpectIdentity(mathref::Mul(mathref::ToDouble(M), mathref::ToDouble(inv)), c.tol,
                       what + " M * inverse");
        // Column 3 is compared exactly: with (0, 0, 0, 1) there, Transform gives w = 1 for any
        // finite point, with no drift.
        EXPECT_EQ(inv.m[0][3], 0.0f);
        EXPECT_EQ(inv.m[1][3], 0.0f);
        EXPECT_EQ(inv.m[2][3], 0.0f);
        EXPECT_EQ(inv.m[3][3], 1.0f);
    }
}

TEST(Matrix4, TransformKeepsWAndTransformNormalIgnoresTranslation) {
    const float v[4][4] = {{1, 0, 0, 0.5f}, {0, 2, 0, 0}, {0, 0, 3, 1}, {10, 20, 30, 2}};
    const CMatrix4 m = FromRows(v);
    // x is 1 * 1 + 10 = 11 and w is 0.5 + 0 + 1 + 2 = 3.5; dividing by w would turn x into about
    // 3.14.
    const CVector4 p = m.Transform(CVector3(1, 1, 1));
    EXPECT_EQ(p.x, 11.0f);
    EXPECT_EQ(p.y, 22.0f);
    EXPECT_EQ(p.z, 33.0f);
    EXPECT_EQ(p.w, 3.5f);  // not divided out
    // Only the 3 x 3 block takes part, so the 10, 20, 30 of row 3 are absent, and the result is
    // not scaled to unit length.
    const CVector3 n = m.TransformNormal(CVector3(1, 1, 1));
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_EQ(n.y, 2.0f);
    EXPECT_EQ(n.z, 3.0f);
}

TEST(Matrix4, PerspectiveFovDegenerateInputsLeaveTheMatrixUntouched) {
    struct Case {
        const char* szWhat;
        float fFov, fAspect, fNear, fFar;
    };
    // A fov of 0.0019 is refused and 0.0021 accepted; a depth gap of 0.005 is refused in either
    // direction and 0.011 accepted. A fov of 2 pi belongs with 0 because the sine of its half is
    // practically 0 as well.
    const Case cases[] = {
        {"near and far 0.005 apart", 1.0f, 0.75f, 1.0f, 1.005f},
        {"far 0.005 before near", 1.0f, 0.75f, 1.005f, 1.0f},
        {"equal planes", 1.0f, 0.75f, 5.0f, 5.0f},
        {"fov 0", 0.0f, 0.75f, 1.0f, 100.0f},
        {"fov 2 pi", 6.2831853f, 0.75f, 1.0f, 100.0f},
        {"fov 0.0019", 0.0019f, 0.75f, 1.0f, 100.0f},
    };
    for (const Case& c : cases) {
        CMatrix4 m = Sentinel();
        m.SetPerspectiveFov(c.fFov, c.fAspect, c.fNear, c.fFar);
        // The bit comparison also catches a partial write made before the input is rejected.
        EXPECT_TRUE(SameBits(m, Sentinel())) << c.szWhat;
    }
    // Just past both limits a projection is written.
    CMatrix4 m = Sentinel();
    m.SetPerspectiveFov(0.0021f, 0.75f, 1.0f, 1.011f);
    EXPECT_FALSE(SameBits(m, Sentinel()));
}

TEST(Matrix4, PerspectiveFovKeepsWOneAboveDepth) {
    const double fov = 1.0, aspect = 0.75, zn = 2.0, zf = 500.0;
    CMatrix4 m = Sentinel();
    m.SetPerspectiveFov(float(fov), float(aspect), float(zn), float(zf));
    const double cot = 1.0 / std::tan(fov / 2);
    mathref::Mat4 expect{};
    // The aspect multiplies the x scale, so it is height over width: 0.75 for a 1024 x 768 screen.
    expect[0][0] = cot * aspect;
    expect[1][1] = cot;
    expect[2][2] = zf / (zf - zn);
    expect[2][3] = 1;
    // With near 2 and far 500 this is about -2.008 and the z scale about 1.004. Depth 2 gives z =
    // 0, but depth 500 gives z = 500 with w = 501, so z / w is about 0.998 rather than 1.
    expect[3][2] = -zn * zf / (zf - zn);
    expect[3][3] = 1;  // 1, not 0: every consumer of this matrix expects it
    Expect4x4Near(m, expect, 1e-5, "projection");
    for (float z : {-3.0f, 0.0f, 2.0f, 10.0f, 499.0f}) {
        const CVector4 p = m.Transform(CVector3(0, 0, z));
        EXPECT_FLOAT_EQ(p.w, z + 1.0f) << z;
    }
}

TEST(Matrix4, LookAtBuildsAnOrthonormalViewWithTwoFallBacks) {
    struct Case {
        const char* szWhat;
        CVector3 eye, at, up;
        CVector3 expectY;  // the view's y axis in world space (column 1)
    };
    const Case cases[] = {
        {"up is y", {3, 2, -10}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}},
        {"up along the view: falls back to world y", {1, 1, 1}, {6, 1, 1}, {2, 0, 0}, {0, 1, 0}},
        {"looking straight up with up y: falls back to world z", {0, -2, 0}, {0, 5, 0}, {0, 1, 0}, {0, 0, 1}},
        {"looking straight down: world z again", {4, 9, 4}, {4, 0, 4}, {0, -3, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        CMatrix4 m = Sentinel();
        m.SetLookAt(c.eye, c.at, c.up);
        // The 3 x 3 block is a rotation: orthonormal rows, determinant +1.
        const mathref::Mat3 b = Block3(m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(b[i][0] * b[j][0] + b[i][1] * b[j][1] + b[i][2] * b[j][2], i == j ? 1.0 : 0.0,
                            1e-6)
                    << c.szWhat;
        // Orthonormal rows alone would also admit a mirrored view, whose determinant is -1.
        EXPECT_NEAR(mathref::Det(b), 1.0, 1e-6) << c.szWhat;
        EXPECT_EQ(m.m[0][3], 0.0f) << c.szWhat;
        EXPECT_EQ(m.m[3][3], 1.0f) << c.szWhat;
        // The eye goes to the origin and the target onto +z at its distance.
        const CVector4 e = m.Transform(c.eye);
        EXPECT_NEAR(e.x, 0, 1e-5) << c.szWhat;
        EXPECT_NEAR(e.y, 0, 1e-5) << c.szWhat;
        EXPECT_NEAR(e.z, 0, 1e-5) << c.szWhat;
        const CVector4 a = m.Transform(c.at);
        const double dist = std::sqrt(c.at.Subtract(c.eye).LengthSq());
        EXPECT_NEAR(a.x, 0, 1e-5) << c.szWhat;
        EXPECT_NEAR(a.y, 0, 1e-5) << c.szWhat;
        EXPECT_NEAR(a.z, dist, 1e-5) << c.szWhat;
        // Transform forms y from column 1, so that column, not row 1, is the view's y axis in
        // world space.
        const CVector3 y(m.m[0][1], m.m[1][1], m.m[2][1]);
        // A zero expectY marks the case without a fall back, where only the general direction of y
        // is checked.
        if (c.expectY.LengthSq() > 0) {
            EXPECT_NEAR(y.x, c.expectY.x, 1e-6) << c.szWhat;
            EXPECT_NEAR(y.y, c.expectY.y, 1e-6) << c.szWhat;
            EXPECT_NEAR(y.z, c.expectY.z, 1e-6) << c.szWhat;
        } else {
            EXPECT_GT(y.Dot(c.up), 0.5f) << c.szWhat;  // up stays up on screen
        }
    }
}

TEST(Matrix4, LookAtWithEyeOnTargetLeavesTheMatrixUntouched) {
    CMatrix4 m = Sentinel();
    m.SetLookAt(CVector3(1, 2, 3), CVector3(1, 2, 3), CVector3(0, 1, 0));
    EXPECT_TRUE(SameBits(m, Sentinel()));
    // The nearest float to this z lies about 4.8e-7 from 3, so the two points differ but are
    // closer than 1e-6. m still holds the sentinel from the call above.
    m.SetLookAt(CVector3(1, 2, 3), CVector3(1, 2, 3.0000005f), CVector3(0, 1, 0));
    EXPECT_TRUE(SameBits(m, Sentinel()));
}

TEST(Matrix4, OrthoOffCenterMapsTheBoxToClipSpace) {
    struct Case {
        const char* szWhat;
        float l, b, r, t, zn, zf;
    };
    // The first case has b = 768 and t = 0, so y = 768 maps to -1 and y = 0 to +1, which makes y
    // grow downwards. In the second, depths 2 to 12 map to 0 to 1, so depth 7 would give 0.5.
    const Case cases[] = {
        {"screen pixels, y down", 0, 768, 1024, 0, 0, 10000},
        {"centred, near not zero", -4, -3, 4, 3, 2, 12},
    };
    for (const Case& c : cases) {
        CMatrix4 m;
        m.SetOrthoOffCenter(c.l, c.b, c.r, c.t, c.zn, c.zf);
        const CVector4 lo = m.Transform(CVector3(c.l, c.b, c.zn));
        const CVector4 hi = m.Transform(CVector3(c.r, c.t, c.zf));
        EXPECT_NEAR(lo.x, -1, 1e-6) << c.szWhat;
        EXPECT_NEAR(lo.y, -1, 1e-6) << c.szWhat;
        EXPECT_NEAR(lo.z, 0, 1e-6) << c.szWhat;
        EXPECT_NEAR(hi.x, 1, 1e-6) << c.szWhat;
        EXPECT_NEAR(hi.y, 1, 1e-6) << c.szWhat;
        EXPECT_NEAR(hi.z, 1, 1e-6) << c.szWhat;
        // Unlike the perspective matrix, w stays 1 here, so the checks above can read x, y and z
        // without dividing.
        EXPECT_EQ(lo.w, 1.0f) << c.szWhat;
    }
}
