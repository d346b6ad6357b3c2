// The angle rules and the plain setters of the soldier record.
#include <gtest/gtest.h>

#include "engine/services/GameGlobals.h"
#include "soldier/chars/AngleMath.h"
#include "soldier/chars/Char.h"

namespace {

// Exercises the soldier's setters and the angle helpers on bare CChar objects, with no scene or
// session. Yaw is wrapped before it is stored, and a new position also updates the velocity from
// the global g_fFrameTime. Pitch and lean either land directly or become the end of a smoothing
// step, depending on m_Smooth.m_bNetSmooth.
TEST(SoldierAngles, YawWrapsIntoTheTurnAndLerpTakesTheShortWay) {
    struct YawCase {
        float in, out;
    };
    // Both ends of the range occur as results: 360 stays 360 and -360 gives 360 too, yet 720 gives
    // 0. Two whole turns added to -750 leave -30, which ends at 330.
    for (const YawCase& c :
         {YawCase{-30.0f, 330.0f}, YawCase{725.0f, 5.0f}, YawCase{360.0f, 360.0f}, YawCase{-360.0f, 360.0f},
          YawCase{0.0f, 0.0f}, YawCase{720.0f, 0.0f}, YawCase{-750.0f, 330.0f}}) {
        CChar soldier;
        soldier.SetYaw(c.in);
        EXPECT_FLOAT_EQ(soldier.m_fYaw, c.out) << c.in;
    }
    struct LerpCase {
        float from, to, t, out;
    };
    for (const LerpCase& c : {LerpCase{350.0f, 10.0f, 0.5f, 360.0f},  // over 0, not yet wrapped
                              LerpCase{10.0f, 350.0f, 0.5f, 360.0f}, LerpCase{90.0f, 180.0f, 0.25f, 112.5f},
                              LerpCase{370.0f, 10.0f, 0.5f, 10.0f},    // from above 360: one turn back
                              LerpCase{-10.0f, 10.0f, 0.5f, 350.0f}})  // negative from: one turn on
        EXPECT_FLOAT_EQ(CharAngles::LerpAngle(c.from, c.to, c.t), c.out) << c.from << " " << c.to;
    // A value that is no number has no turn to wrap into.
    EXPECT_EQ(CharAngles::WrapAngle360(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(SoldierSetters, PositionDerivesTheVelocityFromTheFrameTime) {
    const float fSaved = g_fFrameTime;
    CChar soldier;
    soldier.m_vVelocity = {1.0f, 2.0f, 3.0f};
    g_fFrameTime = 0.0f;
    EXPECT_EQ(soldier.SetPosition(10.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(soldier.m_vPos.x, 10.0f);
    EXPECT_EQ(soldier.m_vVelocity.y, 2.0f);  // kept

    // So short a frame still counts as a step, but its velocity is zeroed: 10 units over 1e-7
    // would come to about 1e8.
    g_fFrameTime = 1e-7f;
    EXPECT_EQ(soldier.SetPosition(20.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(soldier.m_vPrevPos.x, 10.0f);
    EXPECT_EQ(soldier.m_vVelocity.x, 0.0f);
    EXPECT_EQ(soldier.m_vVelocity.y, 0.0f);

    // Steps of 5 along x and 1 along y in half a second give 10 and 2.
    g_fFrameTime = 0.5f;
    EXPECT_EQ(soldier.SetPosition(25.0f, 1.0f, 0.0f), 1);
    EXPECT_FLOAT_EQ(soldier.m_vVelocity.x, 10.0f);
    EXPECT_FLOAT_EQ(soldier.m_vVelocity.y, 2.0f);
    g_fFrameTime = fSaved;
}

TEST(SoldierSetters, PitchAndLeanAreSetDirectlyUnlessSmoothed) {
    CChar soldier;
    soldier.SetPitch(12.0f);
    soldier.SetLean(-20.0f);
    soldier.SetLegYaw(45.0f);
    EXPECT_EQ(soldier.m_fPitch, 12.0f);
    EXPECT_EQ(soldier.m_fLean, -20.0f);
    EXPECT_EQ(soldier.m_fLegYawTarget, 45.0f);
    // With smoothing on, the current value becomes the start and the requested one the end, and
    // the member itself stays put.
    soldier.m_Smooth.m_bNetSmooth = 1;
    soldier.SetPitch(30.0f);
    soldier.SetLean(5.0f);
    EXPECT_EQ(soldier.m_fPitch, 12.0f);  // a smoothing step starts instead
    EXPECT_EQ(soldier.m_Smooth.m_fPitchFrom, 12.0f);
    EXPECT_EQ(soldier.m_Smooth.m_fPitchTo, 30.0f);
    EXPECT_EQ(soldier.m_Smooth.m_fLeanFrom, -20.0f);
    EXPECT_EQ(soldier.m_Smooth.m_fLeanTo, 5.0f);
}

}  // namespace
