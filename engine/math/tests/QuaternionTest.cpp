#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/tests/MathReference.h"

namespace {

void ExpectQuatNear(const CQuaternion& q, const mathref::Quat& r, double tol, const char* szWhat) {
    EXPECT_NEAR(q.x, r.x, tol) << szWhat;
    EXPECT_NEAR(q.y, r.y, tol) << szWhat;
    EXPECT_NEAR(q.z, r.z, tol) << szWhat;
    EXPECT_NEAR(q.w, r.w, tol) << szWhat;
}

mathref::Quat ToRef(const CQuaternion& q) {
    return {q.w, q.x, q.y, q.z};
}

}  // namespace

TEST(Quaternion, DefaultIsIdentity) {
    const CQuaternion q;
    ExpectQuatNear(q, {1, 0, 0, 0}, 0, "default");
}

TEST(Quaternion, EulerIsZThenYThenXProduct) {
    // qz (x) qy (x) qx: the x rotation is applied first.
    const float angles[][3] = {
        {0.3f, 0, 0},        {0, -0.7f, 0},       {0, 0, 1.1f},
        {0.3f, -0.7f, 1.1f}, {2.5f, 0.4f, -3.0f}, {-1.2f, 1.5f, 0.2f},
    };
    for (const auto& a : angles) {
        CQuaternion q;
        q.SetRotationEuler(CVector3(a[0], a[1], a[2]));
        const mathref::Quat qx = mathref::QAxis(1, 0, 0, a[0]);
        const mathref::Quat qy = mathref::QAxis(0, 1, 0, a[1]);
        const mathref::Quat qz = mathref::QAxis(0, 0, 1, a[2]);
        ExpectQuatNear(
            q, mathref::QMul(mathref::QMul(qz, qy), qx), 1e-6,
            ("euler " + std::to_string(a[0]) + " " + std::to_string(a[1]) + " " + std::to_string(a[2]))
                .c_str());
    }
}

TEST(Quaternion, MultiplyIsHamiltonProductWithThisOnTheLeft) {
    const CQuaternion p(0.1f, -0.5f, 0.3f, 0.8f), q(-0.6f, 0.2f, 0.7f, 0.3f);
    ExpectQuatNear(p.Multiply(q), mathref::QMul(ToRef(p), ToRef(q)), 1e-6, "p (x) q");
    ExpectQuatNear(q.Multiply(p), mathref::QMul(ToRef(q), ToRef(p)), 1e-6, "q (x) p");
    CQuaternion r = p;
    r.MultiplyInPlace(q);
    ExpectQuatNear(r, mathref::QMul(ToRef(p), ToRef(q)), 1e-6, "in place");
}

TEST(Quaternion, AxisIsNormalisedUnlessShorterThanOneMillionth) {
    CQuaternion q;
    q.SetRotationAxis(CVector3(0, 0, 5), 1.0f);
    ExpectQuatNear(q, mathref::QAxis(0, 0, 1, 1.0), 1e-6, "axis length 5");
    q.SetRotationAxis(CVector3(3, 4, 0), -2.0f);
    ExpectQuatNear(q, mathref::QAxis(0.6, 0.8, 0, -2.0), 1e-6, "axis 3-4-0");
    // A near-zero axis is used as it is: the vector part stays near zero, w is still cos(a/2).
    q.SetRotationAxis(CVector3(5e-7f, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(q.x, 5e-7f * std::sin(0.5f));
    EXPECT_FLOAT_EQ(q.w, std::cos(0.5f));
}

TEST(Quaternion, SlerpTakesTheShorterArc) {
    CQuaternion q;
    q.SetRotationAxis(CVector3(1, 2, -1), 0.9f);
    const CQuaternion neg(-q.x, -q.y, -q.z, -q.w);
    // Against -q the blend flips the second weight, so the middle is q itself.
    ExpectQuatNear(q.Slerp(neg, 0.5f), ToRef(q), 1e-6, "q to -q at 0.5");

    // From the identity to 90 degrees about z: the middle is 45 degrees about z, and q to -r
    // gives the same rotation as q to r.
    const CQuaternion id;
    CQuaternion r;
    r.SetRotationAxis(CVector3(0, 0, 1), 1.5707964f);
    ExpectQuatNear(id.Slerp(r, 0.5f), mathref::QAxis(0, 0, 1, 0.78539816), 1e-6, "identity to 90z at 0.5");
    ExpectQuatNear(id.Slerp(r, 0.25f), mathref::QAxis(0, 0, 1, 0.39269908), 1e-6, "identity to 90z at 0.25");
    const CQuaternion rNeg(-r.x, -r.y, -r.z, -r.w);
    ExpectQuatNear(id.Slerp(rNeg, 0.5f), mathref::QAxis(0, 0, 1, 0.78539816), 1e-6, "identity to -90z");
    ExpectQuatNear(id.Slerp(r, 0.0f), ToRef(id), 1e-6, "t = 0");
    ExpectQuatNear(id.Slerp(r, 1.0f), ToRef(r), 1e-6, "t = 1");
}

TEST(Quaternion, SlerpOfNearlyEqualRotationsIsTheStraightBlend) {
    // 1 - |dot| below 0.00001: the arc formula would divide by sin(~0), so the weights are 1 - t
    // and t.
    CQuaternion a, b;
    a.SetRotationAxis(CVector3(0, 1, 0), 0.3f);
    b.SetRotationAxis(CVector3(0, 1, 0), 0.3f + 0.004f);
    const float fDot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    ASSERT_LT(1.0f - fDot, 0.00001f);
    const float t = 0.3f;
    const CQuaternion s = a.Slerp(b, t);
    EXPECT_FLOAT_EQ(s.y, (1 - t) * a.y + t * b.y);
    EXPECT_FLOAT_EQ(s.w, (1 - t) * a.w + t * b.w);
    // The same pair as seen from -b still blends towards b's rotation.
    const CQuaternion s2 = a.Slerp(CQuaternion(-b.x, -b.y, -b.z, -b.w), t);
    EXPECT_FLOAT_EQ(s2.y, s.y);
    EXPECT_FLOAT_EQ(s2.w, s.w);
}

TEST(Quaternion, LerpIsComponentwiseAndNotNormalised) {
    const CQuaternion a(1, 0, 0, 0), b(0, 1, 0, 0);
    const CQuaternion m = a.Lerp(b, 0.5f);
    ExpectQuatNear(m, {0, 0.5, 0.5, 0}, 0, "half way");
    EXPECT_NEAR(m.x * m.x + m.y * m.y + m.z * m.z + m.w * m.w, 0.5, 1e-7);
}
