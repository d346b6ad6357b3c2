// The ground kinds' laws on single units in a world without a device: control ramps and clamps,
// the wheel motors read back through the rigid-body library by steer word, the quad bike's
// doubled suspension, the tank's skid-steering table and tracks, the lean controller, and the
// motorcycle's kick with its re-arming on a fake clock.
#include <gtest/gtest.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/file/DataFolders.h"
#include "physics/kinds/CarUnit.h"
#include "physics/kinds/FixedUnit.h"
#include "physics/kinds/KindWrappers.h"
#include "physics/kinds/MotorcycleUnit.h"
#include "physics/kinds/TankUnit.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "tools/kvcontent/formats/GroundUnitsWriter.h"

namespace {

constexpr double kTol = 1e-6;

UnitControlInput GroundKeys(const char* szKeys) {
    UnitControlInput input;
    input.forward = std::strchr(szKeys, 'W') != nullptr;
    input.back = std::strchr(szKeys, 'S') != nullptr;
    input.left = std::strchr(szKeys, 'A') != nullptr;
    input.right = std::strchr(szKeys, 'D') != nullptr;
    return input;
}

// Rates that tell the ramps apart: drive step 0.03 and return 0.03, steering step 0.04 and
// return 0.01 at 0.01 s a frame.
formats::PhyInfoRecord WithRates(formats::PhyInfoRecord info) {
    info.values[16] = 30.0f;  // the drive's limits forward and back
    info.values[17] = 10.0f;
    info.values[18] = 3.0f;
    info.values[19] = 3.0f;
    info.values[20] = 4.0f;
    info.values[21] = 1.0f;
    return info;
}

class GroundKinds : public unit_test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        m_pWorld->m_fFrameTime = 0.01f;
    }
    // Loads, builds, places 100 units up (clear of everything), wakes and adds a unit.
    template <class Kind>
    Kind* Add(const formats::PhyPartSetRecord& set, const formats::PhyInfoRecord& info) {
        auto pUnit = std::make_unique<Kind>(m_pWorld.get());
        std::string strReason;
        EXPECT_TRUE(unit_test::LoadBytes(*pUnit, unit_test::PhyBytes(set, info), strReason)) << strReason;
        if (!pUnit->Info) return nullptr;
        EXPECT_TRUE(pUnit->Create());
        (void)pUnit->SetupJoints();
        PhysicPose pose;
        pose.position[1] = 100.0f;
        pose.remember = true;
        pUnit->PlaceAt(pose);
        pUnit->EnableBodies(true);
        pUnit->CountEnabledBodies();
        EXPECT_TRUE(m_pWorld->AddUnit(pUnit.get()));
        return pUnit.release();
    }
    static const CPhysicUnitJoint* WheelJoint(const CPhysicUnit& unit, const char* szPart) {
        for (const auto& pJoint : unit.Joints)
            if (pJoint->Child != nullptr && std::strstr(pJoint->Child->PartInfo->m_szName, szPart) != nullptr)
                return pJoint.get();
        return nullptr;
    }
};

// The drive and steering ramps of the three driven ground kinds, row by row from a set start.
TEST_F(GroundKinds, ControlRampsAndClamps) {
    CPhysicUnit* units[3] = {
        Add<CCarUnit>(formats::DemoCarPartSet(), WithRates(formats::DemoCarInfo())),
        Add<CMotorcycleUnit>(formats::DemoBikePartSet(), WithRates(formats::DemoBikeInfo())),
        Add<CTankUnit>(formats::DemoTankPartSet(), WithRates(formats::DemoTankInfo()))};
    for (CPhysicUnit* pUnit : units) ASSERT_NE(pUnit, nullptr);
    enum { kCar, kBike, kTank };
    const struct {
        int nUnit;
        const char* szKeys;
        bool bLocal, bRemote;
        float v0, w0, v, w;
    } rows[] = {
        {kCar, "W", true, false, 0.0f, 0.0f, 0.03f, 0.0f},
        {kCar, "W", true, false, -1.0f, 0.0f, 0.0f, 0.0f},  // from reverse, first to 0
        {kCar, "S", true, false, 1.0f, 0.0f, 0.0f, 0.0f},   // from forward, first to 0
        {kCar, "S", true, false, 0.0f, 0.0f, -0.03f, 0.0f},
        {kCar, "WS", true, false, 0.5f, 0.0f, 0.53f, 0.0f},  // W wins
        {kCar, "", true, false, 0.5f, 0.0f, 0.47f, 0.0f},
        {kCar, "", true, false, -0.02f, 0.0f, 0.0f, 0.0f},
        {kCar, "W", true, false, 29.99f, 0.0f, 30.0f, 0.0f},
        {kCar, "S", true, false, -9.99f, 0.0f, -10.0f, 0.0f},
        {kCar, "A", true, false, 0.0f, 0.59f, 0.0f, 0.6f},
        {kCar, "D", true, false, 0.0f, -0.59f, 0.0f, -0.6f},
        {kCar, "AD", true, false, 0.0f, 0.0f, 0.0f, 0.04f},  // A wins
        {kCar, "", true, false, 0.0f, 0.03f, 0.0f, 0.0f},    // within the steering step: to 0
        {kCar, "", true, false, 0.0f, 0.05f, 0.0f, 0.04f},   // beyond it: by the return step
        {kBike, "A", true, false, 0.0f, 0.25f, 0.0f, 0.26f},
        {kBike, "D", true, false, 0.0f, -0.25f, 0.0f, -0.26f},
        {kBike, "", true, false, 0.0f, 0.03f, 0.0f, 0.02f},  // by the return step
        {kBike, "", true, false, 0.0f, -0.005f, 0.0f, 0.0f},
        {kTank, "A", true, false, 0.0f, 0.99f, 0.0f, 1.0f},
        {kTank, "", true, false, 0.0f, 0.03f, 0.0f, 0.02f},
        {kTank, "W", true, false, 0.0f, 0.0f, 0.03f, 0.0f},
        // Nobody drives here: both values return, whatever the keys, unless a state is blended in.
        {kCar, "W", false, false, 0.5f, 0.5f, 0.47f, 0.49f},
        {kBike, "A", false, false, 0.5f, 0.5f, 0.47f, 0.49f},
        {kTank, "S", false, false, -0.5f, -0.5f, -0.47f, -0.49f},
        {kCar, "W", false, true, 0.5f, 0.5f, 0.5f, 0.5f},
        {kTank, "", false, true, 0.5f, 0.5f, 0.5f, 0.5f},
    };
    for (const auto& row : rows) {
        CPhysicUnit& unit = *units[row.nUnit];
        SCOPED_TRACE(testing::Message()
                     << unit.Kind << " keys \"" << row.szKeys << "\" from " << row.v0 << ", " << row.w0);
        ASSERT_TRUE(unit.SetLocalSeat(row.bLocal ? 0 : -1));
        unit.EnableBodies(true);
        unit.CountEnabledBodies();
        unit.HasRemoteState = row.bRemote;
        unit.Throttle = row.v0;
        unit.Steer = row.w0;
        (void)unit.ApplyControl(GroundKeys(row.szKeys));
        EXPECT_NEAR(unit.Throttle, row.v, 1e-5);
        EXPECT_NEAR(unit.Steer, row.w, 1e-5);
    }
}

// The keys ramp a kind's drive and steering only while it is awake and the local player sits in
// a seat that drives it: asleep, nothing moves and the base control does not run; from the tank's
// gunner seat, or from no seat, the values return as for a unit nobody drives.
TEST_F(GroundKinds, KeysRampOnlyAnAwakeUnitFromADrivingSeat) {
    CPhysicUnit* units[3] = {
        Add<CCarUnit>(formats::DemoCarPartSet(), WithRates(formats::DemoCarInfo())),
        Add<CMotorcycleUnit>(formats::DemoBikePartSet(), WithRates(formats::DemoBikeInfo())),
        Add<CTankUnit>(formats::DemoTankPartSet(), WithRates(formats::DemoTankInfo()))};
    for (CPhysicUnit* pUnit : units) ASSERT_NE(pUnit, nullptr);
    enum { kCar, kBike, kTank };
    const struct {
        int nUnit;
        int nSeat;
        bool bAwake;
        bool bRuns;  // what ApplyControl answers: false asleep or without a seat
        float v, w;  // from 0.5, 0.5 with W and A held
    } rows[] = {
        {kCar, 0, false, false, 0.5f, 0.5f},  {kBike, 0, false, false, 0.5f, 0.5f},
        {kTank, 0, false, false, 0.5f, 0.5f}, {kCar, 0, true, true, 0.53f, 0.54f},
        {kBike, 0, true, true, 0.53f, 0.26f}, {kTank, 0, true, true, 0.53f, 0.54f},
        {kTank, 1, true, true, 0.47f, 0.49f}, {kCar, -1, true, false, 0.47f, 0.49f},
    };
    for (const auto& row : rows) {
        CPhysicUnit& unit = *units[row.nUnit];
        SCOPED_TRACE(testing::Message()
                     << unit.Kind << " seat " << row.nSeat << (row.bAwake ? " awake" : " asleep"));
        ASSERT_TRUE(unit.SetLocalSeat(row.nSeat));
        unit.EnableBodies(row.bAwake);
        unit.CountEnabledBodies();
        ASSERT_EQ(unit.IsActive(), row.bAwake);
        unit.HasRemoteState = false;
        unit.Throttle = 0.5f;
        unit.Steer = 0.5f;
        EXPECT_EQ(unit.ApplyControl(GroundKeys("WA")), row.bRuns);
        EXPECT_NEAR(unit.Throttle, row.v, 1e-5);
        EXPECT_NEAR(unit.Steer, row.w, 1e-5);
    }
}

// An asleep motorcycle ignores its rider, sets no wheel motor and adds no lean torque.
TEST_F(GroundKinds, AnInactiveMotorcycleDoesNothing) {
    auto* pBike = Add<CMotorcycleUnit>(formats::DemoBikePartSet(), formats::DemoBikeInfo());
    ASSERT_NE(pBike, nullptr);
    ASSERT_TRUE(pBike->SetLocalSeat(0));
    pBike->EnableBodies(false);
    pBike->CountEnabledBodies();
    ASSERT_FALSE(pBike->IsActive());
    pBike->Throttle = 1.0f;
    pBike->Steer = 0.1f;
    for (auto& pJoint : pBike->Joints) dJointSetHinge2Param(pJoint->Joint, dParamVel2, 7.0);
    CPhysicUnitPart* pBody = pBike->GetBodyPart();
    ASSERT_NE(pBody, nullptr);
    dMatrix3 R;
    dRFromAxisAndAngle(R, 0.0, 0.0, 1.0, 0.5);  // leaning: the controller would push
    dBodySetRotation(pBody->Body, R);
    dBodySetTorque(pBody->Body, 0.0, 0.0, 0.0);
    EXPECT_FALSE(pBike->ApplyControl(GroundKeys("WA")));
    EXPECT_FALSE(pBike->StepDynamics());
    EXPECT_EQ(pBike->Throttle, 1.0f);
    EXPECT_EQ(pBike->Steer, 0.1f);
    for (auto& pJoint : pBike->Joints) EXPECT_EQ(dJointGetHinge2Param(pJoint->Joint, dParamVel2), 7.0);
    const dReal* t = dBodyGetTorque(pBody->Body);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[1], 0.0);
    EXPECT_EQ(t[2], 0.0);
    EXPECT_FALSE(pBike->ApplyKick());
}

// The motorcycle's wheel motors by steer word: the rear (word 1) driven with its steering held
// straight, the front (word 0) a servo towards the steering value that rolls freely and brakes
// lightly only without drive.
TEST_F(GroundKinds, MotorcycleWheelMotorsBySteerWord) {
    auto* pBike = Add<CMotorcycleUnit>(formats::DemoBikePartSet(), formats::DemoBikeInfo());
    ASSERT_NE(pBike, nullptr);
    const CPhysicUnitJoint* pRear = WheelJoint(*pBike, "_B_Wheel");
    const CPhysicUnitJoint* pFront = WheelJoint(*pBike, "_F_Wheel");
    ASSERT_TRUE(pRear != nullptr && pFront != nullptr);
    ASSERT_EQ(pRear->JointInfo->m_nWord[1], 1u);
    ASSERT_EQ(pFront->JointInfo->m_nWord[1], 0u);
    for (const float v : {2.0f, 0.0f}) {
        SCOPED_TRACE(v);
        pBike->Throttle = v;
        pBike->Steer = 0.2f;
        const double fAngle = dJointGetHinge2Angle1(pFront->Joint);
        ASSERT_TRUE(pBike->StepDynamics());
        dJointID r = pRear->Joint;
        EXPECT_EQ(dJointGetHinge2Param(r, dParamVel), 0.0);
        EXPECT_NEAR(dJointGetHinge2Param(r, dParamFMax), 0.00001, kTol);
        EXPECT_EQ(dJointGetHinge2Param(r, dParamLoStop), 0.0);
        EXPECT_EQ(dJointGetHinge2Param(r, dParamHiStop), 0.0);
        EXPECT_NEAR(dJointGetHinge2Param(r, dParamFudgeFactor), 0.01, kTol);
        EXPECT_NEAR(dJointGetHinge2Param(r, dParamVel2), -(pRear->Child->WheelRatio * v), kTol);
        EXPECT_EQ(dJointGetHinge2Param(r, dParamFMax2), 20.0);
        dJointID f = pFront->Joint;
        const double e = std::min(0.1, std::max(-0.1, 0.2 - fAngle));
        EXPECT_NEAR(dJointGetHinge2Param(f, dParamVel), 20.0 * e, 1e-5);
        EXPECT_EQ(dJointGetHinge2Param(f, dParamFMax), 20.0);
        EXPECT_NEAR(dJointGetHinge2Param(f, dParamLoStop), -0.3, kTol);
        EXPECT_NEAR(dJointGetHinge2Param(f, dParamHiStop), 0.3, kTol);
        EXPECT_NEAR(dJointGetHinge2Param(f, dParamFudgeFactor), 0.1, kTol);
        EXPECT_EQ(dJointGetHinge2Param(f, dParamVel2), 0.0);
        EXPECT_NEAR(dJointGetHinge2Param(f, dParamFMax2), v == 0.0f ? 0.1 : 0.0, kTol);
    }
}

// The car's wheel motors by steer word; every wheel is driven, and without drive held still.
TEST_F(GroundKinds, CarWheelMotorsBySteerWord) {
    auto* pCar = Add<CCarUnit>(formats::DemoCarPartSet(), formats::DemoCarInfo());
    ASSERT_NE(pCar, nullptr);
    for (const float v : {1.5f, 0.0f}) {
        pCar->Throttle = v;
        pCar->Steer = 0.6f;
        std::vector<double> angles;
        for (const auto& pJoint : pCar->Joints)
            angles.push_back(pJoint->JointInfo->m_nWord[0] == 4 ? dJointGetHinge2Angle1(pJoint->Joint) : 0.0);
        ASSERT_TRUE(pCar->StepDynamics());
        int nWheels = 0, nSteered = 0;
        for (std::size_t i = 0; i < pCar->Joints.size(); ++i) {
            const CPhysicUnitJoint& joint = *pCar->Joints[i];
            if (joint.JointInfo->m_nWord[0] != 4) continue;
            SCOPED_TRACE(joint.Child->PartInfo->m_szName);
            ++nWheels;
            dJointID j = joint.Joint;
            if (joint.JointInfo->m_nWord[1] != 0) {
                EXPECT_EQ(dJointGetHinge2Param(j, dParamVel), 0.0);
                EXPECT_EQ(dJointGetHinge2Param(j, dParamFMax), 0.0);
                EXPECT_EQ(dJointGetHinge2Param(j, dParamLoStop), 0.0);
                EXPECT_EQ(dJointGetHinge2Param(j, dParamHiStop), 0.0);
                EXPECT_NEAR(dJointGetHinge2Param(j, dParamFudgeFactor), 0.01, kTol);
            } else {
                ++nSteered;
                const double e = std::min(0.1, std::max(-0.1, 0.6 - angles[i]));
                EXPECT_NEAR(dJointGetHinge2Param(j, dParamVel), 20.0 * e, 1e-5);
                EXPECT_EQ(dJointGetHinge2Param(j, dParamFMax), 10.0);
                EXPECT_NEAR(dJointGetHinge2Param(j, dParamLoStop), -0.75, kTol);
                EXPECT_NEAR(dJointGetHinge2Param(j, dParamHiStop), 0.75, kTol);
                EXPECT_NEAR(dJointGetHinge2Param(j, dParamFudgeFactor), 0.1, kTol);
            }
            EXPECT_NEAR(dJointGetHinge2Param(j, dParamVel2), -(joint.Child->WheelRatio * v), kTol);
            EXPECT_EQ(dJointGetHinge2Param(j, dParamFMax2), 10.0);
        }
        EXPECT_EQ(nWheels, 4);
        EXPECT_EQ(nSteered, 2);
    }
}

// Only a wheel part named exactly "CAR_ATV_Wheel_B" gets the suspension of twice the spring and
// damper; every other wheel the info block's own.
TEST_F(GroundKinds, TheQuadBikesRearWheelGetsTwiceTheStiffness) {
    for (const char* szName : {"CAR_ATV_Wheel_B", "CAR_ATV_Wheel_B2", "car_atv_wheel_b"}) {
        SCOPED_TRACE(szName);
        formats::PhyPartSetRecord set = formats::DemoCarPartSet();
        set.parts[3].strName = szName;
        auto* pCar = Add<CCarUnit>(set, formats::DemoCarInfo());
        ASSERT_NE(pCar, nullptr);
        const CPhysicInfo& info = *pCar->Info;
        double dCfm1, dErp1, dCfm2, dErp2;
        m_pWorld->SpringToSoftness(info.m_fSuspensionSpring, info.m_fSuspensionDamping, dCfm1, dErp1);
        m_pWorld->SpringToSoftness(2.0f * info.m_fSuspensionSpring, 2.0f * info.m_fSuspensionDamping, dCfm2,
                                   dErp2);
        ASSERT_NE(dCfm1, dCfm2);  // the same ratio of spring to damper: the same ERP, half the CFM
        for (const auto& pJoint : pCar->Joints) {
            if (pJoint->JointInfo->m_nWord[0] != 4) continue;
            const bool bDoubled = std::strcmp(szName, "CAR_ATV_Wheel_B") == 0 && pJoint->Child->Index == 3;
            EXPECT_NEAR(dJointGetHinge2Param(pJoint->Joint, dParamSuspensionERP), bDoubled ? dErp2 : dErp1,
                        1e-9)
                << pJoint->Child->PartInfo->m_szName;
            EXPECT_NEAR(dJointGetHinge2Param(pJoint->Joint, dParamSuspensionCFM), bDoubled ? dCfm2 : dCfm1,
                        1e-9)
                << pJoint->Child->PartInfo->m_szName;
        }
    }
}

// The demo tank's file with the skid-steering factors the tables below are written for (inner
// 0.83, outer -0.125), whatever the demo tank's own are.
formats::PhyInfoRecord TankInfoWithTableFactors() {
    formats::PhyInfoRecord info = formats::DemoTankInfo();
    info.values[36] = 0.83f;
    info.values[37] = -0.125f;
    return info;
}

// The skid-steering table: each side's wheel speed mixes the drive value with its factor (inner
// 0.83, outer -0.125) by the steering amount; the left side is inner while steering is positive,
// the right side while it is negative. Without drive neither side turns.
TEST_F(GroundKinds, TankSkidSteeringTable) {
    auto* pTank = Add<CTankUnit>(formats::DemoTankPartSet(), TankInfoWithTableFactors());
    ASSERT_NE(pTank, nullptr);
    const struct {
        float v, w, fLeft, fRight;
    } rows[] = {
        {2.0f, 0.5f, 1.83f, 0.875f},   {2.0f, -0.5f, 0.875f, 1.83f}, {2.0f, 0.0f, 2.0f, 2.0f},
        {2.0f, 1.0f, 1.66f, -0.25f},   {0.0f, 1.0f, 0.0f, 0.0f},     {0.0f, -1.0f, 0.0f, 0.0f},
        {-1.0f, 1.0f, -0.83f, 0.125f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.v << ", " << row.w);
        pTank->Throttle = row.v;
        pTank->Steer = row.w;
        ASSERT_TRUE(pTank->StepDynamics());
        int nLeft = 0, nRight = 0;
        for (const auto& pPart : pTank->Parts) {
            if (!pPart->IsWheel()) continue;
            (pPart->Role == kRoleWheel ? nLeft : nRight) += 1;
            dJointID j = pPart->ChildJoint->Joint;
            const float s = pPart->Role == kRoleWheel ? row.fLeft : row.fRight;
            EXPECT_NEAR(dJointGetHinge2Param(j, dParamVel2), -(pPart->WheelRatio * s), 1e-5);
            EXPECT_EQ(dJointGetHinge2Param(j, dParamFMax2), 5.0);
            EXPECT_EQ(dJointGetHinge2Param(j, dParamVel), 0.0);
            EXPECT_NEAR(dJointGetHinge2Param(j, dParamFMax), 0.01, kTol);
            EXPECT_EQ(dJointGetHinge2Param(j, dParamLoStop), 0.0);
            EXPECT_EQ(dJointGetHinge2Param(j, dParamHiStop), 0.0);
            EXPECT_NEAR(dJointGetHinge2Param(j, dParamFudgeFactor), 0.01, kTol);
        }
        EXPECT_EQ(nLeft, 5);
        EXPECT_EQ(nRight, 5);
    }
}

// The lean controller on a bike in the air: at rest it only rights its roll (torque about the
// forward axis of gain times the roll in degrees); moving at the full-lean speed it leans by the
// steering value over 0.0065 in degrees, at half that speed by half; pitched beyond 60 degrees it
// is turned back; spin is damped.
TEST_F(GroundKinds, LeanControllerTable) {
    auto* pBike = Add<CMotorcycleUnit>(formats::DemoBikePartSet(), formats::DemoBikeInfo());
    ASSERT_NE(pBike, nullptr);
    CPhysicUnitPart* pBody = pBike->GetBodyPart();
    ASSERT_NE(pBody, nullptr);
    const float fGain = formats::kDemoBikeLeanGain;
    const float fDamping = formats::kDemoBikeLeanDamping;
    const float fFull = formats::kDemoBikeFullLeanSpeed;
    dMatrix3 facing;  // the bike's rest rotation: local x up, local y along +z, local z along +x
    std::memcpy(facing, dBodyGetRotation(pBody->Body), sizeof facing);
    // A positive torque about the forward axis (+z) leans the bike to its left (-x): a roll to the
    // left is righted by a negative one, and a left turn (positive steering) leans it left.
    const struct {
        double fRoll;   // degrees about +z (towards -x, the bike's left)
        double fSpeed;  // along +z
        float w;
        double fSpin;             // about +y
        double fLocalY, fLocalZ;  // expected body-frame torque about the forward and side axes
    } rows[] = {
        {0.0, 0.0, 0.0f, 0.0, 0.0, 0.0},
        {20.0, 0.0, 0.0f, 0.0, -fGain * 20.0, 0.0},
        {-10.0, 0.0, 0.3f, 0.0, fGain * 10.0, 0.0},  // at rest the steering makes no lean
        {0.0, fFull, 0.1f, 0.0, fGain * 15.384615, 0.0},
        {0.0, fFull * 2.0, 0.1f, 0.0, fGain * 15.384615, 0.0},
        {0.0, fFull * 0.5, 0.1f, 0.0, fGain * 7.6923075, 0.0},
        {0.0, 0.0, 0.0f, 2.0, 0.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fRoll << " deg, speed " << row.fSpeed << ", w " << row.w);
        dMatrix3 lean, R;
        dRFromAxisAndAngle(lean, 0.0, 0.0, 1.0, row.fRoll * M_PI / 180.0);
        dMultiply0(R, lean, facing, 3, 3, 3);
        dBodySetRotation(pBody->Body, R);
        dBodySetLinearVel(pBody->Body, 0.0, 0.0, row.fSpeed);
        dBodySetAngularVel(pBody->Body, 0.0, row.fSpin, 0.0);
        dBodySetTorque(pBody->Body, 0.0, 0.0, 0.0);
        pBike->Steer = row.w;
        pBike->Throttle = 0.0f;
        ASSERT_TRUE(pBike->StepDynamics());
        const dReal* t = dBodyGetTorque(pBody->Body);
        // The torque in the body frame, less the spin damping about world y.
        const double world[3] = {t[0], t[1] + fDamping * row.fSpin, t[2]};
        const double y = R[1] * world[0] + R[5] * world[1] + R[9] * world[2];
        const double z = R[2] * world[0] + R[6] * world[1] + R[10] * world[2];
        EXPECT_NEAR(y, row.fLocalY, 1e-3);
        EXPECT_NEAR(z, row.fLocalZ, 1e-3);
        if (row.fSpin != 0.0) {
            EXPECT_NEAR(t[1], -fDamping * row.fSpin, 1e-6);
        }
    }
    // Pitched 70 degrees nose down or up: a torque of 10 x gain about the side axis against it.
    for (const double fPitch : {70.0, -70.0}) {
        SCOPED_TRACE(fPitch);
        dMatrix3 pitch, R;
        dRFromAxisAndAngle(pitch, 1.0, 0.0, 0.0, fPitch * M_PI / 180.0);
        dMultiply0(R, pitch, facing, 3, 3, 3);
        dBodySetRotation(pBody->Body, R);
        dBodySetLinearVel(pBody->Body, 0.0, 0.0, 0.0);
        dBodySetAngularVel(pBody->Body, 0.0, 0.0, 0.0);
        dBodySetTorque(pBody->Body, 0.0, 0.0, 0.0);
        pBike->Steer = 0.0f;
        ASSERT_TRUE(pBike->StepDynamics());
        const dReal* t = dBodyGetTorque(pBody->Body);
        const double z = R[2] * t[0] + R[6] * t[1] + R[10] * t[2];
        EXPECT_NEAR(std::fabs(z), 10.0 * fGain, 1e-3);
        // Against the pitch: the torque about world x opposes the turn that pitched it.
        EXPECT_LT(t[0] * fPitch, 0.0);
    }
}

// The kick: once while armed, a body-frame push up (90) and turn about the side axis (-40, nose
// up).
// Re-arming takes contacts of two different wheels of this unit, at least 2000 ms after the last
// re-arming; the respawn arms it at once.
TEST_F(GroundKinds, KickAndItsRearmingOnTheClock) {
    platform::testing::FakeClock clock(5000ull * 1000000u);
    auto* pBike = Add<CMotorcycleUnit>(formats::DemoBikePartSet(), formats::DemoBikeInfo());
    ASSERT_NE(pBike, nullptr);
    CPhysicUnitPart* pBody = pBike->GetBodyPart();
    ASSERT_NE(pBody, nullptr);
    dBodySetForce(pBody->Body, 0.0, 0.0, 0.0);
    dBodySetTorque(pBody->Body, 0.0, 0.0, 0.0);
    EXPECT_EQ(pBike->m_bKickArmed, 1);
    ASSERT_TRUE(pBike->ApplyKick());
    const dReal* f = dBodyGetForce(pBody->Body);
    const dReal* t = dBodyGetTorque(pBody->Body);
    const dReal* R = dBodyGetRotation(pBody->Body);
    EXPECT_NEAR(f[1], 90.0, 1e-6) << "along the body's up axis, which stands upright";
    // About the side axis, which points to the bike's right: the nose goes up.
    EXPECT_NEAR(R[2] * t[0] + R[6] * t[1] + R[10] * t[2], -40.0, 1e-6) << "about the side axis";
    EXPECT_LT(t[0], 0.0) << "nose up for a bike facing +z";
    EXPECT_FALSE(pBike->ApplyKick()) << "once";

    auto record = [](const CPhysicUnitPart& part) {
        CPhysicContact contact;
        contact.contact.geom.g1 = part.Transforms[0];
        return contact;
    };
    const CPhysicUnitPart& front = *WheelJoint(*pBike, "_F_Wheel")->Child;
    const CPhysicUnitPart& rear = *WheelJoint(*pBike, "_B_Wheel")->Child;
    const std::vector<CPhysicContact> both = {record(front), record(rear)};
    const std::vector<CPhysicContact> oneWheel = {record(front), record(front), record(*pBody)};
    pBike->HandleContacts(oneWheel);
    EXPECT_EQ(pBike->m_bKickArmed, 0) << "one wheel is not enough";
    pBike->HandleContacts({record(front)});
    EXPECT_EQ(pBike->m_bKickArmed, 0);
    pBike->HandleContacts(both);
    EXPECT_EQ(pBike->m_bKickArmed, 1) << "no re-arming yet";
    EXPECT_EQ(pBike->m_dwLastRearm, 5000u);
    ASSERT_TRUE(pBike->ApplyKick());
    clock.AdvanceMs(1999);
    pBike->HandleContacts(both);
    EXPECT_EQ(pBike->m_bKickArmed, 0) << "1999 ms after the last re-arming";
    clock.AdvanceMs(1);
    pBike->EnableBodies(false);
    pBike->CountEnabledBodies();
    pBike->HandleContacts(both);
    EXPECT_EQ(pBike->m_bKickArmed, 0) << "inactive";
    pBike->EnableBodies(true);
    pBike->CountEnabledBodies();
    pBike->HandleContacts(both);
    EXPECT_EQ(pBike->m_bKickArmed, 1) << "2000 ms after";
    EXPECT_EQ(pBike->m_dwLastRearm, 7000u);
    ASSERT_TRUE(pBike->ApplyKick());
    EXPECT_TRUE(pBike->Respawn());
    EXPECT_EQ(pBike->m_bKickArmed, 1);
    EXPECT_EQ(pBike->m_dwLastRearm, 0u);
}

// The world's gathering hands a motorcycle the records of its step: standing on the ground with
// the kick spent, it re-arms once 2000 ms have passed.
TEST_F(GroundKinds, TheWorldHandsTheMotorcycleItsContacts) {
    platform::testing::FakeClock clock(100000ull * 1000000u);
    unit_test::BoxGround ground;
    auto* pBike = Add<CMotorcycleUnit>(formats::DemoBikePartSet(), formats::DemoBikeInfo());
    ASSERT_NE(pBike, nullptr);
    PhysicPose pose;
    pose.position[1] = 0.2f;
    pBike->PlaceAt(pose);
    ground.FillNearItems(*m_pWorld);
    for (int i = 0; i < 20; ++i) {
        (void)pBike->StepDynamics();
        (void)m_pWorld->Step();
    }
    ASSERT_FALSE(pBike->Contacts.empty()) << "it stands on the ground";
    pBike->m_bKickArmed = 0;
    pBike->m_dwLastRearm = timeGetTime() - 1000;
    (void)m_pWorld->Step();
    EXPECT_EQ(pBike->m_bKickArmed, 0);
    clock.AdvanceMs(1000);
    (void)pBike->StepDynamics();
    (void)m_pWorld->Step();
    EXPECT_EQ(pBike->m_bKickArmed, 1);
    EXPECT_EQ(pBike->m_dwLastRearm, timeGetTime());
}

// A fixed gun runs the base control and step only while active.
TEST_F(GroundKinds, AFixedUnitControlsAndStepsOnlyWhileActive) {
    auto* pGun = Add<CFixedUnit>(formats::DemoGunPartSet(), formats::DemoGunInfo());
    ASSERT_NE(pGun, nullptr);
    EXPECT_EQ(pGun->Kind, kUnitFixed);
    ASSERT_TRUE(pGun->SetLocalSeat(0));
    EXPECT_TRUE(pGun->StepDynamics());
    pGun->EnableBodies(false);
    pGun->CountEnabledBodies();
    EXPECT_FALSE(pGun->ApplyControl(GroundKeys("W")));
    EXPECT_FALSE(pGun->StepDynamics());
}

// The track's texture transform: the identity with the scroll offset in row 2, column 1.
TEST(TankTrackMesh, ScrollMatrixShiftsV) {
    const CMatrix4 m = CTankTrackMesh::ScrollMatrix(-0.25f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == 2 && c == 1 ? -0.25f : (r == c ? 1.0f : 0.0f));
}

// Tracks from the data folders: both sides read, every bone bound to the wheel its name gives,
// a bone without a part left at rest, the scroll by the side speeds, and a second tank reusing
// the cached models. Tanks whose first part has no "_", or no parts at all, get no tracks.
class TankTracks : public GroundKinds {
protected:
    // One installation for the suite: the data folders are set up once per process.
    static void SetUpTestSuite() {
        s_pTree = new platform::testing::TempInstallTree();
        for (const bool bLeft : {true, false}) {
            formats::PartMeshDesc track = formats::MakeDemoTankTrack(bLeft);
            if (bLeft) {
                // One more bone, bound to nothing.
                track.bones.push_back(formats::TranslatedBone("Bone_X_Nothing", "", {1, 2, 3}, {1, 2, 3}));
                track.animation.controllers.push_back(std::nullopt);
            }
            const std::vector<std::uint8_t> bytes = formats::PartMeshBytes(track);
            if (!s_pTree->WriteFile(std::string("StaticMesh/Vehicle/") + track.name + ".pkf",
                                    std::string(bytes.begin(), bytes.end())))
                ADD_FAILURE() << track.name;
        }
        s_bReady = SetupDataFolders() == 1;
    }
    static void TearDownTestSuite() {
        delete s_pTree;
        s_pTree = nullptr;
    }
    void SetUp() override {
        GroundKinds::SetUp();
        ASSERT_TRUE(s_bReady);
    }
    static platform::testing::TempInstallTree* s_pTree;
    static bool s_bReady;
};
platform::testing::TempInstallTree* TankTracks::s_pTree = nullptr;
bool TankTracks::s_bReady = false;

TEST_F(TankTracks, BonesBindScrollAndFollow) {
    auto* pTank = Add<CTankUnit>(formats::DemoTankPartSet(), TankInfoWithTableFactors());
    ASSERT_NE(pTank, nullptr);
    ASSERT_TRUE(pTank->m_pTrackLeft && pTank->m_pTrackRight);
    ASSERT_EQ(pTank->m_boundLeft.size(), 6u);
    ASSERT_EQ(pTank->m_boundRight.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pTank->m_boundLeft[static_cast<std::size_t>(i)],
                  pTank->Parts[static_cast<std::size_t>(1 + i)].get());
        EXPECT_EQ(pTank->m_boundRight[static_cast<std::size_t>(i)],
                  pTank->Parts[static_cast<std::size_t>(6 + i)].get());
    }
    EXPECT_EQ(pTank->m_boundLeft[5], nullptr);
    CMatrix4 rest;
    ASSERT_EQ(pTank->m_pTrackLeft->GetBoneMatrix(5, &rest), 1);
    pTank->Throttle = 2.0f;
    pTank->Steer = 0.5f;
    m_pWorld->InterpolateAllPartMatrices(1.0f);
    pTank->UpdateModel();
    EXPECT_NEAR(pTank->m_pTrackLeft->m_fScrollOffset, -1.83f * 0.01f * 0.4f, 1e-7);
    EXPECT_NEAR(pTank->m_pTrackRight->m_fScrollOffset, -0.875f * 0.01f * 0.4f, 1e-7);
    CMatrix4 after;
    ASSERT_EQ(pTank->m_pTrackLeft->GetBoneMatrix(5, &after), 1);
    EXPECT_EQ(std::memcmp(&rest, &after, sizeof rest), 0) << "the unbound bone keeps its rest matrix";
    for (std::size_t b = 0; b < 5; ++b) {
        const CMatrix4 relative =
            pTank->m_boundLeft[b]->RenderMatrix.Multiply(pTank->Parts[0]->RenderMatrix.Inverse());
        CMatrix4 bone;
        ASSERT_EQ(pTank->m_pTrackLeft->GetBoneMatrix(static_cast<std::int16_t>(b), &bone), 1);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(bone.m[3][c], relative.m[3][c], 1e-4f);
    }
    const std::size_t nCached = m_pWorld->m_modelCache.size();
    auto* pSecond = Add<CTankUnit>(formats::DemoTankPartSet(), formats::DemoTankInfo());
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(m_pWorld->m_modelCache.size(), nCached);
    EXPECT_EQ(pSecond->m_pTrackLeft->m_pMesh, pTank->m_pTrackLeft->m_pMesh);
}

TEST_F(TankTracks, OddPartSetsGetNoTracks) {
    formats::PhyPartSetRecord noStem = formats::DemoTankPartSet();
    noStem.parts[0].strName = "DemoTankBody";  // no "_": the stem is the whole name, no such track
    auto* pTank = Add<CTankUnit>(noStem, formats::DemoTankInfo());
    ASSERT_NE(pTank, nullptr);
    EXPECT_FALSE(pTank->m_pTrackLeft);
    EXPECT_FALSE(pTank->m_pTrackRight);
    pTank->Throttle = 1.0f;
    EXPECT_TRUE(pTank->StepDynamics());
    pTank->UpdateModel();
    EXPECT_EQ(pTank->Render(nullptr, 0), 0);
    formats::PhyInfoRecord info = formats::DemoTankInfo();
    info.bodies.clear();
    info.seats.clear();
    auto* pEmpty = Add<CTankUnit>(formats::PhyPartSetRecord{}, info);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_FALSE(pEmpty->m_pTrackLeft);
    EXPECT_FALSE(pEmpty->StepDynamics()) << "no bodies: never active";
    pEmpty->UpdateModel();
}

// Zero and negative control and kind values: every ground kind builds, takes keys and steps on
// the ground without a value that is not finite.
TEST_F(GroundKinds, ZeroAndNegativeTuningRunsWithoutNaN) {
    platform::testing::FakeClock clock(10000ull * 1000000u);
    unit_test::BoxGround ground;
    for (const float fSign : {0.0f, -1.0f}) {
        SCOPED_TRACE(fSign);
        auto tuned = [fSign](formats::PhyInfoRecord info) {
            for (int i = 16; i <= 21; ++i) info.values[static_cast<std::size_t>(i)] *= fSign;
            for (int i = 33; i <= 37; ++i) info.values[static_cast<std::size_t>(i)] *= fSign;
            return info;
        };
        std::vector<CPhysicUnit*> units = {
            Add<CCarUnit>(formats::DemoCarPartSet(), tuned(formats::DemoCarInfo())),
            Add<CMotorcycleUnit>(formats::DemoBikePartSet(), tuned(formats::DemoBikeInfo())),
            Add<CTankUnit>(formats::DemoTankPartSet(), tuned(formats::DemoTankInfo())),
            Add<CFixedUnit>(formats::DemoGunPartSet(), tuned(formats::DemoGunInfo()))};
        float x = fSign == 0.0f ? -30.0f : 30.0f;
        for (CPhysicUnit* pUnit : units) {
            ASSERT_NE(pUnit, nullptr);
            PhysicPose pose;
            pose.position[0] = x;
            pose.position[1] = 1.0f;
            pose.remember = true;
            pUnit->PlaceAt(pose);
            (void)pUnit->SetLocalSeat(0);
            x += 15.0f;
        }
        ground.FillNearItems(*m_pWorld);
        for (int i = 0; i < 100; ++i) {
            for (CPhysicUnit* pUnit : units) {
                (void)pUnit->ApplyControl(GroundKeys(i < 50 ? "W" : "WA"));
                (void)pUnit->Update();
                (void)pUnit->StepDynamics();
            }
            (void)m_pWorld->Step();
            m_pWorld->InterpolateAllPartMatrices(1.0f);
            for (CPhysicUnit* pUnit : units) pUnit->UpdateModel();
            clock.AdvanceMs(10);
        }
        for (CPhysicUnit* pUnit : units) {
            EXPECT_TRUE(std::isfinite(pUnit->Throttle) && std::isfinite(pUnit->Steer));
            for (const auto& pPart : pUnit->Parts) {
                const dReal* p = dBodyGetPosition(pPart->Body);
                EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
                    << pPart->PartInfo->m_szName;
            }
        }
    }
}

}  // namespace
