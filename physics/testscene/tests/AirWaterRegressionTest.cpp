// Scripted runs of the demo aircraft and boat on the test ground: the helicopter's spin-up on the
// pad, its hands-off hover at collective 1.0 and the hover hold on Space; the aeroplane idle and
// rolling on the pad, in level flight hands-off and climbing; the boat settling in the basin,
// driven, and its propeller out of the water. The body's place and heading every 100 frames are
// checked against tables reviewed from a run (change one only in a commit that says why).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "models/part/PartModel.h"
#include "physics/kinds/AirplaneUnit.h"
#include "physics/kinds/BoatUnit.h"
#include "physics/kinds/HelicopterUnit.h"
#include "physics/records/BuoyancySet.h"
#include "physics/records/UnitThruster.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"

namespace {

using scene_test::Checkpoint;
using scene_test::DemoTreeScene;
using scene_test::Keys;

constexpr float kStartX = testscene::kDriveStart[0];
constexpr float kStartY = testscene::kDriveStart[1];
constexpr float kStartZ = testscene::kDriveStart[2];

class AirWaterRegression : public DemoTreeScene {};

// From rest the collective climbs a quarter a second whatever the keys, reaching 0.6 after 240
// frames, and the helicopter stays on its pad; then without keys it holds 0.6 there.
TEST_F(AirWaterRegression, HelicopterSpinsUpOnThePad) {
    CPhysicUnit* pUnit = Add("HEL_DemoHeli", kStartX, kStartY, kStartZ);
    ASSERT_NE(pUnit, nullptr);
    auto* pHeli = dynamic_cast<CHelicopterUnit*>(pUnit);
    ASSERT_NE(pHeli, nullptr) << "the name gives the helicopter class";
    std::vector<testscene::UnitReport> checkpoints;
    Run(20, Keys(""), &checkpoints);  // settles on its skids
    const testscene::UnitReport start = Report();
    pHeli->Throttle = 0.0f;
    // The rotor nodes come from the body model, which the scene builds without a device.
    const CPartModel* pBodyModel = pHeli->GetBodyPart()->ThirdPersonModel.get();
    ASSERT_NE(pBodyModel, nullptr);
    ASSERT_FALSE(pHeli->m_RotorNodes.empty());
    ASSERT_FALSE(pHeli->m_BlurNodes.empty());
    Run(1, Keys(""), &checkpoints);
    for (const std::int16_t nNode : pHeli->m_RotorNodes) EXPECT_EQ(pBodyModel->GetNodeVisible(nNode), 1);
    for (const std::int16_t nNode : pHeli->m_BlurNodes) EXPECT_EQ(pBodyModel->GetNodeVisible(nNode), 0);
    Run(239, Keys("S"), &checkpoints);
    EXPECT_NEAR(pHeli->Throttle, 0.6f, 1e-4f);
    Run(1, Keys(""), &checkpoints);  // the model follows the spun-up rotor
    for (const std::int16_t nNode : pHeli->m_RotorNodes) EXPECT_EQ(pBodyModel->GetNodeVisible(nNode), 0);
    for (const std::int16_t nNode : pHeli->m_BlurNodes) EXPECT_EQ(pBodyModel->GetNodeVisible(nNode), 1);
    Run(39, Keys(""), &checkpoints);
    EXPECT_FLOAT_EQ(pHeli->Throttle, 0.6f);
    const testscene::UnitReport parked = Report();
    EXPECT_LT(std::hypot(parked.position.x - start.position.x, parked.position.z - start.position.z), 1.0f);
    EXPECT_LT(std::fabs(parked.position.y - start.position.y), 1.0f) << "no lift-off at 0.6";
    ExpectCheckpoints(checkpoints, {{512.00f, 79.48f, 512.00f, 0.00f},
                                    {512.00f, 79.48f, 512.00f, 0.00f},
                                    {512.00f, 79.48f, 512.00f, 0.00f}});
}

// Level, 200 units up, at collective 1.0 and without keys, the collective stays exactly 1.0 and
// the height within a unit for 100 frames; Space there holds the hover.
TEST_F(AirWaterRegression, HelicopterHoversHandsOffAndHoldsOnSpace) {
    CPhysicUnit* pUnit = Add("HEL_DemoHeli", kStartX, 200.0f, kStartZ);
    ASSERT_NE(pUnit, nullptr);
    auto* pHeli = dynamic_cast<CHelicopterUnit*>(pUnit);
    ASSERT_NE(pHeli, nullptr);
    pHeli->Throttle = 1.0f;
    const float fStart = Report().position.y;
    std::vector<testscene::UnitReport> checkpoints;
    for (int i = 0; i < 100; ++i) {
        Run(1, Keys(""), &checkpoints);
        ASSERT_EQ(pHeli->Throttle, 1.0f) << i;
    }
    EXPECT_NEAR(Report().position.y, fStart, 1.0f);
    EXPECT_EQ(pHeli->m_bHover, 0);
    Run(100, Keys("_", 30, -20), &checkpoints);
    EXPECT_EQ(pHeli->m_bHover, 1);
    EXPECT_LT(Report().fTilt, 1.0f) << "no mouse steering reaches it";
    ExpectCheckpoints(checkpoints, {{512.00f, 279.48f, 512.00f, 0.00f}, {512.00f, 279.45f, 512.00f, 0.00f}});
}

// The helicopter's spin-up and climb repeat to the bit after another unit's run in between.
TEST_F(AirWaterRegression, HelicopterRunsRepeatToTheBit) {
    auto runHeli = [this]() {
        std::vector<testscene::UnitReport> checkpoints;
        m_pScene = std::make_unique<testscene::CRegressionScene>();
        std::string strReason;
        EXPECT_TRUE(m_pScene->Open(strReason)) << strReason;
        (void)Add("HEL_DemoHeli", kStartX, kStartY, kStartZ);
        Run(260, Keys(""), &checkpoints);
        Run(240, Keys("WA"), &checkpoints);
        return checkpoints;
    };
    const std::vector<testscene::UnitReport> first = runHeli();
    m_pScene = std::make_unique<testscene::CRegressionScene>();
    std::string strReason;
    ASSERT_TRUE(m_pScene->Open(strReason)) << strReason;
    (void)Add("CAR_Demo", kStartX, kStartY, kStartZ);
    Run(200, Keys("WD"));
    const std::vector<testscene::UnitReport> second = runHeli();
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_GT(first.back().position.y, first.front().position.y + 1.0f) << "W lifts it off";
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(std::memcmp(&first[i].position, &second[i].position, sizeof(CVector3)), 0) << i;
        EXPECT_EQ(std::memcmp(&first[i].fHeading, &second[i].fHeading, sizeof(float)), 0) << i;
    }
}

// The demo aeroplane's first thruster, its engine.
CUnitThruster& Engine(CPhysicUnit& plane) {
    return *plane.Info->m_pEngineList->Get(0);
}

// The brake the aeroplane's wheel joints hold, as the rigid-body library reports it: the value
// all its wheels share, or -1 when they differ or it has none.
double WheelBrake(const CPhysicUnit& plane) {
    double dBrake = -1.0;
    for (const auto& pJoint : plane.Joints) {
        if (pJoint->Joint == nullptr || pJoint->JointInfo->m_nWord[0] != 4) continue;
        const double d = dJointGetHinge2Param(pJoint->Joint, dParamFMax2);
        if (dBrake >= 0.0 && d != dBrake) return -1.0;
        dBrake = d;
    }
    return dBrake;
}

// Every part of the unit moving along +z at fSpeed (the unit's own speed measure).
void Launch(CPhysicUnit& unit, float fSpeed) {
    for (auto& pPart : unit.Parts) dBodySetLinearVel(pPart->Body, 0.0, 0.0, fSpeed / 3.0612245);
}

// How deep the demo boat's origin rides under the water once settled (game units), reviewed from
// a run.
constexpr float kBoatDraft = 6.99f;

// Where the thruster's point is in the world, in rigid-body units.
void ThrusterPoint(const CUnitThruster& thruster, dVector3 out) {
    dBodyGetRelPointPos(thruster.m_body, thruster.m_frame[12], thruster.m_frame[13], thruster.m_frame[14],
                        out);
}

// Idle on the pad the aeroplane's parked wheels hold it still; W's full thrust rolls it past speed
// 16, where the brake lets go, and it stays on its lowered gear.
TEST_F(AirWaterRegression, AeroplaneHoldsStillOnThePadAndRollsPastSixteen) {
    CPhysicUnit* pUnit = Add("AIRPLANE_DemoPlane", kStartX, kStartY, kStartZ);
    ASSERT_NE(pUnit, nullptr);
    auto* pPlane = dynamic_cast<CAirplaneUnit*>(pUnit);
    ASSERT_NE(pPlane, nullptr) << "the name gives the aeroplane class";
    ASSERT_NE(Engine(*pPlane).m_body, nullptr) << "the engine binds to the info model without a device";
    std::vector<testscene::UnitReport> checkpoints;
    Run(100, Keys(""), &checkpoints);  // settles on its wheels
    const testscene::UnitReport parked = Report();
    Run(200, Keys(""), &checkpoints);
    const testscene::UnitReport idle = Report();
    EXPECT_LT(std::hypot(idle.position.x - parked.position.x, idle.position.z - parked.position.z), 0.5f);
    EXPECT_NEAR(WheelBrake(*pPlane), 6.0, 1e-6) << "parked";
    int nFrames = 0;
    while (pPlane->GetSpeed() < 16.0f && nFrames < 500) {
        Run(1, Keys("W"), &checkpoints);
        ++nFrames;
    }
    ASSERT_LT(nFrames, 500) << "full thrust takes it past 16";
    Run(1, Keys("W"), &checkpoints);
    EXPECT_NEAR(WheelBrake(*pPlane), 0.2, 1e-6) << "rolling";
    EXPECT_EQ(pPlane->m_bGearDown, 1) << "never raised on the ground";
    EXPECT_NE(pPlane->GetGearAnimation(), CAirplaneUnit::GearAnimation::None)
        << "the body model has the gear";
    const testscene::UnitReport rolled = Report();
    EXPECT_GT(rolled.position.z - idle.position.z, 1.0f) << "forward, along its heading";
    ExpectCheckpoints(checkpoints, {{511.99f, 39.61f, 511.87f, 0.02f},
                                    {511.99f, 39.61f, 511.85f, 0.05f},
                                    {511.98f, 39.61f, 511.83f, 0.07f},
                                    {512.00f, 39.61f, 527.67f, 0.10f}});
}

// Started 600 units up at its cruise speed with the engine at its cruise setting, the aeroplane
// flies 300 frames hands-off within 30 units of its height and 10 degrees of its heading, its gear
// down (it is slower than 150); pulling the mouse back then raises the elevator and it climbs.
// Started as high at speed 200 it is fast and high: it folds its gear.
TEST_F(AirWaterRegression, AeroplaneCruisesHandsOffClimbsAndRaisesItsGearWhenFast) {
    CPhysicUnit* pUnit = Add("AIRPLANE_DemoPlane", 1024.0f, 600.0f, 64.0f);
    ASSERT_NE(pUnit, nullptr);
    auto* pPlane = dynamic_cast<CAirplaneUnit*>(pUnit);
    ASSERT_NE(pPlane, nullptr);
    Engine(*pPlane).m_value = formats::kDemoPlaneCruiseThrust;
    Launch(*pPlane, formats::kDemoPlaneCruiseSpeed);
    const testscene::UnitReport start = Report();
    std::vector<testscene::UnitReport> checkpoints;
    for (int n = 0; n < 3; ++n) {
        Run(100, Keys(""), &checkpoints);
        const testscene::UnitReport r = Report();
        EXPECT_NEAR(r.position.y, start.position.y, 30.0f) << (n + 1) * 100;
        EXPECT_NEAR(r.fHeading, start.fHeading, 10.0f) << (n + 1) * 100;
    }
    EXPECT_EQ(pPlane->m_bGearDown, 1) << "slower than 150: the gear stays down";
    EXPECT_EQ(Engine(*pPlane).m_value, formats::kDemoPlaneCruiseThrust) << "the throttle stays where it was";
    const float fLevel = Report().position.y;
    Run(50, Keys("", 0, 8), &checkpoints);  // the mouse pulled back
    Run(150, Keys(""), &checkpoints);
    EXPECT_GT(Report().position.y, fLevel + 20.0f) << "the elevator lifts the nose";
    ExpectCheckpoints(checkpoints, {{1024.00f, 640.82f, 716.94f, 0.00f},
                                    {1024.00f, 641.27f, 1369.29f, 0.00f},
                                    {1024.00f, 641.24f, 2021.28f, 0.00f},
                                    {1024.00f, 668.51f, 2653.72f, 0.00f},
                                    {1024.00f, 766.22f, 3183.19f, 0.00f}});

    m_pScene = std::make_unique<testscene::CRegressionScene>();
    std::string strReason;
    ASSERT_TRUE(m_pScene->Open(strReason)) << strReason;
    pPlane = dynamic_cast<CAirplaneUnit*>(Add("AIRPLANE_DemoPlane", 1024.0f, 600.0f, 64.0f));
    ASSERT_NE(pPlane, nullptr);
    Launch(*pPlane, 200.0f);
    Run(300, Keys(""));
    EXPECT_EQ(pPlane->m_bGearDown, 0) << "fast and high: the gear is up";
    EXPECT_EQ(pPlane->GetGearAnimation(), CAirplaneUnit::GearAnimation::Finished)
        << "its body model folded it";
}

// Placed in the basin the boat settles on its floaters (its vertical speed below 0.1 rigid-body
// units a second, two game units) at its reviewed draft; then W drives it forward along its heading.
TEST_F(AirWaterRegression, BoatSettlesInTheBasinAndWDrivesItForward) {
    constexpr float x = 768.0f, z = 1700.0f;
    ASSERT_EQ(kvcontent::TestGroundHeight(x, z), kvcontent::kTestGroundBasinFloor);
    CPhysicUnit* pUnit = Add("BOAT_DemoBoat", x, testscene::kWaterHeight, z);
    ASSERT_NE(pUnit, nullptr);
    ASSERT_NE(dynamic_cast<CBoatUnit*>(pUnit), nullptr) << "the name gives the boat class";
    ASSERT_EQ(pUnit->Info->m_pFloaterList->Count(), 4);
    std::vector<testscene::UnitReport> checkpoints;
    Run(300, Keys(""), &checkpoints);
    double dFastest = 0.0;
    for (int i = 0; i < 100; ++i) {
        Run(1, Keys(""), &checkpoints);
        dFastest = std::max(dFastest, std::fabs(dBodyGetLinearVel(pUnit->GetBodyPart()->Body)[1]));
    }
    EXPECT_LT(dFastest, 0.1) << "settled";
    const testscene::UnitReport settled = Report();
    EXPECT_NEAR(testscene::kWaterHeight - settled.position.y, kBoatDraft, 0.05f)
        << "its origin under the water";
    EXPECT_LT(settled.fTilt, 2.0f) << "level";
    Run(200, Keys("W"), &checkpoints);
    const testscene::UnitReport driven = Report();
    const float fForward = driven.position.z - settled.position.z;
    EXPECT_GT(fForward, 5.0f);
    EXPECT_LT(std::fabs(driven.position.x - settled.position.x), 0.1f * fForward);
    ExpectCheckpoints(checkpoints, {{768.00f, -57.55f, 1700.00f, 0.00f},
                                    {768.00f, -57.16f, 1700.00f, 0.00f},
                                    {768.00f, -57.04f, 1700.00f, 0.00f},
                                    {768.00f, -56.99f, 1700.00f, 0.00f},
                                    {768.00f, -56.88f, 1706.09f, 0.00f},
                                    {768.00f, -56.81f, 1746.65f, 0.00f}});
}

// Dropped into the basin from above the water, the boat falls the same to the bit with W held
// as without it while its propeller is above the water, although W has raised the propeller's
// value: out of the water it pushes nothing. Once the stern is under, W drives it.
TEST_F(AirWaterRegression, BoatPropellerAboveTheWaterGivesNoThrust) {
    struct Pose {
        dReal position[3], velocity[3];
    };
    const auto drop = [this](const UnitControlInput& input, std::vector<Pose>& poses) -> CPhysicUnit* {
        m_pScene = std::make_unique<testscene::CRegressionScene>();
        std::string strReason;
        EXPECT_TRUE(m_pScene->Open(strReason)) << strReason;
        CPhysicUnit* pUnit = Add("BOAT_DemoBoat", 768.0f, testscene::kWaterHeight + 20.0f, 1700.0f);
        if (pUnit == nullptr) return nullptr;
        const CUnitThruster& propeller = *pUnit->Info->m_pEngineList->Get(0);
        EXPECT_NE(propeller.m_body, nullptr);
        EXPECT_NE(propeller.m_bUnderwaterOnly, 0);
        const double dWater = testscene::kWaterHeight * m_pScene->World().m_fScale;
        for (int i = 0; i < 1000; ++i) {
            dVector3 point;
            ThrusterPoint(propeller, point);
            if (point[1] <= dWater) break;
            Run(1, input);
            Pose pose;
            const dBodyID body = pUnit->GetBodyPart()->Body;
            std::memcpy(pose.position, dBodyGetPosition(body), sizeof pose.position);
            std::memcpy(pose.velocity, dBodyGetLinearVel(body), sizeof pose.velocity);
            poses.push_back(pose);
        }
        return pUnit;
    };
    std::vector<Pose> still, driven;
    ASSERT_NE(drop(Keys(""), still), nullptr);
    CPhysicUnit* pUnit = drop(Keys("W"), driven);
    ASSERT_NE(pUnit, nullptr);
    ASSERT_GT(driven.size(), 5u);
    ASSERT_LT(driven.size(), 1000u);
    ASSERT_EQ(driven.size(), still.size());
    for (std::size_t i = 0; i < driven.size(); ++i)
        ASSERT_EQ(std::memcmp(&driven[i], &still[i], sizeof(Pose)), 0) << "frame " << i + 1;
    EXPECT_GT(pUnit->Info->m_pEngineList->Get(0)->m_value, 0.0f) << "W has raised the value all along";
    const float fEntry = Report().position.z;
    Run(200, Keys("W"));
    EXPECT_GT(Report().position.z, fEntry + 5.0f) << "in the water it drives";
}

// The aeroplane's and the boat's runs repeat to the bit in one process, in either order: every
// run starts from a fresh scene, the seeded generator and the clock's start.
TEST_F(AirWaterRegression, AeroplaneAndBoatRunsRepeatToTheBitInEitherOrder) {
    const auto run = [this](const char* szName, float x, float y, float z, const char* szKeys) {
        m_pScene = std::make_unique<testscene::CRegressionScene>();
        std::string strReason;
        EXPECT_TRUE(m_pScene->Open(strReason)) << strReason;
        std::vector<testscene::UnitReport> checkpoints;
        if (Add(szName, x, y, z) == nullptr) return checkpoints;
        Run(200, Keys(""), &checkpoints);
        Run(200, Keys(szKeys), &checkpoints);
        return checkpoints;
    };
    const auto plane = [&run]() { return run("AIRPLANE_DemoPlane", kStartX, kStartY, kStartZ, "WA"); };
    const auto boat = [&run]() {
        return run("BOAT_DemoBoat", 768.0f, testscene::kWaterHeight, 1700.0f, "WD");
    };
    const std::vector<testscene::UnitReport> planeFirst = plane();
    const std::vector<testscene::UnitReport> boatSecond = boat();
    const std::vector<testscene::UnitReport> boatFirst = boat();
    const std::vector<testscene::UnitReport> planeSecond = plane();
    ASSERT_EQ(planeFirst.size(), 4u);
    ASSERT_EQ(boatFirst.size(), 4u);
    EXPECT_GT(planeFirst.back().fSpeed, planeFirst[1].fSpeed) << "W moves it";
    EXPECT_GT(boatFirst.back().position.z, boatFirst[1].position.z + 1.0f) << "W moves it";
    const auto same = [](const std::vector<testscene::UnitReport>& a,
                         const std::vector<testscene::UnitReport>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(std::memcmp(&a[i].position, &b[i].position, sizeof(CVector3)), 0) << i;
            EXPECT_EQ(std::memcmp(&a[i].fHeading, &b[i].fHeading, sizeof(float)), 0) << i;
            EXPECT_EQ(std::memcmp(&a[i].fSpeed, &b[i].fSpeed, sizeof(float)), 0) << i;
        }
    };
    same(planeFirst, planeSecond);
    same(boatFirst, boatSecond);
}

}  // namespace
