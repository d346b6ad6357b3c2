// The view shake: which source wins a slot, how sources fade and turn, and how each kind turns the
// camera (the eye never moves).
#include "engine/camera/Camera.h"
#include "game/world/CameraShake.h"
#include "net/services/RoomServices.h"

#include <kv/crt/Rand.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

class CameraShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearCameraShake();
        kv_srand(7);
        ResetCamera();
    }
    void TearDown() override { ClearCameraShake(); }
    void ResetCamera() {
        m_camera.SetEye(1.0f, 2.0f, 3.0f);
        m_camera.SetTarget(1.0f, 2.0f, 13.0f);  // looking along +z, 10 units
        m_camera.SetUp(0.0f, 1.0f, 0.0f);
    }
    CVector3 Look() const { return m_camera.m_vTarget.Subtract(m_camera.m_vEye); }
    static float Degrees(const CVector3& a, const CVector3& b) {
        const float c = a.Normalize().Dot(b.Normalize());
        return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * 180.0f / kPi;
    }
    bool CameraUnchanged() const {
        return m_camera.m_vTarget.x == 1.0f && m_camera.m_vTarget.y == 2.0f &&
               m_camera.m_vTarget.z == 13.0f && m_camera.m_vUp.x == 0.0f && m_camera.m_vUp.y == 1.0f &&
               m_camera.m_vUp.z == 0.0f;
    }
    CCamera m_camera;
};

// One impulse that swings to its phase in a single step: rate x dt = the angle, decay 0.
TEST_F(CameraShakeTest, EachKindTurnsItsAngleAndTheEyeStays) {
    struct Case {
        int kind;
        bool bMovesLook;
        bool bMovesUp;
    };
    const Case cases[] = {{0, false, true}, {1, true, false},  {2, true, false},
                          {3, true, false}, {4, false, false}, {5, false, false}};
    for (const Case& c : cases) {
        ClearCameraShake();
        ResetCamera();
        ASSERT_EQ(AddCameraShake(c.kind, 10.0f, 5.0f, 1.0f, 0.0f, 0.0f), 1);
        ASSERT_EQ(ApplyCameraShake(1.0f, &m_camera), 1);  // phase 5 degrees, inside the strength
        EXPECT_EQ(m_camera.m_vEye.x, 1.0f) << c.kind;
        EXPECT_EQ(m_camera.m_vEye.y, 2.0f) << c.kind;
        EXPECT_EQ(m_camera.m_vEye.z, 3.0f) << c.kind;
        EXPECT_NEAR(Degrees(Look(), {0, 0, 1}), c.bMovesLook ? 5.0f : 0.0f, 0.01f) << c.kind;
        EXPECT_NEAR(Degrees(m_camera.m_vUp, {0, 1, 0}), c.bMovesUp ? 5.0f : 0.0f, 0.01f) << c.kind;
        EXPECT_NEAR(std::sqrt(Look().LengthSq()), 10.0f, 0.001f) << c.kind;
    }
}

TEST_F(CameraShakeTest, PitchTurnsAboutTheRightVectorAndYawAboutUp) {
    ASSERT_EQ(AddCameraShake(1, 10.0f, 5.0f, 1.0f, 0.0f, 0.0f), 1);
    ApplyCameraShake(1.0f, &m_camera);
    // Pitch keeps the look in the y-z plane; yaw keeps it in the x-z plane.
    EXPECT_NEAR(Look().x, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(Look().y), 10.0f * std::sin(5.0f * kPi / 180.0f), 1e-3f);
    ClearCameraShake();
    ResetCamera();
    ASSERT_EQ(AddCameraShake(2, 10.0f, 5.0f, 1.0f, 0.0f, 0.0f), 1);
    ApplyCameraShake(1.0f, &m_camera);
    EXPECT_NEAR(Look().y, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(Look().x), 10.0f * std::sin(5.0f * kPi / 180.0f), 1e-3f);
}

TEST_F(CameraShakeTest, StrengthZeroNeverTurnsTheCamera) {
    ASSERT_EQ(AddCameraShake(2, 0.0f, 300.0f, 5.0f, 0.0f, 0.0f), 1);
    for (int i = 0; i < 5; ++i) ApplyCameraShake(0.1f, &m_camera);
    EXPECT_TRUE(CameraUnchanged());
}

TEST_F(CameraShakeTest, StrongerImpulseWinsAndTheEarlierOneOnATie) {
    struct Case {
        float first;
        float firstRate;
        float second;
        float secondRate;
        float expectDegrees;
    };
    // Each impulse advances by rate x 1 s (within its strength), so the winner shows in the angle.
    const Case cases[] = {
        {5.0f, 2.0f, 10.0f, 7.0f, 7.0f},  // the later, stronger one
        {10.0f, 3.0f, 5.0f, 4.0f, 3.0f},  // the earlier, stronger one
        {8.0f, 1.0f, 8.0f, 6.0f, 1.0f},   // a tie keeps the earlier one
    };
    for (const Case& c : cases) {
        ClearCameraShake();
        ResetCamera();
        AddCameraShake(2, c.first, c.firstRate, 1.0f, 0.0f, 0.0f);
        AddCameraShake(2, c.second, c.secondRate, 1.0f, 0.0f, 0.0f);
        ApplyCameraShake(1.0f, &m_camera);
        EXPECT_NEAR(Degrees(Look(), {0, 0, 1}), c.expectDegrees, 0.01f) << c.first << " vs " << c.second;
    }
}

TEST_F(CameraShakeTest, SwingTurnsAtTheStrength) {
    ASSERT_EQ(AddCameraShake(2, 4.0f, 10.0f, 5.0f, 0.0f, 0.0f), 1);
    ApplyCameraShake(1.0f, &m_camera);  // 10 degrees would pass 4: clamped and the rate reversed
    ASSERT_EQ(g_CameraShakes.size(), 1u);
    EXPECT_EQ(g_CameraShakes[0].phase, 4.0f);
    EXPECT_EQ(g_CameraShakes[0].rate, -10.0f);
    EXPECT_NEAR(std::sqrt(g_CameraShakes[0].axis.LengthSq()), 1.0f, 1e-5f);  // a new random axis
    EXPECT_NEAR(Degrees(Look(), {0, 0, 1}), 4.0f, 0.01f);
}

TEST_F(CameraShakeTest, DecayOfOneOverASecondOrMoreStopsTheShake) {
    for (float dt : {1.0f, 1.5f, 3.0f}) {
        ClearCameraShake();
        ResetCamera();
        AddCameraShake(1, 10.0f, 50.0f, 10.0f, 1.0f, 0.0f);
        ApplyCameraShake(dt, &m_camera);
        ASSERT_EQ(g_CameraShakes.size(), 1u) << dt;
        EXPECT_LE(g_CameraShakes[0].strength, 0.0f) << dt;
        EXPECT_TRUE(CameraUnchanged()) << dt;
    }
}

TEST_F(CameraShakeTest, LifetimeZeroAppliesForExactlyOneFrame) {
    AddCameraShake(2, 10.0f, 5.0f, 0.0f, 0.0f, 0.0f);
    ApplyCameraShake(0.5f, &m_camera);
    EXPECT_NEAR(Degrees(Look(), {0, 0, 1}), 2.5f, 0.01f);
    EXPECT_TRUE(g_CameraShakes.empty());
    ResetCamera();
    ApplyCameraShake(0.5f, &m_camera);
    EXPECT_TRUE(CameraUnchanged());
}

TEST_F(CameraShakeTest, VibrationKindsAndTheOffSwitch) {
    // Kind -1 switches off: the amplitude stays stored but nothing turns.
    ASSERT_EQ(SetCameraVibration(-1, 5.0f, 4.0f, 0.0f), 1);
    ApplyCameraShake(1.0f, &m_camera);
    EXPECT_TRUE(CameraUnchanged());
    // Out-of-range kinds are refused and leave the vibration as it was.
    for (int kind : {6, -2, 100}) {
        EXPECT_EQ(SetCameraVibration(kind, 5.0f, 4.0f, 0.0f), 0) << kind;
        EXPECT_EQ(g_CameraVibration.kind, -1) << kind;
        EXPECT_EQ(AddCameraShake(kind, 5.0f, 4.0f, 1.0f, 0.0f, 0.0f), 0) << kind;
    }
    EXPECT_TRUE(g_CameraShakes.empty());
    // A yaw vibration: the amplitude is stored as its absolute value, the phase step added.
    ASSERT_EQ(SetCameraVibration(2, -5.0f, 3.0f, 1.0f), 1);
    EXPECT_EQ(g_CameraVibration.amplitude, 5.0f);
    ApplyCameraShake(1.0f, &m_camera);
    EXPECT_NEAR(Degrees(Look(), {0, 0, 1}), 4.0f, 0.01f);
    // The vibration beats a weaker impulse of its kind.
    ResetCamera();
    AddCameraShake(2, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f);
    ApplyCameraShake(0.0f, &m_camera);
    EXPECT_NEAR(Degrees(Look(), {0, 0, 1}), 4.0f, 0.01f);
}

TEST_F(CameraShakeTest, ClearStopsEverythingAndTheRoomSeamClearsToo) {
    AddCameraShake(1, 10.0f, 5.0f, 3.0f, 0.0f, 0.0f);
    SetCameraVibration(3, 2.0f, 4.0f, 1.0f);
    RoomServices::ClearCameraShake();
    EXPECT_TRUE(g_CameraShakes.empty());
    EXPECT_EQ(g_CameraVibration.kind, -1);
    EXPECT_EQ(g_CameraVibration.amplitude, 0.0f);
    EXPECT_EQ(g_CameraVibration.phase, 0.0f);
    EXPECT_EQ(g_CameraVibration.axis.y, 1.0f);
    ApplyCameraShake(1.0f, &m_camera);
    EXPECT_TRUE(CameraUnchanged());
}

TEST_F(CameraShakeTest, RandomAxisFollowsTheSeed) {
    // Two runs with the same seed turn the camera the same way about their kind-3 axes.
    CVector3 looks[2];
    for (CVector3& look : looks) {
        ClearCameraShake();
        ResetCamera();
        kv_srand(99);
        AddCameraShake(3, 2.0f, 10.0f, 5.0f, 0.0f, 0.0f);
        ApplyCameraShake(1.0f, &m_camera);  // crosses 2: a new axis from the seeded source
        ApplyCameraShake(0.1f, &m_camera);
        look = Look();
    }
    EXPECT_EQ(looks[0].x, looks[1].x);
    EXPECT_EQ(looks[0].y, looks[1].y);
    EXPECT_EQ(looks[0].z, looks[1].z);
    EXPECT_GT(Degrees(looks[0], {0, 0, 1}), 0.1f);
}

}  // namespace
