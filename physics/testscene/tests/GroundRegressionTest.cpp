// Scripted runs of the demo ground units on the test ground: each checks behaviour the unit kinds
// must show, and the body's place and heading every 100 frames against a table reviewed from a
// run (change a table only in a commit that says why).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <kv/win32/Time.h>

#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/kinds/CarUnit.h"
#include "physics/kinds/MotorcycleUnit.h"
#include "physics/kinds/TankUnit.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "tools/kvcontent/ContentRows.h"

namespace {

using scene_test::Checkpoint;
using scene_test::DemoTreeScene;
using scene_test::Keys;

constexpr float kGroundStartX = testscene::kDriveStart[0];
constexpr float kGroundStartY = testscene::kDriveStart[1];
constexpr float kGroundStartZ = testscene::kDriveStart[2];

float Turn(float fFrom, float fTo) {
    float d = fTo - fFrom;
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

class GroundRegression : public DemoTreeScene {};

// The fixed gun, the motorcycle and the tank are drawn: every part has its part mesh from the demo
// tree, and every seat's node and every weapon's first muzzle is found in the part it belongs to.
TEST_F(GroundRegression, GroundUnitsHaveTheirPartMeshesAndMountNodes) {
    const struct {
        const char* szName;
        const char* szMuzzlePart;  // the part whose model holds the first weapon's muzzle, or null
    } units[] = {{"FIXED_DemoGun", "FIXED_DemoGun_Cannon"},
                 {"MOTORCYCLE_DemoBike", nullptr},
                 {"TANK_DemoTank", "DemoTank_Cannon"}};
    float x = 256.0f;
    for (const auto& u : units) {
        SCOPED_TRACE(u.szName);
        CPhysicUnit* pUnit = Add(u.szName, x, kGroundStartY, kGroundStartZ);
        x += 256.0f;
        ASSERT_NE(pUnit, nullptr);
        for (const auto& pPart : pUnit->Parts) {
            ASSERT_NE(pPart->ThirdPersonModel, nullptr) << pPart->PartInfo->m_szName;
            EXPECT_FALSE(pPart->ThirdPersonModel->m_pMesh->m_Nodes.empty()) << pPart->PartInfo->m_szName;
        }
        for (int s = 0; s < pUnit->GetNumRide(); ++s) {
            int nPart = -1;
            EXPECT_NE(pUnit->FindSeatNode(pUnit->GetRideSeat(s)->m_szSeatNode, &nPart, pUnit->GetSeatBody(s)),
                      nullptr)
                << "seat " << s;
        }
        if (u.szMuzzlePart == nullptr) continue;
        const CPhysicBodyInfo* pBody =
            pUnit->Info->m_bodies.empty() ? nullptr : pUnit->Info->m_bodies[0].get();
        ASSERT_NE(pBody, nullptr);
        ASSERT_FALSE(pBody->m_weapon[0].m_muzzleNodes.empty());
        int nPart = -1;
        ASSERT_NE(pUnit->FindSeatNode(pBody->m_weapon[0].m_muzzleNodes[0].get(), &nPart, pBody), nullptr);
        ASSERT_GE(nPart, 0);
        EXPECT_STREQ(pUnit->Parts[static_cast<std::size_t>(nPart)]->PartInfo->m_szName, u.szMuzzlePart);
        // Shots leave along the muzzle's first axis: ahead along the barrel (the unit faces +z).
        const CPhysicUnitPart& cannon = *pUnit->Parts[static_cast<std::size_t>(nPart)];
        pUnit->RecordPartStates();
        pUnit->RecordPartStates();
        pUnit->InterpolatePartMatrices(1.0f);
        CMatrix4 muzzle;
        ASSERT_EQ(
            cannon.ThirdPersonModel->GetBoneMatrixByName(pBody->m_weapon[0].m_muzzleNodes[0].get(), &muzzle),
            1);
        const CMatrix4 m = muzzle.Multiply(cannon.RenderMatrix);
        const CVector3 dir = CVector3(m.m[0][0], m.m[0][1], m.m[0][2]).Normalize();
        EXPECT_GT(dir.z, 0.99f) << dir.x << " " << dir.y << " " << dir.z;
    }
}

// W for 300 frames drives the car along its heading (+z) with little drift, upright; 900 frames
// without keys bring it nearly to rest (its wheel motors brake it, then its held wheels slide).
TEST_F(GroundRegression, CarDrivesStraightAndRollsToRest) {
    CPhysicUnit* pCar = Add("CAR_Demo", kGroundStartX, kGroundStartY, kGroundStartZ);
    ASSERT_NE(pCar, nullptr);
    ASSERT_NE(dynamic_cast<CCarUnit*>(pCar), nullptr) << "the name gives the car class";
    std::vector<testscene::UnitReport> checkpoints;
    const testscene::UnitReport start = Report();
    float fWorstTilt = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Run(1, Keys("W"), &checkpoints);
        fWorstTilt = std::max(fWorstTilt, Report().fTilt);
    }
    const testscene::UnitReport driven = Report();
    const float fAlong = driven.position.z - start.position.z;
    EXPECT_GT(fAlong, 5.0f);
    EXPECT_LT(std::fabs(driven.position.x - start.position.x), 0.02f * fAlong) << "sideways drift";
    EXPECT_LT(fWorstTilt, 10.0f);
    Run(900, Keys(""), &checkpoints);
    EXPECT_LT(Report().fSpeed, 2.0f) << "nearly at rest";
    EXPECT_EQ(pCar->Throttle, 0.0f);
    ExpectCheckpoints(checkpoints, {{512.00f, 18.91f, 557.02f, -0.01f},
                                    {511.99f, 18.91f, 703.44f, -0.02f},
                                    {511.87f, 18.91f, 950.71f, -0.10f},
                                    {511.57f, 18.91f, 1250.27f, 0.12f},
                                    {511.84f, 18.91f, 1454.54f, 0.16f},
                                    {512.46f, 19.10f, 1552.70f, 0.36f},
                                    {513.11f, 19.01f, 1562.30f, 0.97f},
                                    {513.42f, 18.98f, 1562.35f, 1.24f},
                                    {513.72f, 18.96f, 1562.38f, 1.51f},
                                    {514.01f, 18.94f, 1562.42f, 1.79f},
                                    {514.31f, 18.91f, 1562.45f, 2.06f},
                                    {514.47f, 18.90f, 1562.47f, 2.21f}});
}

// W then W with A turns the car by more than 20 degrees away from its side axis (to the left as
// the game draws it); the steered wheels never pass +-0.75 rad.
TEST_F(GroundRegression, CarTurnsWithA) {
    CPhysicUnit* pCar = Add("CAR_Demo", kGroundStartX, kGroundStartY, kGroundStartZ);
    ASSERT_NE(pCar, nullptr);
    std::vector<testscene::UnitReport> checkpoints;
    Run(300, Keys("W"), &checkpoints);
    const float fHeading = Report().fHeading;
    double fWidest = 0.0;
    for (int i = 0; i < 200; ++i) {
        Run(1, Keys("WA"), &checkpoints);
        for (const auto& pJoint : pCar->Joints)
            if (pJoint->JointInfo->m_nWord[0] == 4 && pJoint->JointInfo->m_nWord[1] == 0)
                fWidest = std::max(fWidest, std::fabs(dJointGetHinge2Angle1(pJoint->Joint)));
    }
    EXPECT_LT(Turn(fHeading, Report().fHeading), -20.0f);
    EXPECT_LE(fWidest, 0.75 + 1e-3);
    EXPECT_GT(fWidest, 0.3) << "the wheels did steer";
    EXPECT_LT(Report().fTilt, 10.0f);
    ExpectCheckpoints(checkpoints, {{512.00f, 18.91f, 557.02f, -0.01f},
                                    {511.99f, 18.91f, 703.44f, -0.02f},
                                    {511.87f, 18.91f, 950.71f, -0.10f},
                                    {453.29f, 18.98f, 1263.72f, -46.48f},
                                    {269.78f, 19.06f, 1362.36f, -139.81f}});
}

// Parked on the 10-degree ramp, facing up it, the car's held wheels keep it within 4 units (a
// thirty-fifth of its length) over 200 frames after settling; reviewed from the run: it creeps
// about 2.7.
TEST_F(GroundRegression, CarParkedOnTheRampStays) {
    constexpr float x = 144.0f, z = 1792.0f;
    const float h = kvcontent::TestGroundHeight(x, z);
    ASSERT_GT(h, 15.0f);
    CPhysicUnit* pCar = Add("CAR_Demo", x, h + 1.0f, z, 90.0f);
    ASSERT_NE(pCar, nullptr);
    Run(300, Keys(""));
    const testscene::UnitReport settled = Report();
    EXPECT_GT(settled.fPitch, 5.0f) << "it stands on the slope, nose up";
    Run(200, Keys(""));
    const testscene::UnitReport later = Report();
    const float dx = later.position.x - settled.position.x, dy = later.position.y - settled.position.y,
                dz = later.position.z - settled.position.z;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 4.0f);
}

// W rolls the motorcycle forward upright along +z; W with A turns it to the left (as the car, away
// from +x) and leans it into that turn, away from its local z (its right).
TEST_F(GroundRegression, MotorcycleRollsAndLeansIntoTheTurn) {
    CPhysicUnit* pBike = Add("MOTORCYCLE_DemoBike", kGroundStartX, kGroundStartY, kGroundStartZ);
    ASSERT_NE(pBike, nullptr);
    ASSERT_NE(dynamic_cast<CMotorcycleUnit*>(pBike), nullptr);
    std::vector<testscene::UnitReport> checkpoints;
    const testscene::UnitReport start = Report();
    float fWorstRoll = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Run(1, Keys("W"), &checkpoints);
        fWorstRoll = std::max(fWorstRoll, std::fabs(Report().fRoll));
    }
    EXPECT_GT(Report().position.z - start.position.z, 4.0f);
    EXPECT_LT(fWorstRoll, 30.0f);
    const float fHeading = Report().fHeading;
    float fRollSum = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Run(1, Keys("WA"), &checkpoints);
        if (i >= 100) fRollSum += Report().fRoll;
    }
    const float fTurned = Turn(fHeading, Report().fHeading);
    EXPECT_LT(fTurned, -20.0f) << "to the left, as the car";
    EXPECT_LT(fRollSum / 100.0f, -3.0f) << "leaning the same way";
    EXPECT_LT(Report().fTilt, 45.0f);
    ExpectCheckpoints(checkpoints, {{512.00f, 21.20f, 554.74f, 0.00f},
                                    {512.00f, 21.20f, 694.98f, 0.00f},
                                    {463.03f, 19.33f, 919.25f, -41.16f},
                                    {269.07f, 19.86f, 1131.16f, -90.39f}});
}

// Space lifts the rolling motorcycle. With both wheels down the kick re-arms in the same step,
// so the next press kicks again; that second kick, made in the air, is the last until both wheels
// touch 2000 ms after the re-arming.
TEST_F(GroundRegression, MotorcycleKickLiftsAndRearmsOnTheGround) {
    CPhysicUnit* pUnit = Add("MOTORCYCLE_DemoBike", kGroundStartX, kGroundStartY, kGroundStartZ);
    ASSERT_NE(pUnit, nullptr);
    auto* pBike = dynamic_cast<CMotorcycleUnit*>(pUnit);
    ASSERT_NE(pBike, nullptr);
    Run(100, Keys("W"));
    EXPECT_EQ(pBike->m_bKickArmed, 1);
    const float fGround = Report().position.y;
    const std::uint32_t dwKick = timeGetTime();
    Run(1, Keys("W_"));
    EXPECT_EQ(pBike->m_bKickArmed, 1) << "re-armed by both wheels in the same step";
    EXPECT_EQ(pBike->m_dwLastRearm, dwKick);
    // The bike faces its local +y: a nose going up is a pitch of the local y axis going up.
    const float fLevel = Report().fPitch;
    float fHighest = fGround;
    float fNoseUp = 0.0f;
    for (int i = 0; i < 5; ++i) {
        Run(1, Keys("W"));
        fHighest = std::max(fHighest, Report().position.y);
        fNoseUp = std::max(fNoseUp, Report().fPitch - fLevel);
    }
    EXPECT_GT(fHighest - fGround, 0.02f) << "the kick lifts it";
    // The kick's push and turn are fixed: on a bike of the world's size the nose lifts a little
    // (the rear tyre grips along its path while the kick turns the bike).
    EXPECT_GT(fNoseUp, 0.01f) << "nose first " << fNoseUp;
    Run(1, Keys("W_"));
    EXPECT_EQ(pBike->m_bKickArmed, 0);
    Run(1, Keys("W"));
    Run(1, Keys("W_"));
    EXPECT_EQ(pBike->m_bKickArmed, 0) << "no third kick";
    // Down again well before 2000 ms have passed: still spent.
    Run(150, Keys("W"));
    EXPECT_EQ(pBike->m_bKickArmed, 0);
    Run(100, Keys("W"));
    EXPECT_EQ(pBike->m_bKickArmed, 1) << "both wheels down after 2000 ms";
    EXPECT_GE(pBike->m_dwLastRearm - dwKick, CMotorcycleUnit::kRearmInterval);
    EXPECT_LT(Report().fTilt, 45.0f);
}

// W drives the tank straight; A alone cannot turn it; W with A turns it; both tracks scroll
// back and their bones follow the wheels.
TEST_F(GroundRegression, TankDrivesStraightAndTurnsOnlyWithDrive) {
    CPhysicUnit* pUnit = Add("TANK_DemoTank", kGroundStartX, kGroundStartY, kGroundStartZ);
    ASSERT_NE(pUnit, nullptr);
    auto* pTank = dynamic_cast<CTankUnit*>(pUnit);
    ASSERT_NE(pTank, nullptr);
    ASSERT_TRUE(pTank->m_pTrackLeft && pTank->m_pTrackRight) << "the track models were read";
    std::vector<testscene::UnitReport> checkpoints;
    const float fStartHeading = Report().fHeading;
    Run(200, Keys("A"), &checkpoints);
    EXPECT_LT(std::fabs(Turn(fStartHeading, Report().fHeading)), 1.0f) << "no turn without drive";
    const testscene::UnitReport before = Report();
    const float fLeft = pTank->m_pTrackLeft->m_fScrollOffset, fRight = pTank->m_pTrackRight->m_fScrollOffset;
    Run(300, Keys("W"), &checkpoints);
    const testscene::UnitReport driven = Report();
    const float fAlong = driven.position.z - before.position.z;
    EXPECT_GT(fAlong, 5.0f);
    EXPECT_LT(std::fabs(driven.position.x - before.position.x), 0.02f * fAlong);
    EXPECT_LT(pTank->m_pTrackLeft->m_fScrollOffset, fLeft);
    EXPECT_LT(pTank->m_pTrackRight->m_fScrollOffset, fRight);
    Run(200, Keys("WA"), &checkpoints);
    EXPECT_GT(std::fabs(Turn(driven.fHeading, Report().fHeading)), 10.0f);
    // Every bone of both tracks sits where its wheel sits relative to the hull.
    for (const auto* pTrack : {pTank->m_pTrackLeft.get(), pTank->m_pTrackRight.get()}) {
        const auto& bound = pTrack == pTank->m_pTrackLeft.get() ? pTank->m_boundLeft : pTank->m_boundRight;
        ASSERT_EQ(bound.size(), 5u);
        for (std::size_t b = 0; b < bound.size(); ++b) {
            ASSERT_NE(bound[b], nullptr) << b;
            EXPECT_NE(std::strstr(bound[b]->PartInfo->m_szName,
                                  pTrack == pTank->m_pTrackLeft.get() ? "_L_Wheel" : "_R_Wheel"),
                      nullptr);
            const CMatrix4 relative =
                bound[b]->RenderMatrix.Multiply(pTank->Parts[0]->RenderMatrix.Inverse());
            CMatrix4 bone;
            ASSERT_EQ(pTrack->GetBoneMatrix(static_cast<std::int16_t>(b), &bone), 1);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(bone.m[3][c], relative.m[3][c], 1e-4f) << b;
        }
    }
    ExpectCheckpoints(checkpoints, {{512.00f, 42.85f, 512.01f, 0.00f},
                                    {512.00f, 42.85f, 512.01f, 0.00f},
                                    {511.96f, 42.85f, 530.82f, -0.12f},
                                    {511.83f, 42.85f, 593.17f, -0.12f},
                                    {511.59f, 42.85f, 698.76f, -0.14f},
                                    {509.09f, 42.85f, 833.15f, -5.71f},
                                    {487.89f, 42.85f, 964.94f, -15.96f}});
}

// Hit forces of any size leave the fixed gun at its spawn pose, while its turret turns with the
// mouse.
TEST_F(GroundRegression, FixedGunKeepsItsSpawnPoseWhileItsTurretTurns) {
    CPhysicUnit* pGun = Add("FIXED_DemoGun", kGroundStartX, 0.0f, kGroundStartZ);
    ASSERT_NE(pGun, nullptr);
    EXPECT_EQ(pGun->Kind, kUnitFixed);
    const testscene::UnitReport start = Report();
    float fYaw = pGun->GetSeatTurretYaw(0);
    for (const float fForce : {1.0f, 1000.0f, 1.0e7f}) {
        for (int i = 0; i < 50; ++i) {
            (void)pGun->ApplyHitForce(kGroundStartX + 1.0f, 2.0f, kGroundStartZ, fForce, fForce * 0.5f, -fForce);
            Run(1, Keys("", 30, 5));
        }
        const testscene::UnitReport now = Report();
        EXPECT_NEAR(now.position.x, start.position.x, 1e-3f) << fForce;
        EXPECT_NEAR(now.position.y, start.position.y, 1e-3f) << fForce;
        EXPECT_NEAR(now.position.z, start.position.z, 1e-3f) << fForce;
        EXPECT_NEAR(now.fHeading, start.fHeading, 1e-3f) << fForce;
        EXPECT_GT(std::fabs(pGun->GetSeatTurretYaw(0) - fYaw), 0.05f) << fForce;
        fYaw = pGun->GetSeatTurretYaw(0);
    }
}

// A unit's run is the same to the bit when repeated in one process, after another unit's run.
TEST_F(GroundRegression, RunsRepeatToTheBit) {
    auto runCar = [this]() {
        std::vector<testscene::UnitReport> checkpoints;
        m_pScene = std::make_unique<testscene::CRegressionScene>();
        std::string strReason;
        EXPECT_TRUE(m_pScene->Open(strReason)) << strReason;
        (void)Add("CAR_Demo", kGroundStartX, kGroundStartY, kGroundStartZ);
        Run(300, Keys("W"), &checkpoints);
        Run(200, Keys("WA"), &checkpoints);
        return checkpoints;
    };
    const std::vector<testscene::UnitReport> first = runCar();
    // Another unit in between.
    m_pScene = std::make_unique<testscene::CRegressionScene>();
    std::string strReason;
    ASSERT_TRUE(m_pScene->Open(strReason)) << strReason;
    (void)Add("TANK_DemoTank", kGroundStartX, kGroundStartY, kGroundStartZ);
    Run(200, Keys("WD"));
    const std::vector<testscene::UnitReport> second = runCar();
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(std::memcmp(&first[i].position, &second[i].position, sizeof(CVector3)), 0) << i;
        EXPECT_EQ(std::memcmp(&first[i].fHeading, &second[i].fHeading, sizeof(float)), 0) << i;
    }
}

}  // namespace
