// The helicopter's own laws on the demo helicopter: the collective's ramps, the ground effect,
// lift, damping, drag and righting read back as the body's force and torque accumulators, the
// held skids, the hover hold, the rotor animation on its body model, and a hands-off hover in a
// world step.
#include <gtest/gtest.h>
#include <kv/testing/TempInstallTree.h>

#include <cmath>

#include "engine/file/DataFolders.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/terrain/Terrain.h"
#include "physics/kinds/HelicopterUnit.h"
#include "physics/kinds/tests/AirWaterKindSupport.h"
#include "physics/records/UnitThruster.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"

namespace {

using namespace kinds_test;

// Checks the helicopter unit by setting its state by hand, calling one of its methods and
// comparing the outcome with numbers worked out beforehand. In HelicopterLaws, ApplyControl turns
// keys into the collective kept in Throttle, and StepDynamics turns that collective into force and
// torque on the ODE body. Except in the final hover test the world is not stepped, so the
// accumulators keep what StepDynamics added until a test clears them, and velocities stay as set.
// HelicopterRotor writes mesh files first and creates the unit afterwards, because it checks what
// UpdateModel does to the bones and nodes of the loaded model.
std::string HeliBytes() {
    std::string bytes;
    EXPECT_TRUE(formats::WriteDemoHeliPhy(bytes));
    return bytes;
}

class HelicopterLaws : public unit_test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        m_pHeli = AddKind<CHelicopterUnit>(*m_pWorld, HeliBytes());
        ASSERT_NE(m_pHeli, nullptr);
        // The record's own drag values are zeroed, so the expected forces below hold no term for
        // them; the drag in DampingAndDragOpposeTheMotion comes on top of these settings.
        m_pHeli->Info->m_fAirDrag = 0.0f;
        m_pHeli->Info->m_fWaterDrag = 0.0f;
        // The ramps scale with this frame time: a quarter per second becomes 0.0025 a frame, which
        // the expected collectives are built on.
        m_pWorld->m_fFrameTime = 0.01f;
        m_body = m_pHeli->GetBodyPart()->Body;
        dMass mass;
        dBodyGetMass(m_body, &mass);
        m_dMass = mass.mass;
    }
    void TearDown() override {
        // The lift test points the world at a terrain on its own stack, which is gone by the time
        // this runs. The pointer has to be cleared before the base fixture tears the world down.
        m_pWorld->m_pTerrain = nullptr;
        WorldFixture::TearDown();
    }
    // Turns the body about the world's z axis by fDegrees (its up axis leans towards -x).
    void Tilt(double fDegrees) {
        dMatrix3 tilt;
        dRFromAxisAndAngle(tilt, 0.0, 0.0, 1.0, fDegrees * M_PI / 180.0);
        const dReal* R0 = m_rest;
        dMatrix3 R;
        // The tilt is multiplied on the left, so it turns about the world's axis and not the
        // body's. It starts from m_rest each time, so angles are absolute and do not add up from
        // case to case; SaveRest must have run first, or the product is a zero matrix.
        dMultiply0_333(R, tilt, R0);
        dBodySetRotation(m_body, R);
    }
    // ODE returns a pointer into the body itself, so the values are copied before Tilt overwrites
    // them.
    void SaveRest() { std::memcpy(m_rest, dBodyGetRotation(m_body), sizeof m_rest); }
    // One frame of the local driver's input.
    void Frame(const UnitControlInput& input) { m_pHeli->ApplyControl(input); }

    CHelicopterUnit* m_pHeli = nullptr;
    dBodyID m_body = nullptr;
    // Mass of the body part alone, without the skids; the expected lift is 15 times this at
    // collective 1.0.
    double m_dMass = 0.0;
    dMatrix3 m_rest = {};
};

TEST_F(HelicopterLaws, SpinUpRisesAQuarterPerSecondToPointSixWhateverTheKeys) {
    ASSERT_TRUE(m_pHeli->SetLocalSeat(0));
    AddFrameContact(*m_pHeli);  // on the pad
    // 239 frames of 0.0025 give 0.5975, one frame short of 0.6. S is pressed on every other frame
    // to show that it does not slow the spin-up.
    for (int i = 0; i < 239; ++i) Frame(Keys(false, i % 2 == 0, false, false));
    EXPECT_LT(m_pHeli->Throttle, 0.6f);
    EXPECT_NEAR(m_pHeli->Throttle, 0.5975f, 1e-4);
    Frame(Keys(false, false, false, false));
    EXPECT_NEAR(m_pHeli->Throttle, 0.6f, 1e-4);
    // The contact matters here: in the air and without keys the collective would go on towards
    // 1.0.
    for (int i = 0; i < 10; ++i) Frame(Keys(false, false, false, false));
    EXPECT_FLOAT_EQ(m_pHeli->Throttle, 0.6f) << "on the ground without keys it holds 0.6";
}

TEST_F(HelicopterLaws, CollectiveTable) {
    ASSERT_TRUE(m_pHeli->SetLocalSeat(0));
    // The demo's rate and return rate, frames of 0.01 s; its limits kDemoHeliMaxCollective and 0.
    constexpr float kMax = formats::kDemoHeliMaxCollective;
    // Change per frame while a key is held (r) and while the collective drifts back without keys
    // (q).
    constexpr float r = 0.01f * formats::kDemoHeliCollectiveRate;
    constexpr float q = 0.01f * formats::kDemoHeliCollectiveReturn;
    // The starting values near a limit are chosen so that a full step would overshoot. From 0.6 +
    // 0.6r, S would reach 0.6 - 0.4r and must stop at 0.6; from 1 + 0.8q the drift would reach 1 -
    // 0.2q and must land on 1. On the ground without keys the drop from 0.9 to 0.6 happens in a
    // single frame, not as a ramp.
    const struct {
        const char* szWhat;
        float fFrom;
        UnitControlInput keys;
        bool bGround;
        float fExpect;
    } cases[] = {
        {"W raises", 0.6f, Keys(true, false, false, false), false, 0.6f + r},
        {"W stops at the maximum", kMax - 0.001f, Keys(true, false, false, false), false, kMax},
        {"S lowers", 0.9f, Keys(false, true, false, false), false, 0.9f - r},
        {"S stops at 0.6", 0.6f + 0.6f * r, Keys(false, true, false, false), true, 0.6f},
        {"W wins over S", 0.9f, Keys(true, true, false, false), false, 0.9f + r},
        {"ground, no keys: 0.6", 0.9f, Keys(false, false, false, false), true, 0.6f},
        {"air, no keys, below 1: up", 0.9f, Keys(false, false, false, false), false, 0.9f + q},
        {"air, no keys, above 1: down", 1.2f, Keys(false, false, false, false), false, 1.2f - q},
        {"air, no keys, near 1: exactly 1", 1.0f + 0.8f * q, Keys(false, false, false, false), false, 1.0f},
        {"air, no keys, near 1 below: exactly 1", 1.0f - 0.8f * q, Keys(false, false, false, false), false,
         1.0f},
        {"spinning up ignores S", 0.3f, Keys(false, true, false, false), false, 0.3025f},
    };
    for (const auto& c : cases) {
        m_pHeli->Throttle = c.fFrom;
        // Contacts left from the previous case would turn an air case into a ground case.
        m_pHeli->StepContacts.clear();
        if (c.bGround) AddFrameContact(*m_pHeli);
        Frame(c.keys);
        EXPECT_NEAR(m_pHeli->Throttle, c.fExpect, 1e-6) << c.szWhat;
    }
    m_pHeli->Throttle = 1.0f;
    for (int i = 0; i < 100; ++i) Frame(Keys(false, false, false, false));
    // Compared exactly, because a drift that stepped back and forth around 1.0 would stay within a
    // tolerance and go unnoticed.
    EXPECT_EQ(m_pHeli->Throttle, 1.0f) << "in the air it settles at exactly 1.0";
}

TEST_F(HelicopterLaws, CollectiveIsClampedToTheNegatedMinimumBelow) {
    ASSERT_TRUE(m_pHeli->SetLocalSeat(0));
    m_pHeli->Info->m_fMaxReverse = -0.7f;  // a minimum given as -0.7 holds the collective at 0.7 and up
    // 0.65 is past the spin-up but already under the floor of 0.7, so the clamp has to raise the
    // value although S asks for less.
    m_pHeli->Throttle = 0.65f;
    Frame(Keys(false, true, false, false));
    EXPECT_FLOAT_EQ(m_pHeli->Throttle, 0.7f);
}

TEST_F(HelicopterLaws, WithoutADriverTheCollectiveReturnsToZeroUnlessBlending) {
    m_pHeli->Throttle = 0.9f;
    // No seat was taken, so the W key has no effect and the collective falls by one return step.
    Frame(Keys(true, false, false, false));
    EXPECT_NEAR(m_pHeli->Throttle, 0.9f - 0.01f * formats::kDemoHeliCollectiveReturn, 1e-6);
    // Less than one return step above zero: the fall must end at exactly 0 and not go negative.
    m_pHeli->Throttle = 0.003f;
    Frame(Keys(false, false, false, false));
    EXPECT_EQ(m_pHeli->Throttle, 0.0f);
    m_pHeli->Throttle = 0.9f;
    // With a remote state present the collective is left as it is, where the same call without one
    // lowered it above.
    m_pHeli->HasRemoteState = true;
    Frame(Keys(false, false, false, false));
    EXPECT_EQ(m_pHeli->Throttle, 0.9f);
}

TEST_F(HelicopterLaws, SpaceInTheAirHoldsTheHoverAndZeroesMouseSteering) {
    ASSERT_TRUE(m_pHeli->SetLocalSeat(0));
    // A mouse-driven thruster shows the input the base control hands on.
    m_pHeli->Info->m_pEngineList = std::make_unique<EngineList>();
    m_pHeli->Info->m_pEngineList->m_thrusters.push_back(std::make_unique<CUnitThruster>());
    CUnitThruster& probe = *m_pHeli->Info->m_pEngineList->m_thrusters[0];
    // A thruster of this kind takes mouseX as its input, which makes the steering visible from
    // outside.
    probe.m_kind = 3;
    m_pHeli->Throttle = 1.0f;
    // Space holds the hover in the air alone. On the ground, or without Space, the flag is 0 and
    // the mouse value 7 passes through.
    const struct {
        bool bSpace, bGround;
        std::uint8_t nHover;
        std::int32_t nMouse;
    } cases[] = {{true, false, 1, 0}, {true, true, 0, 7}, {false, false, 0, 7}};
    for (const auto& c : cases) {
        m_pHeli->StepContacts.clear();
        if (c.bGround) AddFrameContact(*m_pHeli);
        UnitControlInput input = Keys(false, false, false, false, c.bSpace);
        input.mouseX = 7;
        input.mouseY = -3;
        // A value that no case expects, so a thruster that was not written to cannot pass by
        // keeping an old result.
        probe.m_input = -99;
        Frame(input);
        EXPECT_EQ(m_pHeli->m_bHover, c.nHover);
        EXPECT_EQ(probe.m_input, c.nMouse);
    }
    // The last case left the flag at 0, so it is set again to give Respawn something to clear.
    m_pHeli->m_bHover = 1;
    (void)m_pHeli->Respawn();  // the hover hold goes whatever the base answers
    EXPECT_EQ(m_pHeli->m_bHover, 0);
}

// The expected values follow (1 - h / 120) squared, with heights below 30 counted as 30 and
// nothing from 120 up. At 60 that is 0.5 squared, 0.25; at 10 it is 0.75 squared, 0.5625.
TEST(HelicopterGroundEffect, FactorByHeight) {
    const struct {
        float fHeight, fExpect;
    } cases[] = {{0.0f, 0.5625f},  {10.0f, 0.5625f},
                 {30.0f, 0.5625f}, {60.0f, 0.25f},
                 {90.0f, 0.0625f}, {119.0f, (1.0f - 119.0f / 120.0f) * (1.0f - 119.0f / 120.0f)},
                 {120.0f, 0.0f},   {1000.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CHelicopterUnit::GroundEffect(c.fHeight), c.fExpect, 1e-6) << c.fHeight;
}

TEST_F(HelicopterLaws, LiftBalancesGravityAtOneAndGrowsInGroundEffect) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(nullptr, nullptr, 1, 1, 16, 16, 100.0f, 16));
    // The factor is (1 + 0.3 * ground effect) * collective squared. At 60 units and collective 0.8
    // this is 1.075 * 0.64 = 0.688; half collective without terrain gives 0.25, not 0.5.
    const struct {
        const char* szWhat;
        bool bTerrain;
        float fHeight;
        bool bContact;
        float fCollective;
        double dFactor;  // of the weight
    } cases[] = {
        {"no terrain", false, 300.0f, false, 1.0f, 1.0},
        {"high above the terrain", true, 300.0f, false, 1.0f, 1.0},
        {"low: ground effect", true, 10.0f, false, 1.0f, 0.5625 * 0.3 + 1.0},
        {"low but touching: none", true, 10.0f, true, 1.0f, 1.0},
        {"half collective", false, 300.0f, false, 0.5f, 0.25},
        {"at 60 units", true, 60.0f, false, 0.8f, (0.25 * 0.3 + 1.0) * 0.64},
    };
    for (const auto& c : cases) {
        m_pWorld->m_pTerrain = c.bTerrain ? &terrain : nullptr;
        PlaceBody(*m_pHeli, *m_pWorld, 800.0f, c.fHeight, 800.0f);
        // The ground effect is switched off through Contacts, while the collective cases above set
        // the ground state through StepContacts.
        m_pHeli->Contacts.clear();
        if (c.bContact) m_pHeli->Contacts.push_back(CPhysicContact{});
        m_pHeli->Throttle = c.fCollective;
        // Leftover velocity would bring damping and drag into the reading.
        dBodySetLinearVel(m_body, 0.0, 0.0, 0.0);
        dBodySetAngularVel(m_body, 0.0, 0.0, 0.0);
        // ODE empties the accumulators in a world step, and none runs here, so without this the
        // cases would add up. Gravity is also applied in that step, which is why the force read
        // below is the lift alone.
        ClearBodyForces(*m_pHeli);
        ASSERT_TRUE(m_pHeli->StepDynamics());
        const dReal* f = dBodyGetForce(m_body);
        EXPECT_NEAR(f[1], 15.0 * m_dMass * c.dFactor, 1e-5 * m_dMass) << c.szWhat;
        EXPECT_NEAR(f[0], 0.0, 1e-9) << c.szWhat;
        EXPECT_NEAR(f[2], 0.0, 1e-9) << c.szWhat;
    }
}

TEST_F(HelicopterLaws, ATiltedRotorPullsSidewaysTwiceAndRightsTheBodyPastFortyTwoDegrees) {
    SaveRest();
    m_pHeli->Throttle = 1.0f;
    // Without hover, the expected torque fits the degrees past 42 with a cap of 10: 50 gives 8,
    // and 70 would give 28 but is held to 10. Hover adds 4 on top, also at 20 degrees where the
    // plain righting is still zero. Half a degree gives none.
    const struct {
        double dTilt;
        bool bHover;
        double dRighting;
    } cases[] = {{0.5, false, 0.0},  {20.0, false, 0.0},  {20.0, true, 4.0}, {50.0, false, 8.0},
                 {50.0, true, 12.0}, {70.0, false, 10.0}, {70.0, true, 14.0}};
    for (const auto& c : cases) {
        Tilt(c.dTilt);
        m_pHeli->m_bHover = c.bHover ? 1 : 0;
        dBodySetLinearVel(m_body, 0.0, 0.0, 0.0);
        dBodySetAngularVel(m_body, 0.0, 0.0, 0.0);
        ClearBodyForces(*m_pHeli);
        ASSERT_TRUE(m_pHeli->StepDynamics());
        // Full lift at collective 1.0 without terrain. At 20 degrees the body gets 0.94 L upwards
        // and 2 * 0.342 L = 0.684 L sideways; hover does not change the force.
        const double L = 15.0 * m_dMass;
        const double a = c.dTilt * M_PI / 180.0;
        const dReal* f = dBodyGetForce(m_body);
        // The up axis leans towards -x: the lift's horizontal part counts twice.
        EXPECT_NEAR(f[0], -2.0 * L * std::sin(a), 1e-6) << c.dTilt;
        EXPECT_NEAR(f[1], L * std::cos(a), 1e-6) << c.dTilt;
        EXPECT_NEAR(f[2], 0.0, 1e-9) << c.dTilt;
        const dReal* t = dBodyGetTorque(m_body);
        const double dTorque = c.dTilt >= 1.0 ? c.dRighting : 0.0;
        // Turning back about -z brings the up axis back from -x.
        EXPECT_NEAR(t[2], -dTorque, 1e-5) << c.dTilt << (c.bHover ? " hover" : "");
        EXPECT_NEAR(t[0], 0.0, 1e-6);
        EXPECT_NEAR(t[1], 0.0, 1e-9);
    }
}

TEST_F(HelicopterLaws, DampingAndDragOpposeTheMotion) {
    m_pHeli->Throttle = 0.0f;  // no lift
    // Set once for all cases: StepDynamics adds torque but nothing integrates it, so the spin
    // stays the same. The torque is -8 times each component, so 0.5, -1 and 2 give -4, 8 and -16.
    dBodySetAngularVel(m_body, 0.5, -1.0, 2.0);
    // Drag fits 0.04 * distance squared with a least value of 0.2: 3.0 gives 0.36 and 10.0 gives
    // 4.0, while 2.0 would give 0.16 and is raised to 0.2. At 0.05 the movement is too small to
    // count and there is no force.
    const struct {
        double dStep, dForce;
    } cases[] = {{0.05, 0.0}, {0.11, 0.2}, {2.0, 0.2}, {3.0, 0.36}, {10.0, 4.0}};
    for (const auto& c : cases) {
        SetStepDistance(*m_pHeli, *m_pWorld, c.dStep);
        ClearBodyForces(*m_pHeli);
        ASSERT_TRUE(m_pHeli->StepDynamics());
        EXPECT_NEAR(dBodyGetForce(m_body)[2], -c.dForce, 1e-6) << c.dStep;
        const dReal* t = dBodyGetTorque(m_body);
        EXPECT_NEAR(t[0], -4.0, 1e-9);
        EXPECT_NEAR(t[1], 8.0, 1e-9);
        EXPECT_NEAR(t[2], -16.0, 1e-9);
    }
}

TEST_F(HelicopterLaws, SkidsAreHeld) {
    ASSERT_TRUE(m_pHeli->StepDynamics());
    const std::vector<dJointID> skids = WheelJoints(*m_pHeli);
    ASSERT_EQ(skids.size(), 2u);
    for (dJointID j : skids) {
        // A motor with target speed 0 and a force limit of 10 acts as a brake on both hinge axes,
        // and equal low and high stops at 0 lock the first axis straight.
        const Hinge2Motors m = ReadMotors(j);
        EXPECT_EQ(m.vel, 0.0);
        EXPECT_EQ(m.fmax, 10.0);
        EXPECT_EQ(m.vel2, 0.0);
        EXPECT_EQ(m.fmax2, 10.0);
        EXPECT_EQ(m.lo, 0.0);
        EXPECT_EQ(m.hi, 0.0);
        EXPECT_NEAR(m.fudge, 0.01, 1e-6);
    }
}

TEST_F(HelicopterLaws, AnInactiveHelicopterDoesNothing) {
    ASSERT_TRUE(m_pHeli->SetLocalSeat(0));
    m_pHeli->EnableBodies(false);
    // The unit's count of enabled bodies is refreshed after they are switched off, before the
    // calls that must find it inactive.
    m_pHeli->CountEnabledBodies();
    // Collective 1.0 would lift with 15 times the mass and W would raise it, so an unchanged value
    // and zero force show that both calls stopped early.
    m_pHeli->Throttle = 1.0f;
    EXPECT_FALSE(m_pHeli->ApplyControl(Keys(true, false, false, false)));
    EXPECT_EQ(m_pHeli->Throttle, 1.0f);
    ClearBodyForces(*m_pHeli);
    EXPECT_FALSE(m_pHeli->StepDynamics());
    EXPECT_EQ(dBodyGetForce(m_body)[1], 0.0);
}

TEST_F(HelicopterLaws, HandsOffAtOneItHoldsItsHeight) {
    ASSERT_TRUE(m_pHeli->SetLocalSeat(0));
    // 200 units up, level and still, collective 1.0, no keys; nothing below.
    const dReal* p0 = dBodyGetPosition(m_body);
    // Worked out before the loop, because p0 points into the body and changes once that body is
    // moved. The height is converted from world units to the simulation's scale.
    const double dOffset = 200.0 * m_pWorld->m_fScale - p0[1];
    // All parts move by the same offset; moving the body alone would stretch the joints to the
    // skids and pull the craft about.
    for (auto& pPart : m_pHeli->Parts) {
        const dReal* p = dBodyGetPosition(pPart->Body);
        dBodySetPosition(pPart->Body, p[0], p[1] + dOffset, p[2]);
    }
    const double dStart = dBodyGetPosition(m_body)[1] / m_pWorld->m_fScale;
    // ODE's solver may draw on its random generator, so a fixed seed keeps the run repeatable.
    dRandSetSeed(1);
    m_pHeli->Throttle = 1.0f;
    for (int i = 0; i < 100; ++i) {
        // The order matters: the collective must be set before StepDynamics turns it into lift,
        // and the lift must be on the body before the world step uses and clears it.
        m_pHeli->ApplyControl(Keys(false, false, false, false));
        m_pHeli->Update();
        m_pHeli->StepDynamics();
        ASSERT_EQ(m_pWorld->Step(), 1);
        ASSERT_EQ(m_pHeli->Throttle, 1.0f) << i;
    }
    const double dEnd = dBodyGetPosition(m_body)[1] / m_pWorld->m_fScale;
    EXPECT_NEAR(dEnd, dStart, 1.0);
}

// The demo helicopter with its body mesh, and one without rotor nodes.
class HelicopterRotor : public texture_test::RecordRendererFixture<unit_test::WorldFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture<unit_test::WorldFixture>::SetUp();
        m_pWorld->m_pApp = &m_renderer;
        m_pWorld->m_fFrameTime = 0.1f;
        // The meshes have to be on disk before a unit is created, since its model is there to be
        // checked right after AddKind. That is why the tests create the helicopter themselves and
        // not this method.
        ASSERT_TRUE(WriteMesh("HEL_DemoHeli_Body", formats::MakeDemoHeliBody()));
        ASSERT_TRUE(WriteMesh("HEL_DemoHeli_Skid", formats::MakeDemoHeliSkid()));
        (void)SetupDataFolders();
    }
    bool WriteMesh(const std::string& name, const formats::PartMeshDesc& desc) {
        const std::vector<std::uint8_t> v = formats::PartMeshBytes(desc);
        return m_tree.WriteFile("StaticMesh/Vehicle/" + name + ".pkf", std::string(v.begin(), v.end()));
    }
    platform::testing::TempInstallTree m_tree;
};

TEST_F(HelicopterRotor, RotorBonesTurnAndTheBladesSwapForTheBlurAtPointSix) {
    CHelicopterUnit* pHeli = AddKind<CHelicopterUnit>(*m_pWorld, HeliBytes());
    ASSERT_NE(pHeli, nullptr);
    CPartModel* pModel = pHeli->GetBodyPart()->ThirdPersonModel.get();
    ASSERT_NE(pModel, nullptr);
    ASSERT_EQ(pHeli->m_RotorNodes.size(), 2u);
    ASSERT_EQ(pHeli->m_BlurNodes.size(), 2u);
    ASSERT_EQ(pHeli->m_ShadowNodes.size(), 2u);
    ASSERT_EQ(pHeli->m_FrontBones.size(), 1u);
    ASSERT_EQ(pHeli->m_BackBones.size(), 1u);
    const std::int16_t nFront = pHeli->m_FrontBones[0];
    EXPECT_EQ(pModel->m_BoneOverrides[static_cast<std::size_t>(nFront)], 1);
    // Slow, fast, then stopped: the last value also checks that the blades come back after the
    // blur.
    for (const float c : {0.3f, 0.8f, 0.0f}) {
        pHeli->Throttle = c;
        // The turn adds to the bone's current matrix, so the matrix is read afresh before every
        // update.
        CMatrix4 before;
        ASSERT_EQ(pModel->GetBoneMatrix(nFront, &before), 1);
        pHeli->UpdateModel();
        CMatrix4 after;
        ASSERT_EQ(pModel->GetBoneMatrix(nFront, &after), 1);
        // Below 0.6 the speed follows the sine of the collective: at 0.3 the turn is 0.1 * 0.454 *
        // -8.727, about -0.396 radians. From 0.6 up it is a fixed, slower -0.209, and at 0 the
        // bone must not move.
        const float b = c >= 0.6f ? 0.1f * -2.0943952f : 0.1f * std::sin(c * 1.5707964f) * -8.726646f;
        CMatrix4 turn = CMatrix4::Identity();
        turn.SetRotationAxis(CVector3(0.0f, 0.0f, 1.0f), b);
        const CMatrix4 expect = turn.Multiply(before);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(after.m[r][k], expect.m[r][k], 1e-5) << c;
        // Blades and their shadow nodes show below 0.6 and the blur nodes from 0.6 up, so the two
        // sets are never visible together.
        const std::int16_t nSlow = c < 0.6f ? 1 : 0;
        for (const std::int16_t n : pHeli->m_RotorNodes) EXPECT_EQ(pModel->GetNodeVisible(n), nSlow) << c;
        for (const std::int16_t n : pHeli->m_BlurNodes) EXPECT_EQ(pModel->GetNodeVisible(n), 1 - nSlow) << c;
        for (const std::int16_t n : pHeli->m_ShadowNodes)
            EXPECT_EQ(pModel->GetShadowNodeVisible(n), nSlow) << c;
    }
}

TEST_F(HelicopterRotor, WithoutRotorNodesItStillFlies) {
    formats::PartMeshDesc bare = formats::MakeDemoHeliBody();
    bare.name = "HEL_Bare_Body";
    // One bone, one node and one shadow node remain, and the controller list is cut to a single
    // empty entry to match the one bone.
    bare.bones.resize(1);
    bare.bones[0].name = "HEL_Bare_Seat";
    bare.nodes.resize(1);
    bare.shadowNodes.resize(1);
    bare.animation.controllers.assign(1, std::nullopt);
    ASSERT_TRUE(WriteMesh("HEL_Bare_Body", bare));
    formats::PhyPartSetRecord set = formats::DemoHeliPartSet();
    // The part names its mesh with .ASE, while WriteMesh stores the same base name as .pkf.
    set.parts[0].strName2 = "HEL_Bare_Body.ASE";
    CHelicopterUnit* pHeli =
        AddKind<CHelicopterUnit>(*m_pWorld, unit_test::PhyBytes(set, formats::DemoHeliInfo()));
    ASSERT_NE(pHeli, nullptr);
    // The model itself must load; otherwise the empty lists below would show a missing mesh and
    // not missing rotor nodes.
    ASSERT_NE(pHeli->GetBodyPart()->ThirdPersonModel, nullptr);
    EXPECT_TRUE(pHeli->m_RotorNodes.empty());
    EXPECT_TRUE(pHeli->m_FrontBones.empty());
    EXPECT_TRUE(pHeli->m_ShadowNodes.empty());
    pHeli->Throttle = 1.0f;
    // Must cope with empty bone and node lists, and the lift must not depend on them.
    pHeli->UpdateModel();
    EXPECT_TRUE(pHeli->StepDynamics());
    EXPECT_GT(dBodyGetForce(pHeli->GetBodyPart()->Body)[1], 0.0);
}

}  // namespace
