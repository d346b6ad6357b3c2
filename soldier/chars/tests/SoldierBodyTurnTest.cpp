// The body turn: the twist limits by state, and the body that follows the view yaw within them.
#include <gtest/gtest.h>

#include <cmath>

#include "soldier/chars/Char.h"

namespace {

// How far the body is turned from the view, either way round.
float BodyLag(const CChar& soldier) {
    const float d = std::fabs(soldier.m_vModelRot.y - soldier.m_fYaw);
    return std::fmin(d, 360.0f - d);
}

TEST(SoldierBodyTurn, LimitsFollowTheSoldiersState) {
    struct Case {
        const char* name;
        std::int16_t stance, action, move;
        float spine, head;
    };
    const Case cases[] = {
        {"standing", CChar::kStanceStand, CChar::kActionNone, CChar::kMoveStill, 110.0f, 70.0f},
        {"firing", CChar::kStanceStand, CChar::kActionFire, CChar::kMoveMoving, 60.0f, 0.0f},
        {"on a ladder", CChar::kStanceLadder, CChar::kActionNone, CChar::kMoveMoving, 0.0f, 0.0f},
        {"dodging while firing", CChar::kStanceCrouch, CChar::kActionFire, CChar::kMoveDodge, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChar soldier;
        soldier.m_nStance = c.stance;
        soldier.m_nAction = c.action;
        soldier.m_nMove = c.move;
        for (int i = 0; i < 100; ++i) EXPECT_EQ(soldier.UpdateBodyTurn(0.1f), 1);
        EXPECT_NEAR(soldier.m_fSpineTwistLimit, c.spine, 1e-3f);
        EXPECT_NEAR(soldier.m_fHeadTwistLimit, c.head, 1e-3f);
    }
    // Riding: nothing moves.
    CChar rider;
    rider.m_nStance = CChar::kStanceRiding;
    rider.SetYaw(200.0f);
    EXPECT_EQ(rider.UpdateBodyTurn(0.1f), 1);
    EXPECT_EQ(rider.m_fSpineTwistLimit, 60.0f);
    EXPECT_EQ(rider.m_vModelRot.y, 0.0f);
}

TEST(SoldierBodyTurn, TheBodyNeverLagsTheYawByMoreThanTheSpineLimit) {
    for (std::int16_t nMove : {CChar::kMoveStill, CChar::kMoveMoving}) {
        CChar soldier;
        soldier.m_nMove = nMove;
        float fYaw = 0.0f;
        for (int i = 0; i < 400; ++i) {
            // Sweeps of the view both ways, some faster than the body can follow.
            fYaw += i < 150 ? 7.0f : (i < 300 ? -11.0f : 0.5f);
            soldier.SetYaw(fYaw);
            ASSERT_EQ(soldier.UpdateBodyTurn(0.02f), 1);
            ASSERT_LE(BodyLag(soldier), soldier.m_fSpineTwistLimit + 1e-3f) << "frame " << i;
            ASSERT_GE(soldier.m_vModelRot.y, 0.0f);
            ASSERT_LE(soldier.m_vModelRot.y, 360.0f);
            ASSERT_GE(soldier.m_fSpineTwist, 0.0f);
            ASSERT_LE(soldier.m_fSpineTwist, 360.0f);
        }
    }
    // Moving, the body catches a still view up at 180 degrees a second.
    CChar runner;
    runner.m_nMove = CChar::kMoveMoving;
    runner.SetYaw(30.0f);
    for (int i = 0; i < 50; ++i) (void)runner.UpdateBodyTurn(0.02f);
    EXPECT_NEAR(BodyLag(runner), 0.0f, 1e-3f);
}

}  // namespace
