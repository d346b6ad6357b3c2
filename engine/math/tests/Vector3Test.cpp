/*
 * Checks vector arithmetic where it is easiest to get wrong: the one-millionth cut-offs, the
 * handedness of the cross product, the forms that write to a target, and the ends of a blend.
 * Table cases run through one loop and put a label or the divisor in the failure message. Results
 * that must be exact are compared with tolerance 0 or by bits, rounded ones with a small
 * tolerance. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace {

void ExpectVectorNear(const CVector3& v, const CVector3& expect, float tol, const char* szWhat) {
    EXPECT_NEAR(v.x, expect.x, tol) << szWhat;
    EXPECT_NEAR(v.y, expect.y, tol) << szWhat;
    EXPECT_NEAR(v.z, expect.z, tol) << szWhat;
}

// Stricter than ==: 0.0f and -0.0f differ here, so a changed sign of zero counts as a change.
bool SameBits(const CVector3& a, const CVector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(Vector3, NormalizeLeavesVectorsShorterThanOneMillionthUnchanged) {
    struct Case {
        const char* szWhat;
        CVector3 in;
        bool bUnchanged;
        CVector3 expect;
    };
    // The cut-off applies to the whole length, not to one axis: 0.54e-6 and -0.72e-6 give 0.9e-6,
    // which is still too short. Rows marked unchanged leave expect empty because the loop compares
    // them with their input.
    const Case cases[] = {
        {"zero", {0, 0, 0}, true, {}},
        {"5e-7 long", {5e-7f, 0, 0}, true, {}},
        {"0.9e-6 long, two axes", {0, 0.54e-6f, -0.72e-6f}, true, {}},
        {"1e-20 long: squared length is subnormal", {1e-20f, 0, 0}, true, {}},
        {"2e-6 long", {0, 0, 2e-6f}, false, {0, 0, 1}},
        {"3-4-5", {3, 4, 0}, false, {0.6f, 0.8f, 0}},
        {"large", {-1e6f, 1e6f, 1e6f}, false, {-0.57735027f, 0.57735027f, 0.57735027f}},
    };
    for (const Case& c : cases) {
        const CVector3 out = c.in.Normalize();
        if (c.bUnchanged) {
            EXPECT_TRUE(SameBits(out, c.in)) << c.szWhat;
        } else {
            ExpectVectorNear(out, c.expect, 1e-6f, c.szWhat);
            EXPECT_NEAR(out.LengthSq(), 1.0f, 1e-6f) << c.szWhat;
        }
    }
}

TEST(Vector3, DivideByLessThanOneMillionthGivesZero) {
    struct Case {
        float s;
        CVector3 expect;
    };
    const CVector3 v(2, -4, 8);
    // The negative rows show that the magnitude of the divisor decides: -5e-7 gives zero, but -2.0
    // divides normally. Just above the limit, 2 / 2e-6 is 1e6.
    const Case cases[] = {
        {5e-7f, {0, 0, 0}},           {-5e-7f, {0, 0, 0}},  {0.0f, {0, 0, 0}},
        {2e-6f, {1e6f, -2e6f, 4e6f}}, {-2.0f, {-1, 2, -4}}, {0.5f, {4, -8, 16}},
    };
    for (const Case& c : cases) {
        const CVector3 out = v.Divide(c.s);
        EXPECT_FLOAT_EQ(out.x, c.expect.x) << c.s;
        EXPECT_FLOAT_EQ(out.y, c.expect.y) << c.s;
        EXPECT_FLOAT_EQ(out.z, c.expect.z) << c.s;
    }
}

TEST(Vector3, CrossIsRightHanded) {
    const CVector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    ExpectVectorNear(x.Cross(y), z, 0, "x cross y");
    ExpectVectorNear(y.Cross(z), x, 0, "y cross z");
    ExpectVectorNear(z.Cross(x), y, 0, "z cross x");
    const CVector3 a(1, 2, 3), b(-4, 5, 0.5f);
    const CVector3 ab = a.Cross(b);
    ExpectVectorNear(ab, b.Cross(a).Negate(), 0, "anti-commutative");
    // The product is (-14, -12.5, 13), perpendicular to both inputs: with a the terms are -14 - 25
    // + 39 = 0.
    EXPECT_NEAR(ab.Dot(a), 0.0f, 1e-5f);
    EXPECT_NEAR(ab.Dot(b), 0.0f, 1e-5f);
}

TEST(Vector3, OutputFormsWriteTheirTarget) {
    const CVector3 a(5, 7, 9), b(1, 2, 3);
    // Starts at 100 so that a component left unwritten shows up.
    CVector3 out(100, 100, 100);
    EXPECT_EQ(&a.Subtract(out, b), &out);
    ExpectVectorNear(out, {4, 5, 6}, 0, "Subtract(out, b)");

    CVector3 acc = a;
    // The return value is 1 on both calls, and the subtractions add up: 5 - 1 - 1 = 3.
    EXPECT_EQ(acc.SubtractAssign(b), 1);
    EXPECT_EQ(acc.SubtractAssign(b), 1);
    ExpectVectorNear(acc, {3, 3, 3}, 0, "SubtractAssign twice");

    EXPECT_EQ(&CVector3::Negate(out, b), &out);
    ExpectVectorNear(out, {-1, -2, -3}, 0, "Negate(out, in)");

    CVector3 target;
    const CVector3 copy = target.Assign(a);
    ExpectVectorNear(target, a, 0, "Assign target");
    ExpectVectorNear(copy, a, 0, "Assign result");
    EXPECT_EQ(&CVector3::Assign(out, b), &out);
    ExpectVectorNear(out, b, 0, "Assign(out, in)");
    EXPECT_EQ(&target.Copy(b), &target);
    ExpectVectorNear(target, b, 0, "Copy");
}

TEST(Vector3, LerpRunsFromFirstToSecond) {
    const CVector3 a(0, 10, -2), b(4, -10, 2);
    ExpectVectorNear(CVector3::Lerp(0.0f, a, b), a, 0, "t = 0");
    ExpectVectorNear(CVector3::Lerp(1.0f, a, b), b, 0, "t = 1");
    // A quarter of the way: y is 10 + 0.25 * (-20) = 5.
    ExpectVectorNear(CVector3::Lerp(0.25f, a, b), {1, 5, -1}, 1e-6f, "t = 0.25");
}

TEST(Vector4, ClearZeroesVectorsAndMatrixRows) {
    CVector4 v(1, 2, 3, 4);
    v.Clear();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.w, 0.0f);
    // The rows are adjacent in memory, so writing a fifth float would change rows[1][0].
    float rows[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    CVector4::Clear(rows[0]);
    EXPECT_EQ(rows[0][0] + rows[0][1] + rows[0][2] + rows[0][3], 0.0f);
    EXPECT_EQ(rows[1][0], 5.0f);  // the next row is not touched
    EXPECT_EQ(rows[1][3], 8.0f);
}
