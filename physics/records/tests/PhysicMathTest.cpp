// The shared pose, blend and path helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>

#include "physics/records/PhysicMath.h"

namespace {

// Compares angle blending and path stripping with tables of inputs and expected results, then
// checks the pose and spin helpers on a real ODE body. The first two tests call plain functions
// and need no setup. The others share a fixture that builds the library, a world and one body for
// each test and takes them down in reverse order. The matrices follow the row-vector convention,
// so their rotation part is the transpose of ODE's, and the pose test goes through that conversion
// in both directions.
constexpr float kPi = std::numbers::pi_v<float>;

TEST(PhysicMath, LerpAndLerpAngle) {
    struct Case {
        const char* szName;
        float a, b, t, fExpected;
    };
    // Worked through for 3 to -3 at 0.5: b becomes -3 + 2 pi = 3.2832, half of the 0.2832 between
    // them is added to 3, and the result of about 3.1416 wraps to -3.1416. From -3 to 3 at 0.75, a
    // becomes 3.2832 and the result 3.0708 lies below pi, so it is not wrapped.
    const Case cases[] = {
        {"plain blend", 1.0f, 2.0f, 0.25f, 1.25f},
        {"plain blend of negatives", -1.0f, -0.5f, 0.5f, -0.75f},
        {"short way across pi, a > 0", 3.0f, -3.0f, 0.5f, 3.0f + (2.0f * kPi - 6.0f) * 0.5f - 2.0f * kPi},
        {"a < 0 moved up by 2 pi", -3.0f, 3.0f, 0.75f, (-3.0f + 2.0f * kPi) + (3.0f - (-3.0f + 2.0f * kPi)) * 0.75f},
        {"a < 0, result at or past pi wraps", -3.0f, 3.0f, 0.25f,
         (-3.0f + 2.0f * kPi) + (3.0f - (-3.0f + 2.0f * kPi)) * 0.25f - 2.0f * kPi},
        {"b < 0 moved up by 2 pi", 2.0f, -2.0f, 0.25f, 2.0f + ((-2.0f + 2.0f * kPi) - 2.0f) * 0.25f},
        {"two non-negative angles pi apart give 0", 0.0f, kPi, 0.5f, 0.0f},
        {"two non-negative angles more than pi apart give 0", 0.1f, 3.3f, 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_NEAR(LerpAngle(c.a, c.b, c.t), c.fExpected, 1e-5f);
    }
    // Written as a plain number, independent of the formula in the table. The tolerance also fixes
    // the sign: +pi would fail.
    EXPECT_NEAR(LerpAngle(3.0f, -3.0f, 0.5f), -3.14159f, 1e-4f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 6.0f, 0.25f), 3.0f);
    // t is not clamped: 2 + 4 * 1.5 = 8 goes past b.
    EXPECT_FLOAT_EQ(Lerp(2.0f, 6.0f, 1.5f), 8.0f);
}

TEST(PhysicMath, StripPathAndExtension) {
    struct Case {
        std::string text;
        std::string expected;
    };
    std::string longPath;
    // Each folder takes 8 characters with its backslash, so 75 of them make 600. The first 511
    // characters hold 63 whole folders and the 7 letters of the next one, "Folder3"; the token
    // before that is "Folder2".
    for (int i = 0; i < 75; ++i) longPath += "Folder" + std::to_string(i % 10) + "\\";
    longPath += "Tank_A.ASE";  // 610 characters: the base name lies past the first 511
    ASSERT_GT(longPath.size(), 600u);
    const Case cases[] = {
        {"a.b.c", "b"},
        {"Vehicle\\Tank_A.ASE", "Tank_A"},
        {"Tank_A", "Tank_A"},
        {"Tank_A.", "Tank_A."},  // one token only: unchanged
        {"", ""},
        // Only the first 511 characters count: the token before the last one there.
        {longPath, "Folder2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // The function edits its argument in place, so it gets a writable, zero-terminated copy.
        std::vector<char> buffer(c.text.begin(), c.text.end());
        buffer.push_back('\0');
        StripPathAndExtension(buffer.data());
        EXPECT_EQ(std::string(buffer.data()), c.expected);
    }
    StripPathAndExtension(nullptr);
}

class PhysicBodyTest : public ::testing::Test {
protected:
    // The library has to be initialised before a world exists, and the world before its body.
    void SetUp() override {
        dInitODE2(0);
        m_world = dWorldCreate();
        m_body = dBodyCreate(m_world);
    }
    void TearDown() override {
        dBodyDestroy(m_body);
        dWorldDestroy(m_world);
        dCloseODE();
    }
    dWorldID m_world = nullptr;
    dBodyID m_body = nullptr;
};

TEST_F(PhysicBodyTest, BodyToMatrixTransposesTheRotationAndTheWayBackRestoresTheBody) {
    dMatrix3 R;
    // A skew axis gives a rotation that is not symmetric, so a missing transpose cannot go
    // unnoticed.
    dRFromAxisAndAngle(R, 1.0, 2.0, 3.0, 0.7);
    dBodySetRotation(m_body, R);
    dBodySetPosition(m_body, 4.0, -5.0, 6.5);
    CMatrix4 m;
    BodyToMatrix(m, m_body);
    const dReal* pR = dBodyGetRotation(m_body);
    for (int r = 0; r < 3; ++r) {
        // ODE stores three rows of four values, so row c, column r sits at c * 4 + r: m[0][1] is
        // compared with pR[4].
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], pR[c * 4 + r], 1e-6) << r << "," << c;
        EXPECT_EQ(m.m[r][3], 0.0f);
    }
    EXPECT_FLOAT_EQ(m.m[3][0], 4.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], -5.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 6.5f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    // A row vector times the matrix turns it as the body turns it.
    dVector3 turned;
    dBodyVectorToWorld(m_body, 1.0, 0.0, 0.0, turned);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[0][c], turned[c], 1e-6);

    // The body is moved away from the pose first; otherwise the checks would pass even if
    // MatrixToBody did nothing.
    const dMatrix3 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    dBodySetRotation(m_body, identity);
    dBodySetPosition(m_body, 0, 0, 0);
    MatrixToBody(m_body, m);
    const dReal* pBack = dBodyGetRotation(m_body);
    for (int i = 0; i < 12; ++i) {
        // Entries 3, 7 and 11 are the padding column of ODE's 3x4 layout and carry no rotation.
        if (i % 4 != 3) {
            EXPECT_NEAR(pBack[i], R[i], 1e-6) << i;
        }
    }
    const dReal* pPos = dBodyGetPosition(m_body);
    EXPECT_NEAR(pPos[0], 4.0, 1e-6);
    EXPECT_NEAR(pPos[1], -5.0, 1e-6);
    EXPECT_NEAR(pPos[2], 6.5, 1e-6);
}

TEST_F(PhysicBodyTest, AddAngularVelocityAdds) {
    dBodySetAngularVel(m_body, 1.0, 2.0, 3.0);
    AddAngularVelocity(m_body, 0.5f, -2.0f, 4.0f);
    const dReal* pW = dBodyGetAngularVel(m_body);
    EXPECT_DOUBLE_EQ(pW[0], 1.5);
    EXPECT_DOUBLE_EQ(pW[1], 0.0);
    EXPECT_DOUBLE_EQ(pW[2], 7.0);
    AddAngularVelocity(nullptr, 1.0f, 1.0f, 1.0f);  // must not crash
}

}  // namespace
