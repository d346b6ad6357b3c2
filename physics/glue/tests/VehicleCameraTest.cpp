// The vehicle camera with a real CCamera: the orbit chase view's geometry by pitch, yaw and speed,
// the lagging view's catch-up, the pull in front of a wall, the aim point, and the views that
// are not placed.
#include <cmath>

#include "game/leveldata/LevelFlags.h"
#include "physics/glue/VehicleCamera.h"
#include "physics/glue/tests/TraceTestSupport.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"

namespace {

using frame_test::CNotingUnit;

void ExpectNear(const CVector3& v, const CVector3& expected, float fTolerance = 1e-3f) {
    EXPECT_NEAR(v.x, expected.x, fTolerance);
    EXPECT_NEAR(v.y, expected.y, fTolerance);
    EXPECT_NEAR(v.z, expected.z, fTolerance);
}

class VehicleCamera : public frame_test::TraceWorld {
protected:
    void SetUp() override {
        TraceWorld::SetUp();
        g_pCamera = &m_camera;
        g_nVehicleCameraMode = 1;
        g_fVehicleCameraPitch = 0.0f;
        g_fVehicleCameraYaw = 0.0f;
        g_vCameraEye = CVector3();
        m_pSoldier = AddSoldier(0, CVector3());
        m_pSoldier->nSeat = 0;
        g_pLocalChar = m_pSoldier;
        g_bLevelLoaded.store(1);  // the traces that keep the eye clear run only in a level
    }
    void TearDown() override {
        g_bLevelLoaded.store(0);
        TraceWorld::TearDown();
    }
    // The ridden unit at vAt with a plain pivot (no offset, no height) and the orbit distance.
    CNotingUnit* Ride(int nKind, const CVector3& vAt, float fOrbit, const float (&q)[4] = kIdentity) {
        // One seat whose gun body takes the aim point.
        formats::PhyInfoRecord info = formats::DemoUnitBaseInfo();
        info.links.clear();
        info.seats[0].seatNode.reset();
        info.values[11] = info.values[12] = info.values[13] = 0.0f;  // no centre-of-mass offset
        CNotingUnit* pUnit = AddBox(nKind, vAt.x, vAt.y, vAt.z, 10.0f, 10.0f, 10.0f, q, info);
        pUnit->Info->m_fExtraScalar4 = fOrbit;
        pUnit->Info->m_fExtraScalar5 = 0.0f;
        for (float& f : pUnit->Info->m_vExtraVector2) f = 0.0f;
        g_pLocalRideUnit = pUnit;
        return pUnit;
    }
    CCamera m_camera;
    CChar* m_pSoldier = nullptr;
};

TEST_F(VehicleCamera, OrbitViewByPitch) {
    const CVector3 vPivot(100.0f, 20.0f, 50.0f);
    Ride(kUnitCar, vPivot, 30.0f);
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    // Pitch 0, yaw 0: D behind the pivot along -z at pivot height, looking at the pivot.
    ExpectNear(m_camera.m_vEye, vPivot.Add(CVector3(0.0f, 0.0f, -30.0f)));
    ExpectNear(m_camera.m_vTarget, vPivot);
    ExpectNear(m_camera.m_vPosition, vPivot);
    ExpectNear(g_vCameraEye, m_camera.m_vEye);
    EXPECT_NEAR(m_camera.m_fYaw, 360.0f, 1e-3f);  // the camera's orbit takes over from here
    EXPECT_EQ(m_camera.m_fPitch, 0.0f);

    // Below the horizon the eye stays at pivot height and the target rises.
    g_fVehicleCameraPitch = -20.0f;
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    const float c = std::cos(20.0f * 0.017453292f) * 30.0f;
    const float s = std::sin(20.0f * 0.017453292f) * 30.0f;
    ExpectNear(m_camera.m_vEye, vPivot.Add(CVector3(0.0f, 0.0f, -c)));
    ExpectNear(m_camera.m_vTarget, vPivot.Add(CVector3(0.0f, s, 0.0f)));

    // Above it the eye rises; yaw 90 swings it to +x. The pitch stops at 80.
    g_fVehicleCameraPitch = 95.0f;
    g_fVehicleCameraYaw = 90.0f;
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    EXPECT_EQ(g_fVehicleCameraPitch, 80.0f);
    const float h = std::cos(80.0f * 0.017453292f) * 30.0f;
    ExpectNear(m_camera.m_vEye, vPivot.Add(CVector3(h, std::sin(80.0f * 0.017453292f) * 30.0f, 0.0f)));
}

TEST_F(VehicleCamera, AWallPullsTheEyeInFrontOfIt) {
    const CVector3 vPivot(0.0f, 20.0f, 0.0f);
    CNotingUnit* pCar = Ride(kUnitCar, vPivot, 40.0f);
    const CPhysicBodyInfo* pBody = pCar->GetSeatBody(0);
    ASSERT_NE(pBody, nullptr);
    // A wall 20 units behind the pivot (its near face): the eye comes to 15 from the pivot.
    AddSolidBox(kUnitCar, 0.0f, 20.0f, -25.0f);
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    ExpectNear(m_camera.m_vEye, CVector3(0.0f, 20.0f, -15.0f));
    ExpectNear(g_vCameraEye, m_camera.m_vEye);
    // The aim point lies ahead along the view, far beyond the target (nothing there to hit).
    EXPECT_NEAR(pBody->m_fAimTarget[0], 0.0f, 1e-2f);
    EXPECT_NEAR(pBody->m_fAimTarget[2], 60000.0f, 1.0f);

    // A wall 3 units behind: the eye stays where the orbit put it, and nothing more is done.
    TearDown();
    SetUp();
    Ride(kUnitCar, vPivot, 40.0f);
    AddSolidBox(kUnitCar, 0.0f, 20.0f, -8.0f);
    g_vCameraEye = CVector3(1.0f, 2.0f, 3.0f);
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    ExpectNear(m_camera.m_vEye, CVector3(0.0f, 20.0f, -40.0f));
    ExpectNear(g_vCameraEye, CVector3(1.0f, 2.0f, 3.0f));
    const CPhysicBodyInfo* pSkipped = g_pLocalRideUnit->GetSeatBody(0);
    ASSERT_NE(pSkipped, nullptr);
    EXPECT_EQ(pSkipped->m_fAimTarget[2], 0.0f);  // no aim point this frame
}

TEST_F(VehicleCamera, LaggingViewCatchesUpOverTheLagTime) {
    g_nVehicleCameraMode = 2;
    CNotingUnit* pCar = Ride(kUnitCar, CVector3(0.0f, 0.0f, 0.0f), 10.0f);
    pCar->Info->m_fExtraScalar2 = 1000.0f;  // a second to catch up
    pCar->Info->m_vExtraVector1[0] = 0.0f;
    pCar->Info->m_vExtraVector1[1] = 30.0f;
    pCar->Info->m_vExtraVector1[2] = -60.0f;
    g_fFrameTime = 0.1f;
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    ExpectNear(g_vCameraEye, CVector3(0.0f, 3.0f, -6.0f));  // a tenth of the way
    ExpectNear(m_camera.m_vTarget, CVector3());
    pCar->Info->m_fExtraScalar2 = 50.0f;  // 0.1 s is more than the lag time: all the way
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    ExpectNear(g_vCameraEye, CVector3(0.0f, 30.0f, -60.0f));
    ExpectNear(m_camera.m_vEye, CVector3(0.0f, 30.0f, -60.0f));
}

TEST_F(VehicleCamera, ChaseOffsetAndPivotTurnWithTheBody) {
    // A quarter turn about the world's up axis carries the body's -z onto -x: the chase eye sits
    // behind the turned car, not mirrored to the side the turn points away from.
    const float h = std::sqrt(0.5f);
    const float kQuarterTurn[4] = {0.0f, h, 0.0f, h};
    g_nVehicleCameraMode = 2;
    CNotingUnit* pCar = Ride(kUnitCar, CVector3(100.0f, 0.0f, 50.0f), 10.0f, kQuarterTurn);
    pCar->Info->m_fExtraScalar2 = 50.0f;  // no lag
    pCar->Info->m_vExtraVector1[0] = 0.0f;
    pCar->Info->m_vExtraVector1[1] = 30.0f;
    pCar->Info->m_vExtraVector1[2] = -60.0f;
    g_fFrameTime = 0.1f;
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    ExpectNear(g_vCameraEye, CVector3(40.0f, 30.0f, 50.0f), 1e-2f);

    // The orbit's pivot offset turns the same way.
    g_nVehicleCameraMode = 1;
    pCar->Info->m_vExtraVector2[2] = 20.0f;
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    ExpectNear(m_camera.m_vTarget, CVector3(120.0f, 0.0f, 50.0f), 1e-2f);
}

TEST_F(VehicleCamera, FreeOrbitAndAircraftViews) {
    g_nVehicleCameraMode = 3;
    Ride(kUnitCar, CVector3(5.0f, 6.0f, 7.0f), 10.0f);
    m_camera.m_vEye = CVector3(50.0f, 6.0f, 7.0f);
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    ExpectNear(m_camera.m_vTarget, CVector3(5.0f, 6.0f, 7.0f));
    ExpectNear(m_camera.m_vEye, CVector3(50.0f, 6.0f, 7.0f));  // the camera's own orbit keeps it
    EXPECT_NEAR(m_camera.m_fYaw, 450.0f, 1e-3f);

    // Mode 1 in an aeroplane is the first-person view: a seat without a camera node places nothing.
    TearDown();
    SetUp();
    Ride(kUnitAirplane, CVector3(0.0f, 0.0f, 0.0f), 10.0f);
    m_camera.m_vEye = CVector3(1.0f, 1.0f, 1.0f);
    ASSERT_EQ(Physic::UpdateCameraForPhysicUnit(), 1);
    ExpectNear(m_camera.m_vEye, CVector3(1.0f, 1.0f, 1.0f));
}

TEST_F(VehicleCamera, LeavesTheCameraAloneWhenNotRiding) {
    m_camera.m_vEye = CVector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Physic::UpdateCameraForPhysicUnit(), 0);  // no ridden unit
    Ride(kUnitCar, CVector3(), 10.0f);
    g_pLocalChar = nullptr;
    EXPECT_EQ(Physic::UpdateCameraForPhysicUnit(), 0);
    g_pLocalChar = m_pSoldier;
    g_pPhysicWorld = nullptr;
    EXPECT_EQ(Physic::UpdateCameraForPhysicUnit(), 0);
    ExpectNear(m_camera.m_vEye, CVector3(1.0f, 2.0f, 3.0f));
}

}  // namespace
