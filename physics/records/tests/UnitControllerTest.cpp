// Controllers and thruster values: every input kind, every update mode, the limits rule and the
// thruster's snapping, returning and mouse rules, frame by frame.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "physics/records/MountLists.h"
#include "physics/records/UnitController.h"
#include "physics/records/UnitThruster.h"

namespace {

// Drives controllers and thrusters one frame at a time: set an input, update with the elapsed
// seconds, compare the value. SetInput picks from the whole control the one number that belongs to
// the record's kind, and the update turns that number into movement. Apart from a free controller,
// an update also sets the input back to 0, so the input has to be given again before every frame.
// The list classes pass the same two steps on to their records, and animators are further selected
// by seat.
UnitControlInput Keys(bool w, bool s, bool a, bool d) {
    UnitControlInput in;
    in.forward = w ? 1 : 0;
    in.back = s ? 1 : 0;
    in.left = a ? 1 : 0;
    in.right = d ? 1 : 0;
    return in;
}

TEST(UnitController, EveryInputKindReadsItsPartOfTheControl) {
    UnitControlInput in;
    in.mouseX = -7;
    in.mouseY = 12;
    in.fire2 = 1;
    // The column is the kind: 1 is forward and back, 2 right and left, 3 and 4 the two mouse axes,
    // 6 the second fire button. Kinds 0 and 7 give 0 for every control here.
    const struct {
        UnitControlInput control;
        std::array<std::int32_t, 8> expected;  // kinds 0 to 7
    } cases[] = {
        {Keys(true, false, false, false), {0, 1, 0, 0, 0, 0, 0, 0}},
        {Keys(false, true, false, true), {0, -1, 1, 0, 0, 0, 0, 0}},
        {Keys(true, true, true, true), {0, 1, 1, 0, 0, 0, 0, 0}},  // W wins over S, D over A
        {Keys(false, false, true, false), {0, 0, -1, 0, 0, 0, 0, 0}},
        {in, {0, 0, 0, -7, 12, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        for (int nKind = 0; nKind < 8; ++nKind) {
            SCOPED_TRACE(nKind);
            EXPECT_EQ(ControlInputOfKind(c.control, nKind), c.expected[static_cast<std::size_t>(nKind)]);
            CUnitController controller;
            controller.m_kind = nKind;
            // A leftover value that no kind produces. SetInput has to overwrite it even when the
            // new input is 0.
            controller.m_input = 99;
            controller.SetInput(c.control);
            EXPECT_EQ(controller.m_input, c.expected[static_cast<std::size_t>(nKind)]);
            // Thrusters have to use the same mapping from kind to input as controllers.
            CUnitThruster thruster;
            thruster.m_kind = nKind;
            thruster.SetInput(c.control);
            EXPECT_EQ(thruster.m_input, c.expected[static_cast<std::size_t>(nKind)]);
        }
    }
    // Only the first button is down, so reading the wrong button gives the opposite result in both
    // checks.
    UnitControlInput left;
    left.fire1 = 1;
    EXPECT_EQ(ControlInputOfKind(left, kInputPrimary), 1);
    EXPECT_EQ(ControlInputOfKind(left, kInputSecondary), 0);
}

// Sets up axis 0 and leaves the limits and the free flag as constructed. The top speed of 100
// comes into play in acceleration mode, where speed builds up over frames.
void Configure(CUnitController& c, bool bVelocityMode, int nKind, float fRate, float fRate2, bool bUseRate2) {
    c.m_bVelocityMode = bVelocityMode ? 1 : 0;
    c.m_kind = nKind;
    c.m_rate[0] = fRate;
    c.m_rate2[0] = fRate2;
    c.m_bUseRate2 = bUseRate2 ? 1 : 0;
    c.m_maxVelocity[0] = 100.0f;
}

TEST(UnitController, EveryModeMovesTheValueAsItsRatesSay) {
    struct Case {
        const char* szName;
        bool bVelocityMode;
        int nKind;
        float fRate, fRate2;
        bool bUseRate2;
        float fValue, fVelocity;  // before
        std::int32_t nInput;
        float fElapsed;
        float fExpectedValue, fExpectedVelocity;
    };
    // Some rows worked through. Centring uses rate2 from above, 3 - 20 * 0.1 = 1, and the first
    // rate from below, -3 + 10 * 0.1 = -2. The mouse moves 30 * 0.1 = 3 and springs back 0.01 *
    // 10, leaving 2.9. Acceleration changes the speed first and moves with the new one: 2 + 10 *
    // 0.1 = 3, then 3 * 0.1 = 0.3. At the cap, 99.5 + 1 becomes 100 and the value moves by 10.
    const Case cases[] = {
        // Velocity mode: the rates are speeds.
        {"speed forward", true, 1, 10, 20, false, 0.0f, 0.0f, 1, 0.1f, 1.0f, 10.0f},
        {"speed back with rate2", true, 1, 10, 20, true, 0.0f, 0.0f, -1, 0.1f, -2.0f, -20.0f},
        {"speed back without rate2", true, 1, 10, 20, false, 0.0f, 0.0f, -1, 0.1f, -1.0f, -10.0f},
        {"centring from above", true, 1, 10, 20, true, 3.0f, 0.0f, 0, 0.1f, 1.0f, -20.0f},
        {"centring from below", true, 1, 10, 20, true, -3.0f, 0.0f, 0, 0.1f, -2.0f, 10.0f},
        {"within one step of 0 it stays", true, 1, 10, 20, false, 0.5f, 5.0f, 0, 0.1f, 0.5f, 0.0f},
        {"centring with a negative rate", true, 2, -10, 0, false, -3.0f, 0.0f, 0, 0.1f, -2.0f, 10.0f},
        // Velocity mode with the mouse: value moves by input x 0.1 along the rate's sign and then
        // springs back towards 0 by dt x |rate|, whatever the frame time for the first part.
        {"mouse x", true, 3, 10, 0, false, 0.0f, 0.0f, 30, 0.01f, 2.9f, 3.0f},
        {"mouse y with a negative rate", true, 4, -10, 0, false, 0.0f, 0.0f, 30, 0.01f, -2.9f, 3.0f},
        {"mouse returning with rate2", true, 3, 10, 50, true, 1.0f, 0.0f, 0, 0.01f, 0.5f, 0.0f},
        {"mouse return stops at 0", true, 3, 10, 0, false, 0.05f, 0.0f, 0, 0.01f, 0.0f, 0.0f},
        // Acceleration mode: the rates are accelerations.
        {"accelerating", false, 1, 10, 20, false, 0.0f, 2.0f, 1, 0.1f, 0.3f, 3.0f},
        {"braking with rate2", false, 1, 10, 20, true, 0.0f, 2.0f, -1, 0.1f, 0.0f, 0.0f},
        {"coasting down", false, 1, 10, 20, true, 0.0f, 5.0f, 0, 0.1f, 0.3f, 3.0f},
        {"coasting up", false, 1, 10, 20, true, 0.0f, -5.0f, 0, 0.1f, -0.4f, -4.0f},
        {"coasting to rest", false, 1, 10, 20, false, 0.25f, 0.5f, 0, 0.1f, 0.25f, 0.0f},
        {"speed capped", false, 1, 10, 20, false, 0.0f, 99.5f, 1, 0.1f, 10.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CUnitController controller;
        Configure(controller, c.bVelocityMode, c.nKind, c.fRate, c.fRate2, c.bUseRate2);
        controller.m_value[0] = c.fValue;
        controller.m_velocity[0] = c.fVelocity;
        // Set directly instead of through SetInput, so the row's number reaches Update unchanged
        // whatever the kind.
        controller.m_input = c.nInput;
        controller.Update(c.fElapsed);
        EXPECT_NEAR(controller.m_value[0], c.fExpectedValue, 1e-5f);
        EXPECT_NEAR(controller.m_velocity[0], c.fExpectedVelocity, 1e-5f);
        // The input lasts for one update; a caller that does not set it again gets the centring or
        // coasting behaviour in the next frame.
        EXPECT_EQ(controller.m_input, 0);
        // An axis without a rate does not move.
        EXPECT_EQ(controller.m_value[1], 0.0f);
    }
}

TEST(UnitController, AFreeControllerRunsAtItsRateUnlimitedAndKeepsItsInput) {
    CUnitController controller;
    controller.m_bFree = 1;
    controller.m_rate[0] = 90.0f;
    controller.m_rate[2] = -45.0f;
    controller.m_max[0] = 10.0f;  // limits do not hold a free controller
    controller.m_input = 1;
    // Ten steps of 0.1 make one second, so each axis ends at its own rate: 90 and -45. The wider
    // tolerance allows for rounding that adds up over the steps.
    for (int i = 0; i < 10; ++i) controller.Update(0.1f);
    EXPECT_NEAR(controller.m_value[0], 90.0f, 1e-3f);
    EXPECT_NEAR(controller.m_value[2], -45.0f, 1e-3f);
    EXPECT_EQ(controller.m_input, 1);
}

TEST(UnitController, LimitsHoldOnlyWhenEitherVectorIsSet) {
    for (bool bVelocityMode : {true, false}) {
        SCOPED_TRACE(bVelocityMode);
        CUnitController unlimited;
        Configure(unlimited, bVelocityMode, 1, 50, 0, false);
        // With both vectors at zero the controller counts as unlimited, not as held at 0.
        ASSERT_TRUE(unlimited.IsUnlimited());
        CUnitController limited;
        Configure(limited, bVelocityMode, 1, 50, 0, false);
        limited.m_min[0] = -5.0f;
        limited.m_max[0] = 7.0f;
        // A limit on another axis alone also makes the controller limited (and clamps this axis
        // to [0, 0]).
        CUnitController otherAxis;
        Configure(otherAxis, bVelocityMode, 1, 50, 0, false);
        otherAxis.m_max[1] = 1.0f;
        // 200 frames of 0.05 are 10 seconds. As a speed, 50 gives about 500. As an acceleration it
        // reaches the top speed of 100 after 2 seconds and covers about 900, so 400 is a lower
        // bound for both modes.
        for (int i = 0; i < 200; ++i) {
            for (CUnitController* p : {&unlimited, &limited, &otherAxis}) {
                // Set in every frame because Update clears it.
                p->m_input = 1;
                p->Update(0.05f);
            }
        }
        EXPECT_GT(unlimited.m_value[0], 400.0f);
        EXPECT_EQ(limited.m_value[0], 7.0f);
        EXPECT_EQ(otherAxis.m_value[0], 0.0f);
        // 20 seconds are ample: even from the top speed of 100, a deceleration of 50 needs 2
        // seconds to stop, and the way from 7 to -5 is short.
        for (int i = 0; i < 400; ++i) {
            limited.m_input = -1;
            limited.Update(0.05f);
        }
        EXPECT_EQ(limited.m_value[0], -5.0f);
    }
    // The mouse mode clamps too.
    CUnitController mouse;
    Configure(mouse, true, 3, 10, 0, false);
    mouse.m_min[0] = -1.0f;
    mouse.m_max[0] = 1.0f;
    // The input asks for 500 * 0.1 = 50. The result is exactly 1, so the clamp comes after the
    // spring-back of 0.1; in the other order 0.9 would remain.
    mouse.m_input = 500;
    mouse.Update(0.01f);
    EXPECT_EQ(mouse.m_value[0], 1.0f);
}

TEST(UnitController, ListsHandTheControlToEveryRecordAndAnimatorsOnlyToTheirSeat) {
    CUnitWingList wings;
    CUnitNodeAnimatorList animators;
    for (int i = 0; i < 3; ++i) {
        wings.m_wings.push_back(std::make_unique<CUnitWing>());
        // Wings listen to forward and animators to right; the control used below presses both
        // keys.
        wings.m_wings.back()->m_kind = kInputForwardBack;
        wings.m_wings.back()->m_bVelocityMode = 1;
        wings.m_wings.back()->m_rate[0] = 1.0f;
        animators.m_animators.push_back(std::make_unique<CUnitNodeAnimator>());
        CUnitNodeAnimator& animator = *animators.m_animators.back();
        animator.m_kind = kInputRightLeft;
        animator.m_bVelocityMode = 1;
        animator.m_rate[0] = 1.0f;
        animator.m_nSeat = i;  // seats 0, 1, 2
    }
    const UnitControlInput control = Keys(true, false, false, true);
    wings.SetInputAll(control);
    for (const auto& p : wings.m_wings) EXPECT_EQ(p->m_input, 1);
    wings.UpdateAll(0.5f);
    for (const auto& p : wings.m_wings) EXPECT_EQ(p->m_value[0], 0.5f);
    // Seat 1 alone receives the control. The other two keep the 0 they started with.
    animators.SetInputSeat(1, control);
    EXPECT_EQ(animators.Get(0)->m_input, 0);
    EXPECT_EQ(animators.Get(1)->m_input, 1);
    EXPECT_EQ(animators.Get(2)->m_input, 0);
    animators.SetInputAll(control);
    EXPECT_EQ(animators.Get(2)->m_input, 1);
    // A free-running animator of an empty seat stays still; with a rider it runs.
    animators.Get(0)->m_bFree = 1;
    animators.Get(2)->m_bFree = 1;
    // Bit n of the mask stands for a rider in seat n, so here only seat 2 is taken.
    animators.UpdateAll(1.0f, 1u << 2);
    EXPECT_EQ(animators.Get(0)->m_value[0], 0.0f);
    EXPECT_EQ(animators.Get(1)->m_value[0], 1.0f);  // not free: runs whoever rides
    EXPECT_EQ(animators.Get(2)->m_value[0], 1.0f);
    // An animator of no seat counts as empty.
    animators.Get(1)->m_nSeat = -1;
    animators.Get(1)->m_bFree = 1;
    // Even with every bit set, the animator with seat -1 does not run and keeps its 1. Animator 0
    // now has a rider and moves from 0 to 1.
    animators.UpdateAll(1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(animators.Get(1)->m_value[0], 1.0f);
    EXPECT_EQ(animators.Get(0)->m_value[0], 1.0f);
}

TEST(UnitThruster, ValueRulesFrameByFrame) {
    // One frame: the input, its length in seconds and the value expected after it.
    struct Step {
        std::int32_t nInput;
        float fElapsed;
        float fExpected;
    };
    // The steps run in order on one thruster, so each expected value is the start of the next
    // step.
    struct Case {
        const char* szName;
        int nKind;
        float fStart;
        std::vector<Step> steps;
    };
    // min -2, max 5, rise 4 a second, fall 2 a second.
    const Case cases[] = {
        {"forward after reverse snaps to 0, then rises",
         1,
         -1.5f,
         {{1, 0.1f, 0.0f}, {1, 0.1f, 0.4f}, {1, 0.5f, 2.4f}, {1, 1.0f, 5.0f}, {1, 1.0f, 5.0f}}},
        {"reverse after forward snaps to 0, then falls to the minimum",
         2,
         3.0f,
         {{-1, 0.1f, 0.0f}, {-1, 0.25f, -1.0f}, {-1, 1.0f, -2.0f}}},
        {"no input returns towards 0 and stops there",
         1,
         1.0f,
         {{0, 0.25f, 0.5f}, {0, 1.0f, 0.0f}, {0, 1.0f, 0.0f}}},
        {"no input from below", 6, -1.0f, {{0, 0.25f, -0.5f}, {0, 1.0f, 0.0f}}},
        {"a button pushes forward", 5, 0.0f, {{1, 0.5f, 2.0f}, {0, 0.5f, 1.0f}}},
        // The mouse: input x rise in one frame, whatever the frame time; clamped; returns by
        // dt x fall without input.
        {"mouse jumps independent of the frame time", 3, 0.0f, {{1, 0.001f, 4.0f}, {-1, 1.0f, 0.0f}}},
        {"mouse clamped",
         4,
         0.0f,
         {{3, 0.01f, 5.0f}, {-10, 0.01f, -2.0f}, {0, 0.5f, -1.0f}, {0, 1.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // The first case in numbers: from -1.5 the whole first frame goes into the snap to 0, then
        // 0.1 * 4 gives 0.4, 0.5 * 4 more gives 2.4, and another 4 would give 6.4, which is
        // clamped to 5. Reverse also moves by the rise, 0.25 * 4 = 1 downwards; the fall serves
        // the return without input. The mouse does not snap: from 5, an input of -10 goes straight
        // to the minimum of -2.
        CUnitThruster thruster;
        thruster.m_kind = c.nKind;
        thruster.m_min = -2.0f;
        thruster.m_max = 5.0f;
        thruster.m_rise = 4.0f;
        thruster.m_fall = 2.0f;
        thruster.m_value = c.fStart;
        int nStep = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(nStep++);
            // Given again for each step, as UpdateValue clears it.
            thruster.m_input = step.nInput;
            thruster.UpdateValue(step.fElapsed);
            EXPECT_NEAR(thruster.m_value, step.fExpected, 1e-5f);
            EXPECT_EQ(thruster.m_input, 0);
        }
    }
    // Through the list: every thruster gets the control and updates.
    CUnitThrusterList list;
    for (int i = 0; i < 2; ++i) {
        list.m_thrusters.push_back(std::make_unique<CUnitThruster>());
        list.m_thrusters.back()->m_kind = kInputForwardBack;
        list.m_thrusters.back()->m_max = 10.0f;
        // Rises of 1 and 2 give 0.5 and 1 after half a second, which shows that each thruster
        // moves by its own setting.
        list.m_thrusters.back()->m_rise = 1.0f + static_cast<float>(i);
    }
    list.SetInputAll(Keys(true, false, false, false));
    list.UpdateAll(0.5f);
    EXPECT_EQ(list.Get(0)->m_value, 0.5f);
    EXPECT_EQ(list.Get(1)->m_value, 1.0f);
}

}  // namespace
