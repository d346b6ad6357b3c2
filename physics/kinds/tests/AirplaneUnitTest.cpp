// The aeroplane's own laws on the demo aeroplane: the steering ramp, the nose-wheel servo and the
// parking brake read back from the rigid-body library, the body drag, and the gear rules on its
// body model over a flat terrain.
#include <gtest/gtest.h>
#include <kv/testing/TempInstallTree.h>

#include <cmath>

#include "engine/file/DataFolders.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/terrain/Terrain.h"
#include "physics/kinds/AirplaneUnit.h"
#include "physics/kinds/tests/AirWaterKindSupport.h"
#include "physics/records/UnitThruster.h"
#include "tools/kvcontent/formats/AirfoilWriter.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"

namespace {

using namespace kinds_test;

// Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. After a
// failed write the bytes come back as they are, and the loading in AddKind is the next check.
std::string PlaneBytes() {
    std::string bytes;
    EXPECT_TRUE(formats::WriteDemoPlanePhy(bytes));
    return bytes;
}

// The aeroplane alone, with no renderer, mesh files or terrain set up. The tests call
// ApplyControl, StepDynamics or UpdateModel directly and never step the world, so speeds and joint
// angles stay as a test set them and each result comes from that one call.
class AirplaneLaws : public unit_test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // AddKind gives up its own hold on the unit once the world has it, so this pointer is only
        // borrowed and the fixture does not delete it.
        m_pPlane = AddKind<CAirplaneUnit>(*m_pWorld, PlaneBytes());
        ASSERT_NE(m_pPlane, nullptr);
        // The base drag would add its own force to the body.
        m_pPlane->Info->m_fAirDrag = 0.0f;
        m_pPlane->Info->m_fWaterDrag = 0.0f;
        // With the demo steering rate of 1.0 per second, a frame of 0.1 s moves the steering by
        // 0.1 per ApplyControl call, which gives the round numbers in the ramp tests.
        m_pWorld->m_fFrameTime = 0.1f;
    }
    // A first thruster with the given value.
    void SetThrust(float fValue) {
        // The list and its first thruster are made only when missing, so repeated calls change the
        // value of one thruster and add no others.
        if (!m_pPlane->Info->m_pEngineList) m_pPlane->Info->m_pEngineList = std::make_unique<EngineList>();
        auto& list = m_pPlane->Info->m_pEngineList->m_thrusters;
        if (list.empty()) list.push_back(std::make_unique<CUnitThruster>());
        list[0]->m_value = fValue;
    }
    CAirplaneUnit* m_pPlane = nullptr;
};

// The brake is the motor of the wheel's second axis: its target speed is 0, and its force limit
// says how hard it resists rolling. The limit is 6.0 only while the thrust is 0 and the speed is
// low. The rows 15.9 and 16.5 bracket the change at about 16, and a thrust of -0.5 releases the
// brake just as 0.5 does.
TEST_F(AirplaneLaws, ParkingBrakeHoldsUntilThrustOrSpeed) {
    const struct {
        float fThrust;
        float fSpeed;
        double dBrake;
    } cases[] = {{0.0f, 0.0f, 6.0}, {0.0f, 15.9f, 6.0}, {0.0f, 16.5f, 0.2}, {0.0f, 200.0f, 0.2},
                 {0.5f, 0.0f, 0.2}, {-0.5f, 0.0f, 0.2}, {0.5f, 30.0f, 0.2}};
    for (const auto& c : cases) {
        SetThrust(c.fThrust);
        SetSpeed(*m_pPlane, c.fSpeed);
        // StepDynamics writes the motor parameters into the joints at once, so they can be read
        // back without a world step, which would change the speed just set.
        ASSERT_TRUE(m_pPlane->StepDynamics());
        const std::vector<dJointID> wheels = WheelJoints(*m_pPlane);
        ASSERT_EQ(wheels.size(), 3u);
        for (dJointID j : wheels) {
            const Hinge2Motors m = ReadMotors(j);
            EXPECT_NEAR(m.fmax2, c.dBrake, 1e-6) << "thrust " << c.fThrust << " speed " << c.fSpeed;
            EXPECT_EQ(m.vel2, 0.0);
        }
    }
}

// The value comes from the first thruster, so an empty list needs an answer of its own. It must
// read as 0, which also keeps the parking brake on.
TEST_F(AirplaneLaws, WithoutThrustersTheFirstThrusterReadsZero) {
    formats::PhyInfoRecord info = formats::DemoPlaneInfo();
    info.thrusters.clear();
    CAirplaneUnit* pBare =
        AddKind<CAirplaneUnit>(*m_pWorld, unit_test::PhyBytes(formats::DemoPlanePartSet(), info));
    ASSERT_NE(pBare, nullptr);
    // Shows that the list exists and is merely empty, so the checks below run on an empty list and
    // not on a null one.
    ASSERT_EQ(pBare->Info->m_pEngineList->Count(), 0);
    EXPECT_EQ(pBare->GetFirstThrusterValue(), 0.0f);
    ASSERT_TRUE(pBare->StepDynamics());
    EXPECT_NEAR(ReadMotors(WheelJoints(*pBare)[0]).fmax2, 6.0, 1e-6);
    // The demo aeroplane's engine starts closed: parked, it brakes too.
    EXPECT_EQ(m_pPlane->GetFirstThrusterValue(), 0.0f);
}

// The nose wheel is turned by a motor whose speed is 20 times the steering error, with the error
// limited to 0.1 either way. At a joint angle of 0, a steer of 0.25 gives an error of 0.1 and a
// speed of 2.0, 0.05 gives 1.0, and -0.25 gives -2.0.
TEST_F(AirplaneLaws, NoseWheelServoAndMainWheelsByTheSteerWord) {
    const std::vector<dJointID> wheels = WheelJoints(*m_pPlane);
    ASSERT_EQ(wheels.size(), 3u);  // the nose wheel (steers, word 0), then the two main wheels
    for (const float fSteer : {0.25f, 0.05f, -0.25f}) {
        m_pPlane->Steer = fSteer;
        ASSERT_TRUE(m_pPlane->StepDynamics());
        // The angle is read from the joint instead of being taken as 0, so the expected speed
        // follows the same error that the servo sees.
        const double e =
            std::clamp(static_cast<double>(fSteer) - dJointGetHinge2Angle1(wheels[0]), -0.1, 0.1);
        const Hinge2Motors nose = ReadMotors(wheels[0]);
        EXPECT_NEAR(nose.vel, 20.0 * e, 1e-9);
        EXPECT_EQ(nose.fmax, 10.0);
        EXPECT_NEAR(nose.lo, -0.3, 1e-6);
        EXPECT_NEAR(nose.hi, 0.3, 1e-6);
        EXPECT_NEAR(nose.fudge, 0.1, 1e-6);
        // The main wheels must not follow the steer value. Both stops at 0 lock their steering
        // axis, and a force limit of 0 leaves the motor on it without effect.
        for (int i = 1; i < 3; ++i) {
            const Hinge2Motors main = ReadMotors(wheels[static_cast<std::size_t>(i)]);
            EXPECT_EQ(main.vel, 0.0);
            EXPECT_EQ(main.fmax, 0.0);
            EXPECT_EQ(main.lo, 0.0);
            EXPECT_EQ(main.hi, 0.0);
            EXPECT_NEAR(main.fudge, 0.01, 1e-6);
        }
    }
}

// Steer carries over from row to row, so the order of the rows matters. The third press would
// reach 0.3 but stops at the limit of 0.25. Without keys it falls by 0.1 a frame, and the step
// from 0.05 ends at 0 instead of overshooting to -0.05.
TEST_F(AirplaneLaws, SteeringRampsClampsAndReturns) {
    // Without the local player in this seat ApplyControl ignores the keys, and the ramp would
    // never start.
    ASSERT_TRUE(m_pPlane->SetLocalSeat(0));  // the driver's seat
    // Steering rate and return 1.0 per second, frames of 0.1 s.
    const struct {
        UnitControlInput keys;
        float fExpect;
    } steps[] = {{Keys(false, false, true, false), 0.1f},   {Keys(false, false, true, false), 0.2f},
                 {Keys(false, false, true, false), 0.25f},  {Keys(false, false, true, false), 0.25f},
                 {Keys(false, false, false, false), 0.15f}, {Keys(false, false, false, false), 0.05f},
                 {Keys(false, false, false, false), 0.0f},  {Keys(false, false, false, true), -0.1f},
                 {Keys(false, false, true, true), 0.0f},    {Keys(false, false, false, true), -0.1f}};
    for (const auto& step : steps) {
        m_pPlane->ApplyControl(step.keys);
        EXPECT_NEAR(m_pPlane->Steer, step.fExpect, 1e-6);
    }
}

// The left key would have raised 0.2 to the limit of 0.25; the fall to 0.1 shows that the key is
// ignored while the return still runs. With a remote state the return stops too, so the local step
// does not work against the received steering.
TEST_F(AirplaneLaws, SteeringReturnsWithoutADriverUnlessARemoteStateBlends) {
    m_pPlane->Steer = 0.2f;
    m_pPlane->ApplyControl(Keys(false, false, true, false));  // nobody drives here: keys ignored
    EXPECT_NEAR(m_pPlane->Steer, 0.1f, 1e-6);
    m_pPlane->HasRemoteState = true;
    m_pPlane->ApplyControl(Keys(false, false, false, false));
    EXPECT_NEAR(m_pPlane->Steer, 0.1f, 1e-6);
}

TEST_F(AirplaneLaws, AnInactiveAeroplaneIgnoresInputAndMotors) {
    ASSERT_TRUE(m_pPlane->SetLocalSeat(0));
    m_pPlane->EnableBodies(false);
    // Disabling the bodies is not enough by itself: IsActive goes by the count, so the bodies have
    // to be counted again before the unit reads as inactive.
    m_pPlane->CountEnabledBodies();
    ASSERT_FALSE(m_pPlane->IsActive());
    const Hinge2Motors before = ReadMotors(WheelJoints(*m_pPlane)[0]);
    EXPECT_FALSE(m_pPlane->ApplyControl(Keys(false, false, true, false)));
    EXPECT_EQ(m_pPlane->Steer, 0.0f);
    // A steer of 0.2 would give the nose wheel motor a new speed if StepDynamics got that far, so
    // unchanged parameters show that it returned before touching the joints.
    m_pPlane->Steer = 0.2f;
    EXPECT_FALSE(m_pPlane->StepDynamics());
    const Hinge2Motors after = ReadMotors(WheelJoints(*m_pPlane)[0]);
    EXPECT_EQ(after.vel, before.vel);
    EXPECT_EQ(after.fmax2, before.fmax2);
}

TEST_F(AirplaneLaws, BodyDragGrowsWithTheSquareOfTheSpeedFromOneUnitPerStep) {
    const dBodyID body = m_pPlane->GetBodyPart()->Body;
    const struct {
        double dStep;   // game units per step
        double dForce;  // expected force against the motion
    } cases[] = {{0.99, 0.0}, {1.01, 0.044 * 1.01 * 1.01}, {2.0, 0.176}, {10.0, 4.4}};
    for (const auto& c : cases) {
        // The library adds up forces until the world steps, and this test never steps it. Without
        // clearing, each row would also hold the drag of the rows before it.
        ClearBodyForces(*m_pPlane);
        SetStepDistance(*m_pPlane, *m_pWorld, c.dStep);
        ASSERT_TRUE(m_pPlane->StepDynamics());
        const dReal* f = dBodyGetForce(body);
        // The motion is along +z, so the drag has to be negative there. The tolerance grows with
        // the force, since the larger values carry a larger rounding error.
        EXPECT_NEAR(f[2], -c.dForce, 1e-5 * (1.0 + c.dForce)) << c.dStep;
        EXPECT_NEAR(f[0], 0.0, 1e-9);
        EXPECT_NEAR(f[1], 0.0, 1e-9);
    }
}

// The demo aeroplane with its part meshes over a flat terrain 1600 units wide at height 0.
class AirplaneGear : public texture_test::RecordRendererFixture<unit_test::WorldFixture> {
protected:
    // The order matters: the renderer, the mesh files and the data folders must be ready before
    // AddKind, because the models are loaded while the unit is built. The gear tests need the body
    // model, so the setup stops if it is absent.
    void SetUp() override {
        RecordRendererFixture<unit_test::WorldFixture>::SetUp();
        m_pWorld->m_pApp = &m_renderer;
        auto bytes = [](const formats::PartMeshDesc& desc) {
            const std::vector<std::uint8_t> v = formats::PartMeshBytes(desc);
            return std::string(v.begin(), v.end());
        };
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/AIRPLANE_DemoPlane_Body.pkf",
                                     bytes(formats::MakeDemoPlaneBody())));
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/AIRPLANE_DemoPlane_Wheel.pkf",
                                     bytes(formats::MakeDemoPlaneWheel())));
        (void)SetupDataFolders();
        // One patch of 16 cells of 100 units gives the width of 1600, so the tests' position (800,
        // 800) is in the middle.
        ASSERT_TRUE(m_terrain.Create(nullptr, nullptr, 1, 1, 16, 16, 100.0f, 16));
        // The world gets only the address of the fixture's own terrain. TearDown takes it back
        // before the base fixture is torn down, so the world is not left pointing at it.
        m_pWorld->m_pTerrain = &m_terrain;
        m_pPlane = AddKind<CAirplaneUnit>(*m_pWorld, PlaneBytes());
        ASSERT_NE(m_pPlane, nullptr);
        m_pModel = m_pPlane->GetBodyPart()->ThirdPersonModel.get();
        ASSERT_NE(m_pModel, nullptr);
        m_fLength = m_pModel->m_pMesh->m_pAnimation->m_fLength;
    }
    void TearDown() override {
        m_pWorld->m_pTerrain = nullptr;
        RecordRendererFixture<unit_test::WorldFixture>::TearDown();
    }
    // Sets the time directly, without playing the animation. GetGearAnimation then reads Idle at
    // 0, Finished at the full length and Running in between.
    void SetAnimationTime(float t) { m_pModel->m_pState->time = t; }
    // Raising plays forwards and lowering plays backwards, so this is true only while the gear is
    // being raised. A null current animation means that nothing plays.
    bool AnimatesForwards() const {
        return m_pModel->m_nReverse == 0 && m_pModel->m_pState->current != nullptr;
    }

    platform::testing::TempInstallTree m_tree;
    CTerrain m_terrain;
    CAirplaneUnit* m_pPlane = nullptr;
    CPartModel* m_pModel = nullptr;
    float m_fLength = 0.0f;
};

// Creating the unit starts the lowering at the end of the animation and plays it backwards.
// Nothing has advanced it yet, so the time is still the full length and the state reads Finished
// although the gear already counts as down.
TEST_F(AirplaneGear, CreateFindsTheAnimatedGearBonesAndLowersTheGear) {
    ASSERT_EQ(m_pPlane->m_GearBones.size(), 3u);
    for (const auto& gear : m_pPlane->m_GearBones) {
        EXPECT_EQ(gear.bHeld, 0);
        EXPECT_EQ(m_pModel->m_BoneOverrides[static_cast<std::size_t>(gear.nBone)], 0);
        EXPECT_EQ(std::strncmp(m_pModel->m_pMesh->m_Bones[static_cast<std::size_t>(gear.nBone)]->m_szName,
                               "Bone_Gear_", 10),
                  0);
    }
    EXPECT_EQ(m_pPlane->m_bGearDown, 1);
    EXPECT_EQ(m_pModel->m_nReverse, 1);  // lowering plays backwards from the end
    EXPECT_EQ(m_pPlane->GetGearAnimation(), CAirplaneUnit::GearAnimation::Finished);
}

// Gear that is down is raised only above speed 150 and above 200 units with no contact in the
// frame. Gear that is up is lowered only below 150 and below 800 units. Between 200 and 800 units
// the speed alone decides, and while the animation is between its ends neither rule applies.
TEST_F(AirplaneGear, GearDecisionTable) {
    using G = CAirplaneUnit::GearAnimation;
    const struct {
        const char* szWhat;
        bool bDown;
        float fAnimationTime;  // -1: at the end
        bool bContact;
        float fSpeed;
        float fHeight;
        bool bExpectDown;
        bool bExpectStarted;
    } cases[] = {
        {"fast and high: raised", true, 0.0f, false, 151.0f, 201.0f, false, true},
        {"a contact in the frame keeps it down", true, 0.0f, true, 400.0f, 1000.0f, true, false},
        {"not above 150: kept down", true, 0.0f, false, 149.9f, 500.0f, true, false},
        {"not above 200 units: kept down", true, 0.0f, false, 300.0f, 199.0f, true, false},
        {"up and fast below 800: kept up", false, -1.0f, false, 151.0f, 100.0f, false, false},
        {"up, slow, high: kept up", false, -1.0f, false, 100.0f, 801.0f, false, false},
        {"up, slow, below 800: lowered", false, -1.0f, false, 149.0f, 799.0f, true, true},
        {"between 200 and 800 slow: lowered", false, -1.0f, false, 10.0f, 500.0f, true, true},
        {"running: nothing decided", false, 0.5f, false, 10.0f, 10.0f, false, false},
        {"running while down: nothing decided", true, 0.5f, false, 400.0f, 1000.0f, true, false},
    };
    // Each row sets the gear flag, animation, contacts, position and speed anew, so the rows do
    // not depend on one another.
    for (const auto& c : cases) {
        m_pPlane->m_bGearDown = c.bDown ? 1 : 0;
        // This leaves no current animation, so a non-null one after UpdateModel can only mean that
        // this row started it.
        m_pModel->PlayAnimation(0, 0);  // stopped where it is
        SetAnimationTime(c.fAnimationTime < 0.0f ? m_fLength : c.fAnimationTime);
        m_pPlane->StepContacts.clear();
        if (c.bContact) AddFrameContact(*m_pPlane);
        // The terrain is at height 0, so the y value is also the height above ground. Only the
        // body moves and the wheels stay behind, which does no harm because the world is not
        // stepped.
        PlaceBody(*m_pPlane, *m_pWorld, 800.0f, c.fHeight, 800.0f);
        SetSpeed(*m_pPlane, c.fSpeed);
        // Has to be read before UpdateModel, which may start the animation. The bones are expected
        // to follow the state found at the start of the call, not the one it leaves behind.
        const G before = m_pPlane->GetGearAnimation();
        m_pPlane->UpdateModel();
        EXPECT_EQ(m_pPlane->m_bGearDown, c.bExpectDown ? 1 : 0) << c.szWhat;
        EXPECT_EQ(m_pModel->m_pState->current != nullptr, c.bExpectStarted) << c.szWhat;
        if (c.bExpectStarted) {
            EXPECT_EQ(m_pModel->m_nReverse, c.bExpectDown ? 1 : 0) << c.szWhat;
        }
        // The bones: free under the animation only while it rests at its start.
        for (const auto& gear : m_pPlane->m_GearBones) {
            // The flag in the gear list and the override in the model must agree: 0 lets the
            // animation move the bone, 1 holds it.
            const std::int16_t nExpect = before == G::Idle ? 0 : 1;
            EXPECT_EQ(gear.bHeld, nExpect) << c.szWhat;
            EXPECT_EQ(m_pModel->m_BoneOverrides[static_cast<std::size_t>(gear.nBone)], nExpect) << c.szWhat;
        }
    }
}

TEST_F(AirplaneGear, RaisedGearFinishesThenComesDownWhenSlow) {
    PlaceBody(*m_pPlane, *m_pWorld, 800.0f, 600.0f, 800.0f);
    SetSpeed(*m_pPlane, 200.0f);
    // Creating the unit left the time at the end. Time 0 makes the lowering count as done, so the
    // next UpdateModel may decide to raise the gear.
    SetAnimationTime(0.0f);
    m_pPlane->UpdateModel();
    ASSERT_EQ(m_pPlane->m_bGearDown, 0);
    ASSERT_TRUE(AnimatesForwards());
    m_pPlane->AnimateModels(0.4f);
    EXPECT_EQ(m_pPlane->GetGearAnimation(), CAirplaneUnit::GearAnimation::Running);
    SetSpeed(*m_pPlane, 50.0f);
    m_pPlane->UpdateModel();  // slow and low, but the animation runs: no decision
    EXPECT_EQ(m_pPlane->m_bGearDown, 0);
    // Brings the total to 1.4 s, past the end of the animation. Only then does the low speed
    // count, and the next UpdateModel lowers the gear.
    m_pPlane->AnimateModels(1.0f);
    EXPECT_EQ(m_pPlane->GetGearAnimation(), CAirplaneUnit::GearAnimation::Finished);
    m_pPlane->UpdateModel();
    EXPECT_EQ(m_pPlane->m_bGearDown, 1);
    EXPECT_EQ(m_pModel->m_nReverse, 1);
    // Playing backwards for 2.0 s is longer than the whole animation, so it comes to rest at its
    // start and reads Idle.
    m_pPlane->AnimateModels(2.0f);
    EXPECT_EQ(m_pPlane->GetGearAnimation(), CAirplaneUnit::GearAnimation::Idle);
}

// Starts from fully raised gear. Unlike creation, which leaves the lowering still to be played, a
// respawn must end with the animation already at its start.
TEST_F(AirplaneGear, RespawnLowersTheGearAtOnce) {
    m_pPlane->m_bGearDown = 0;
    SetAnimationTime(m_fLength);
    ASSERT_TRUE(m_pPlane->Respawn());
    EXPECT_EQ(m_pPlane->m_bGearDown, 1);
    EXPECT_EQ(m_pPlane->GetGearAnimation(), CAirplaneUnit::GearAnimation::Idle);
}

TEST_F(AirplaneGear, WithoutGearAnimationOrBonesTheRulesRunWithoutEffect) {
    // A body mesh whose animation has no length and no tracks: no gear to wait for.
    formats::PartMeshDesc body = formats::MakeDemoPlaneBody();
    body.name = "AIRPLANE_Bare_Body";
    body.animation = {};
    // One empty entry per bone keeps the track list as long as the bone list while no bone is
    // animated.
    body.animation.controllers.assign(body.bones.size(), std::nullopt);
    const std::vector<std::uint8_t> v = formats::PartMeshBytes(body);
    ASSERT_TRUE(
        m_tree.WriteFile("StaticMesh/Vehicle/AIRPLANE_Bare_Body.pkf", std::string(v.begin(), v.end())));
    formats::PhyPartSetRecord set = formats::DemoPlanePartSet();
    // The record names an .ASE file while the file written above is a .pkf. The later check that
    // the model is not null shows that the name still led to it.
    set.parts[0].strName2 = "AIRPLANE_Bare_Body.ASE";
    CAirplaneUnit* pBare =
        AddKind<CAirplaneUnit>(*m_pWorld, unit_test::PhyBytes(set, formats::DemoPlaneInfo()));
    ASSERT_NE(pBare, nullptr);
    ASSERT_NE(pBare->GetBodyPart()->ThirdPersonModel, nullptr);
    EXPECT_TRUE(pBare->m_GearBones.empty());
    EXPECT_EQ(pBare->GetGearAnimation(), CAirplaneUnit::GearAnimation::None);
    PlaceBody(*pBare, *m_pWorld, 800.0f, 600.0f, 800.0f);
    SetSpeed(*pBare, 200.0f);
    pBare->UpdateModel();
    // With no animation to wait for, each UpdateModel decides at once: 200 at 600 units raises the
    // gear, then 10 at the same height, still below 800, lowers it.
    EXPECT_EQ(pBare->m_bGearDown, 0);
    SetSpeed(*pBare, 10.0f);
    pBare->UpdateModel();
    EXPECT_EQ(pBare->m_bGearDown, 1);
}

// Speed 300 at 600 units would raise the gear if a body model were there. The state None is not
// what stops it, since the bare mesh above reads None as well and its rules still run.
TEST_F(AirplaneLaws, WithoutABodyModelTheGearStaysAsItIs) {
    PlaceBody(*m_pPlane, *m_pWorld, 800.0f, 600.0f, 800.0f);
    SetSpeed(*m_pPlane, 300.0f);
    m_pPlane->UpdateModel();
    EXPECT_EQ(m_pPlane->m_bGearDown, 1);
    EXPECT_EQ(m_pPlane->GetGearAnimation(), CAirplaneUnit::GearAnimation::None);
}

}  // namespace

namespace {

using namespace kinds_test;

// The mouse's vertical movement per frame that pulls the nose up.
constexpr std::int32_t kDemoPlaneClimbMouse = 8;

// The demo aeroplane with its models, info model and the demo airfoil table, over a flat terrain
// 6400 units wide; it starts at (3200, fHeight, 500) heading +z.
class AirplaneFlight : public texture_test::RecordRendererFixture<unit_test::WorldFixture> {
protected:
    // The airfoil rows, meshes, info model and terrain are all in place before the unit is built.
    // Seat 0 is taken last, because Run's keys and mouse reach the controls only through the
    // driver's seat.
    void SetUp() override {
        RecordRendererFixture<unit_test::WorldFixture>::SetUp();
        m_pWorld->m_pApp = &m_renderer;
        // A frame of 0.01 s matches the one physics step that Run expects from each frame.
        m_pWorld->m_fFrameTime = 0.01f;
        for (const formats::AirfoilRow& row : formats::DemoAirfoilRows())
            m_pWorld->m_airfoil.emplace_back(row[0], row[1], row[2]);
        auto bytes = [](const formats::PartMeshDesc& desc) {
            const std::vector<std::uint8_t> v = formats::PartMeshBytes(desc);
            return std::string(v.begin(), v.end());
        };
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/AIRPLANE_DemoPlane_Body.pkf",
                                     bytes(formats::MakeDemoPlaneBody())));
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/AIRPLANE_DemoPlane_Wheel.pkf",
                                     bytes(formats::MakeDemoPlaneWheel())));
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/AIRPLANE_DemoPlane_Body_Info.ase",
                                     formats::WriteAse(formats::MakeDemoPlaneInfoAse())));
        (void)SetupDataFolders();
        // Two patches of 128 cells of 25 units make the 6400 units, enough room for several
        // seconds of flight along +z.
        ASSERT_TRUE(m_terrain.Create(nullptr, nullptr, 2, 2, 128, 128, 25.0f, 16));
        m_pWorld->m_pTerrain = &m_terrain;
        // The solver draws from the library's random generator, so a fixed seed keeps the flights
        // repeatable.
        dRandSetSeed(1);
        m_pPlane = AddKind<CAirplaneUnit>(*m_pWorld, PlaneBytes());
        ASSERT_NE(m_pPlane, nullptr);
        ASSERT_TRUE(m_pPlane->SetLocalSeat(0));
    }
    void TearDown() override {
        m_pWorld->m_pTerrain = nullptr;
        RecordRendererFixture<unit_test::WorldFixture>::TearDown();
    }
    // Every part moved by the same offset so the body is at (x, y, z) game units, moving at
    // fSpeed (speed units) along +z.
    void Launch(float x, float y, float z, float fSpeed) {
        const dReal* p = dBodyGetPosition(m_pPlane->GetBodyPart()->Body);
        // The library returns a pointer to the body's live position. The offset is therefore
        // worked out in full before the loop, which moves that same body.
        const double d[3] = {x * m_pWorld->m_fScale - p[0], y * m_pWorld->m_fScale - p[1],
                             z * m_pWorld->m_fScale - p[2]};
        // The wheels must move along with the body, or their joints would be stretched and pull
        // hard on the next step. Rotation and spin are left alone, so a second launch keeps the
        // attitude of the flight before it.
        for (auto& pPart : m_pPlane->Parts) {
            const dReal* q = dBodyGetPosition(pPart->Body);
            dBodySetPosition(pPart->Body, q[0] + d[0], q[1] + d[1], q[2] + d[2]);
            dBodySetLinearVel(pPart->Body, 0.0, 0.0, fSpeed / 3.0612245);
        }
    }
    // One pass is one frame: control first, then the unit's updates and forces, and the world step
    // last so that it uses them. The contacts are cleared only after UpdateModel has run, since
    // the gear rule looks at them.
    void Run(int nFrames, const UnitControlInput& input = {}) {
        for (int i = 0; i < nFrames; ++i) {
            m_pPlane->ApplyControl(input);
            m_pPlane->Update();
            m_pPlane->UpdateModel();
            m_pPlane->StepDynamics();
            m_pWorld->ClearFrameContacts();
            if (m_pGround != nullptr) m_pGround->FillNearItems(*m_pWorld);
            // A failure here leaves only Run, not the calling test, which carries on with its own
            // checks.
            ASSERT_EQ(m_pWorld->Step(), 1);
        }
    }
    double Height() const { return dBodyGetPosition(m_pPlane->GetBodyPart()->Body)[1] / m_pWorld->m_fScale; }
    // Degrees of the body's forward axis (its local y) about up from +z.
    double Heading() const {
        // The matrix is stored in rows of four, so elements 1 and 9 are the x and z parts of the
        // body's y axis. A nose along +z gives 0 degrees and one along +x gives 90.
        const dReal* R = dBodyGetRotation(m_pPlane->GetBodyPart()->Body);
        return std::atan2(R[1], R[9]) * 57.29578;
    }
    platform::testing::TempInstallTree m_tree;
    CTerrain m_terrain;
    CAirplaneUnit* m_pPlane = nullptr;
    const unit_test::BoxGround* m_pGround = nullptr;
};

TEST_F(AirplaneFlight, OnThePadItHoldsStillAndFullThrustRollsItPastSixteen) {
    const unit_test::BoxGround ground;
    m_pGround = &ground;
    const dBodyID body = m_pPlane->GetBodyPart()->Body;
    Run(100);  // idle: it settles on its wheels
    const dReal* p = dBodyGetPosition(body);
    // Copied as values because p points at the live position, which the next Run changes.
    const double x0 = p[0], z0 = p[2];
    Run(200);
    p = dBodyGetPosition(body);
    EXPECT_LT(std::hypot(p[0] - x0, p[2] - z0) / m_pWorld->m_fScale, 0.5) << "idle on the pad";
    EXPECT_NEAR(ReadMotors(WheelJoints(*m_pPlane)[1]).fmax2, 6.0, 1e-6);
    int nFrames = 0;
    // The limit of 500 frames, or 5 s, keeps a plane that never gets going from hanging the test.
    while (m_pPlane->GetSpeed() < 16.0f && nFrames < 500) {
        Run(1, Keys(true, false, false, false));
        ++nFrames;
    }
    EXPECT_LT(nFrames, 500) << "full thrust takes it past 16";
    // The motors are set before the step within a frame, so one more frame is needed for them to
    // reflect the speed that ended the loop.
    Run(1, Keys(true, false, false, false));
    EXPECT_NEAR(ReadMotors(WheelJoints(*m_pPlane)[1]).fmax2, 0.2, 1e-6);
    EXPECT_EQ(m_pPlane->m_bGearDown, 1) << "never raised on the ground";
    // The ground is local to this test, so the fixture's pointer to it is dropped before it goes
    // out of scope.
    m_pGround = nullptr;
}

TEST_F(AirplaneFlight, AtCruiseItFliesLevelHandsOffAndFoldsItsGearOnlyWhenFast) {
    ASSERT_EQ(m_pPlane->Info->m_pActuatorList->Count(), 4);
    CUnitThruster& engine = *m_pPlane->Info->m_pEngineList->Get(0);
    ASSERT_NE(engine.m_body, nullptr);
    // The throttle is set by hand and Run then passes no keys, so the check at the end also shows
    // that idle controls leave the value alone.
    engine.m_value = formats::kDemoPlaneCruiseThrust;
    Launch(3200.0f, 600.0f, 500.0f, formats::kDemoPlaneCruiseSpeed);
    const double dStart = Height();
    // Each second is compared with the start and not with the second before it, so a slow steady
    // drift cannot slip through.
    for (int n = 0; n < 3; ++n) {
        Run(100);
        EXPECT_NEAR(Height(), dStart, 30.0) << (n + 1) * 100;
        EXPECT_NEAR(Heading(), 0.0, 10.0) << (n + 1) * 100;
        EXPECT_NEAR(m_pPlane->GetSpeed(), formats::kDemoPlaneCruiseSpeed, 10.0) << (n + 1) * 100;
    }
    EXPECT_EQ(m_pPlane->m_bGearDown, 1) << "slower than 150, the gear stays down";
    EXPECT_EQ(engine.m_value, formats::kDemoPlaneCruiseThrust) << "the throttle stays where it was left";
    // Sent on at 200 it is fast and high, and folds its gear.
    Launch(3200.0f, 600.0f, 500.0f, 200.0f);
    Run(10);
    // Speed 200 is over 150 and 600 units is over 200, so a tenth of a second is enough for the
    // gear to be sent up.
    EXPECT_EQ(m_pPlane->m_bGearDown, 0);
}

TEST_F(AirplaneFlight, PullingTheMouseBackRaisesTheElevatorAndItClimbs) {
    m_pPlane->Info->m_pEngineList->Get(0)->m_value = formats::kDemoPlaneCruiseThrust;
    Launch(3200.0f, 600.0f, 500.0f, formats::kDemoPlaneCruiseSpeed);
    // Half a second of level flight lets the launch settle, so that the height taken next is a
    // fair base for the climb.
    Run(50);
    const double dLevel = Height();
    UnitControlInput pull;
    pull.mouseY = kDemoPlaneClimbMouse;
    // The mouse pulls for half a second, and the second that follows without input gives the
    // raised nose time to turn into height.
    Run(50, pull);
    Run(100);
    EXPECT_GT(Height(), dLevel + 20.0);
}

}  // namespace
