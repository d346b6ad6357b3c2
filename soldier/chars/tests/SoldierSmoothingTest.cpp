// Network smoothing of a remote soldier: targets reached linearly within the smoothing time, and
// the aim ray rebuilt from the two angles and the length that the state records carry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/services/GameGlobals.h"
#include "soldier/chars/Char.h"

namespace {

constexpr float kToDegrees = 180.0f / 3.14159265358979f;

// The elevation, heading and length the state sender writes for the aim ray end -> start.
CVector3 SentAim(const CVector3& d) {
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const CVector3 n = d.Scale(1.0f / fLength);
    float e = 180.0f - (std::acos(n.y) * kToDegrees + 90.0f);
    if (e < 0.0f)
        e += 360.0f;
    else if (e > 360.0f)
        e -= 360.0f;
    const float s = n.x >= 0.0f ? 1.0f : -1.0f;
    const float h = s * std::acos(n.z / std::sqrt(n.x * n.x + n.z * n.z)) * kToDegrees;
    float fHeading = -h - 180.0f;
    if (fHeading < 0.0f)
        fHeading += 360.0f;
    else if (fHeading > 360.0f)
        fHeading -= 360.0f;
    return {e, fHeading, fLength};
}

class SoldierSmoothing : public ::testing::Test {
protected:
    void SetUp() override {
        m_fSaved = g_fFrameTime;
        g_fFrameTime = 0.05f;
        m_soldier.m_Smooth.m_bNetSmooth = 1;
        m_soldier.SetNetSmoothTime(0.3f);
    }
    void TearDown() override { g_fFrameTime = m_fSaved; }
    CChar m_soldier;
    float m_fSaved = 0.0f;
};

TEST_F(SoldierSmoothing, TargetsAreReachedLinearlyAndExactlyAtTheSmoothingTime) {
    // Where the first record put the soldier (the receiver snaps it there).
    m_soldier.m_vPos = {100.0f, 2.0f, -40.0f};
    m_soldier.SetYaw(350.0f);
    m_soldier.SetNetPosition(130.0f, 5.0f, -10.0f);
    m_soldier.SetNetRotation(0.0f, 20.0f, 0.0f);
    m_soldier.SetPitch(-15.0f);
    m_soldier.SetLean(28.0f);
    EXPECT_EQ(m_soldier.UpdateNetSmoothing(0.1f), 1);  // a third of the way
    EXPECT_NEAR(m_soldier.m_vPos.x, 110.0f, 1e-3f);
    EXPECT_NEAR(m_soldier.m_vPos.y, 3.0f, 1e-4f);
    EXPECT_NEAR(m_soldier.m_fYaw, 360.0f, 1e-3f);  // 350 -> 20 goes the short way, over 360
    EXPECT_NEAR(m_soldier.m_fPitch, -5.0f, 1e-4f);
    EXPECT_NEAR(m_soldier.m_fLean, 28.0f / 3.0f, 1e-4f);
    EXPECT_EQ(m_soldier.UpdateNetSmoothing(0.1f), 1);
    EXPECT_NEAR(m_soldier.m_vPos.z, -20.0f, 1e-3f);
    EXPECT_EQ(m_soldier.UpdateNetSmoothing(0.1f), 1);  // at the smoothing time
    EXPECT_EQ(m_soldier.m_vPos.x, 130.0f);
    EXPECT_EQ(m_soldier.m_vPos.y, 5.0f);
    EXPECT_EQ(m_soldier.m_vPos.z, -10.0f);
    EXPECT_FLOAT_EQ(m_soldier.m_fYaw, 20.0f);
    EXPECT_EQ(m_soldier.m_fPitch, -15.0f);
    EXPECT_EQ(m_soldier.m_fLean, 28.0f);
    EXPECT_EQ(m_soldier.UpdateNetSmoothing(0.5f), 1);  // and stays there
    EXPECT_EQ(m_soldier.m_vPos.x, 130.0f);
    EXPECT_EQ(m_soldier.m_vVelocity.x, 0.0f);
}

TEST_F(SoldierSmoothing, AnUnsmoothedSoldierIgnoresTheAimAndIsNotStepped) {
    m_soldier.m_Smooth.m_bNetSmooth = 0;
    m_soldier.SetNetAim(30.0f, 40.0f, 2.0f);
    EXPECT_EQ(m_soldier.m_Smooth.m_vAimTo.x, 0.0f);
    EXPECT_EQ(m_soldier.m_Smooth.m_vAimTo.z, 1.0f);
    m_soldier.SetNetPosition(5.0f, 0.0f, 0.0f);  // a position target is taken in any case
    EXPECT_EQ(m_soldier.m_Smooth.m_vPosTo.x, 5.0f);
    EXPECT_EQ(m_soldier.UpdateNetSmoothing(0.3f), 0);
    EXPECT_EQ(m_soldier.m_vPos.x, 0.0f);
}

TEST_F(SoldierSmoothing, AimDirectionsSurviveTheRecordAndTheRay) {
    const float k30 = 30.0f / kToDegrees;
    const CVector3 directions[] = {
        {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, -std::sin(k30), std::cos(k30)}};
    for (const CVector3& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        CChar soldier;
        soldier.m_Smooth.m_bNetSmooth = 1;
        soldier.SetNetSmoothTime(0.15f);
        soldier.m_vPos = {10.0f, 0.0f, 20.0f};
        const CVector3 aim = SentAim(d);
        soldier.SetNetAim(aim.x, aim.y, aim.z);
        ASSERT_EQ(soldier.UpdateNetSmoothing(0.15f), 1);
        // The front point is the eye; the rear point one length behind it.
        EXPECT_NEAR(soldier.m_vAimStart.y, 32.0f, 1e-4f);
        const CVector3 v = soldier.m_vAimStart.Subtract(soldier.m_vAimEnd);
        EXPECT_NEAR(v.x, d.x, 1e-4f);
        EXPECT_NEAR(v.y, d.y, 1e-4f);
        EXPECT_NEAR(v.z, d.z, 1e-4f);
    }
}

TEST_F(SoldierSmoothing, ALengthThatIsNoPositiveNumberCountsAsOne) {
    for (float fLength :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -3.0f}) {
        m_soldier.SetNetAim(0.0f, 180.0f, fLength);
        EXPECT_EQ(m_soldier.m_Smooth.m_vAimTo.z, 1.0f) << fLength;
    }
    m_soldier.SetNetAim(0.0f, 180.0f, 4.0f);
    ASSERT_EQ(m_soldier.UpdateNetSmoothing(0.3f), 1);
    EXPECT_NEAR(m_soldier.m_vAimStart.Subtract(m_soldier.m_vAimEnd).z, 4.0f, 1e-4f);
}

}  // namespace
