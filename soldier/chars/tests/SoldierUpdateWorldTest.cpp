// The per-soldier update against its world: the lean keys with the demo crate as the wall, the
// level's lighting and dynamic lights, the detail level, an invisible remote soldier, and the
// rider pose on the demo units.
#include <ode/ode.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Collision/scene/SceneHirerachyTree.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnitPart.h"
#include "soldier/chars/CharUpdateSteps.h"
#include "soldier/chars/tests/SoldierKeyWindow.h"
#include "soldier/chars/tests/SoldierUpdateSupport.h"
#include "soldier/services/LocalControlValues.h"

namespace {

using soldier_update_test::kOwnSlot;
using soldier_update_test::kRemoteSlot;

class SoldierUpdateWorld : public soldier_update_test::SoldierUpdate {
protected:
    void SetUp() override {
        SoldierUpdate::SetUp();
        ASSERT_TRUE(m_keys.Open("KvSoldierLeanTest"));
    }
    void TearDown() override {
        m_keys.Close();
        for (Light* pLight : m_ownLights) delete pLight;
        SoldierUpdate::TearDown();
    }
    // A level light owned by the test and listed in g_Lights: an omni light, or a spot light
    // pointing along vAxis (its transform's third row) with the cone angle in degrees.
    Light* AddLight(std::int32_t nType, const CVector3& vAt, float fRange, const CVector3& vAxis = {},
                    float fCone = 30.0f) {
        Light* pLight = new Light();
        pLight->type = nType;
        pLight->transform.SetPosition(vAt.x, vAt.y, vAt.z);
        pLight->transform.world.m[2][0] = vAxis.x;
        pLight->transform.world.m[2][1] = vAxis.y;
        pLight->transform.world.m[2][2] = vAxis.z;
        pLight->falloff0 = fRange;
        pLight->theta = fCone;
        m_ownLights.push_back(pLight);
        g_Lights.push_back(pLight);
        return pLight;
    }
    // The camera frustum looking from vEye at vAt, 90 degrees wide, 1 to 10000 units deep.
    static void LookFrom(const CVector3& vEye, const CVector3& vAt) {
        CMatrix4 view, projection;
        view.SetLookAt(vEye, vAt, CVector3(0.0f, 1.0f, 0.0f));
        projection.SetPerspectiveFov(1.5707964f, 1.0f, 1.0f, 10000.0f);
        g_Frustum.Build(view, projection);
    }

    soldier_test::SoldierKeyWindow m_keys;
    std::vector<Light*> m_ownLights;
};

// The largest difference of two lists of bone matrices, element by element.
float LargestDifference(const std::vector<CMatrix4>& a, const std::vector<CMatrix4>& b) {
    if (a.size() != b.size()) return 1e9f;
    float f = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) f = std::fmax(f, std::fabs(a[i].m[r][c] - b[i].m[r][c]));
    return f;
}

// The crate's +z face, seen from a point in front of it at the height: where a ray towards -z hits.
float CrateFaceZ(float fHeight) {
    const float* c = testscene::kCratePosition;
    g_pSceneTree->RayTrace(CVector3(c[0], fHeight, c[2] + 100.0f), CVector3(c[0], fHeight, c[2]),
                           CSceneHirerachyTree::kRayTriangle);
    return g_pSceneTree->m_bHit ? g_pSceneTree->m_vHitPoint.z : 0.0f;
}

TEST_F(SoldierUpdateWorld, LeanFollowsEAndQUnlessTheSideIsWalledOrTheKeysAreTyped) {
    ASSERT_NE(g_pSceneTree, nullptr);
    // Prone, the head (11 units up) is below the crate's top; facing +x, E looks towards -z.
    const float fFace = CrateFaceZ(11.0f);
    ASSERT_GT(fFace, testscene::kCratePosition[2]);
    const CVector3 vWalled(testscene::kCratePosition[0], 0.0f, fFace + 10.0f);
    const CVector3 vOpen(512.0f, 0.0f, 512.0f);
    struct Case {
        const char* szName;
        CVector3 vAt;
        int nSlot;
        int vKey;  // 0 none
        bool bTyping;
        float fStart;
        float fAfterFiveFrames;
    };
    // 180 degrees per second over five frames of 0.02 s: 18 degrees.
    const Case cases[] = {
        {"E in the open", vOpen, kOwnSlot, 'E', false, 0.0f, 18.0f},
        {"E up to the limit", vOpen, kOwnSlot, 'E', false, 20.0f, 28.0f},
        {"Q in the open", vOpen, kOwnSlot, 'Q', false, 0.0f, -18.0f},
        {"E against the wall", vWalled, kOwnSlot, 'E', false, 0.0f, 0.0f},
        {"E against the wall returns a lean", vWalled, kOwnSlot, 'E', false, 25.0f, 7.0f},
        {"Q away from the wall", vWalled, kOwnSlot, 'Q', false, 0.0f, -18.0f},
        {"E while typing", vOpen, kOwnSlot, 'E', true, 0.0f, 0.0f},
        {"E while typing returns a lean", vOpen, kOwnSlot, 'E', true, -10.0f, 0.0f},
        {"no key", vOpen, kOwnSlot, 0, false, 10.0f, 0.0f},
        {"a remote soldier", vOpen, kRemoteSlot, 'E', false, 10.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Build(c.nSlot, c.vAt);
        s.m_nStance = CChar::kStanceProne;
        s.m_fLean = c.fStart;
        soldier_fake::Get().bTextInputFocused = c.bTyping;
        if (c.vKey != 0) m_keys.Hold(c.vKey);
        for (int i = 0; i < 5; ++i) (void)Step(c.nSlot);
        if (c.vKey != 0) m_keys.Release(c.vKey);
        EXPECT_NEAR(s.m_fLean, c.fAfterFiveFrames, 1e-3f);
    }
    soldier_fake::Get().bTextInputFocused = false;

    // Held at 28 and let go, the lean is back at 0 within 28/180 s.
    g_fFrameTime = 28.0f / 180.0f / 7.0f;
    CChar& s = Build(kOwnSlot, vOpen);
    s.m_fLean = 28.0f;
    for (int i = 0; i < 6; ++i) (void)Step(kOwnSlot);
    EXPECT_GT(s.m_fLean, 0.0f);
    (void)Step(kOwnSlot);
    EXPECT_NEAR(s.m_fLean, 0.0f, 0.001f);  // at rest (within the rounding of seven steps)
}

TEST_F(SoldierUpdateWorld, TheLevelLightsTheSoldierAndTheCrateShadesTheSun) {
    g_vGlobalAmbient = CVector3(1.0f, 0.5f, 0.25f);
    g_vAmbient = CVector3(0.2f, 0.4f, 0.6f);   // average 0.4
    g_vDiffuse = CVector3(0.9f, 0.6f, 0.3f);   // average 0.6
    g_vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
    CChar& s = Build(kOwnSlot, CVector3(512.0f, 0.0f, 512.0f));
    (void)Step(kOwnSlot);
    EXPECT_NEAR(s.m_vAmbient.x, 1.0f * 0.4f * 1.35f, 1e-5f);
    EXPECT_NEAR(s.m_vAmbient.z, 0.25f * 0.4f * 1.35f, 1e-5f);
    EXPECT_NEAR(s.m_vSunLight.y, 0.5f * 0.6f * 1.35f, 1e-5f);
    // The sun low in -z: from beside the crate's far side the ray runs into it.
    const float* c = testscene::kCratePosition;
    g_vLightDirection = CVector3(0.0f, 0.05f, 1.0f).Normalize();
    CChar& shaded = Build(kOwnSlot, CVector3(c[0], -15.0f, c[2] - 40.0f));
    (void)Step(kOwnSlot);
    EXPECT_EQ(shaded.m_vSunLight.x, 0.0f);
    EXPECT_GT(shaded.m_vAmbient.x, 0.0f);
}

TEST_F(SoldierUpdateWorld, DynamicLightsAreCollectedOnceASecondSortedAndUnhidden) {
    g_Option.m_nDynamicLight = 1;
    g_fFrameTime = 0.25f;
    const float* c = testscene::kCratePosition;
    // The soldier beside the crate: its light sample point is 20 units up, its radius 20.
    const CVector3 vFeet(c[0] - 60.0f, 0.0f, c[2]);
    const CVector3 p = vFeet.Add(CVector3(0.0f, 20.0f, 0.0f));
    const CVector3 down(0.0f, -1.0f, 0.0f);
    Light* pNear = AddLight(Light::kOmni, p.Add(CVector3(-30.0f, 0.0f, 0.0f)), 50.0f);
    Light* pFar = AddLight(Light::kOmni, p.Add(CVector3(-60.0f, 0.0f, 0.0f)), 100.0f);
    (void)AddLight(Light::kOmni, p.Add(CVector3(-200.0f, 0.0f, 0.0f)), 150.0f);  // out of range
    (void)AddLight(Light::kOmni, p.Add(CVector3(-10.0f, 0.0f, 0.0f)), 0.0f);     // no range
    Light* pSpot = AddLight(Light::kSpot, p.Add(CVector3(0.0f, 100.0f, 0.0f)), 300.0f, down);
    (void)AddLight(Light::kSpot, p.Add(CVector3(0.0f, 100.0f, 0.0f)), 300.0f, CVector3(0.0f, 1.0f, 0.0f));
    (void)AddLight(Light::kSpot, p.Add(CVector3(0.0f, 100.0f, 0.0f)), 300.0f, CVector3(1.0f, 0.0f, 0.0f));
    (void)AddLight(Light::kSpot, p.Add(CVector3(0.0f, 100.0f, 0.0f)), 300.0f, down, 200.0f);  // bad cone
    (void)AddLight(Light::kSpot, p.Add(CVector3(0.0f, 100.0f, 0.0f)), 300.0f, CVector3());    // no direction
    // Behind the crate, low: in range, but the crate hides it.
    (void)AddLight(Light::kOmni, CVector3(c[0] + 60.0f, 5.0f, c[2]), 200.0f);
    CChar& s = Build(kOwnSlot, vFeet);

    // The timer passes 1 at the fifth frame of 0.25 s.
    for (int i = 0; i < 4; ++i) {
        (void)Step(kOwnSlot);
        EXPECT_TRUE(s.m_Lights.empty()) << i;
    }
    (void)Step(kOwnSlot);
    ASSERT_EQ(s.m_Lights.size(), 3u);
    EXPECT_EQ(s.m_Lights[0].pLight, pNear);
    EXPECT_NEAR(s.m_Lights[0].fDistance, 30.0f, 1e-3f);
    EXPECT_EQ(s.m_Lights[1].pLight, pFar);
    EXPECT_EQ(s.m_Lights[2].pLight, pSpot);
    EXPECT_NEAR(s.m_Lights[2].fDistance, 100.0f, 1e-3f);
    // A light added meanwhile waits for the next rebuild, a second later.
    Light* pNew = AddLight(Light::kOmni, p.Add(CVector3(-5.0f, 0.0f, 0.0f)), 50.0f);
    for (int i = 0; i < 3; ++i) {
        (void)Step(kOwnSlot);
        EXPECT_EQ(s.m_Lights.size(), 3u) << i;
    }
    (void)Step(kOwnSlot);
    ASSERT_EQ(s.m_Lights.size(), 4u);
    EXPECT_EQ(s.m_Lights[0].pLight, pNew);

    // With the option off the list is emptied every frame.
    g_Option.m_nDynamicLight = 0;
    (void)Step(kOwnSlot);
    EXPECT_TRUE(s.m_Lights.empty());
    s.m_Lights.push_back({pNear, 1.0f});
    (void)Step(kOwnSlot);
    EXPECT_TRUE(s.m_Lights.empty());
}

TEST_F(SoldierUpdateWorld, TheDetailLevelFollowsDistanceWorldDetailAndZoom) {
    struct Case {
        float d;
        int nLevels[2][3];  // [zoom 1, zoom 3][WorldDetail 0, 1, 2]
    };
    // Detail distances 200, 400, 600, 900, 1400, 2000, 3000 divided by 4, 1, 0.5 and times the
    // zoom; the level is one less than the distances passed, at least 0 with WorldDetail 0.
    const Case cases[] = {
        {-50.0f, {{0, -1, -1}, {0, -1, -1}}},
        {100.0f, {{1, -1, -1}, {0, -1, -1}}},
        {450.0f, {{4, 1, 0}, {2, -1, -1}}},
        {1000.0f, {{6, 3, 1}, {3, 0, -1}}},
        {5000.0f, {{6, 6, 5}, {6, 4, 2}}},
    };
    for (const Case& c : cases)
        for (int z = 0; z < 2; ++z)
            for (int w = 0; w < 3; ++w)
                EXPECT_EQ(char_update::DetailLevelFor(c.d, w, z == 0 ? 1.0f : 3.0f), c.nLevels[z][w])
                    << c.d << " zoom " << (z == 0 ? 1 : 3) << " detail " << w;

    // Through the update: a remote soldier 1000 units ahead of the camera, scoped in three times.
    g_Option.m_nWorldDetail = 1;
    g_fFieldOfView = 20.0f;
    const CVector3 vFeet(512.0f, 0.0f, 512.0f);
    LookFrom(vFeet.Add(CVector3(0.0f, 20.0f, -1000.0f)), vFeet.Add(CVector3(0.0f, 20.0f, 0.0f)));
    CChar& s = Build(kRemoteSlot, vFeet);
    (void)Step(kRemoteSlot);
    ASSERT_EQ(s.m_bVisible, 1);
    const float d = g_Frustum.planes[CFrustum::kNear].DistanceToPoint(vFeet.Add(CVector3(0.0f, 20.0f, 0.0f))) - 20.0f;
    EXPECT_EQ(s.m_pModel->m_nLodLevel, char_update::DetailLevelFor(d, 1, 3.0f));
    EXPECT_EQ(s.m_pModel->m_nLodLevel, 0);
    g_fFieldOfView = 60.0f;
    (void)Step(kRemoteSlot);
    EXPECT_EQ(s.m_pModel->m_nLodLevel, 3);
}

TEST_F(SoldierUpdateWorld, AnInvisibleRemoteSoldierStopsAfterTheVisibilityTest) {
    g_Option.m_nDynamicLight = 1;
    g_vGlobalAmbient = g_vAmbient = CVector3(1.0f, 1.0f, 1.0f);
    const CVector3 vFeet(512.0f, 0.0f, 512.0f);
    const CVector3 vSentinel(-1.0f, -2.0f, -3.0f);
    struct Case {
        const char* szName;
        int nSlot;
        CVector3 vLookAt;  // the camera 300 units south of the soldier looks here
        bool bVisible;
    };
    const CVector3 vEye = vFeet.Add(CVector3(0.0f, 20.0f, -300.0f));
    const Case cases[] = {
        {"remote, in view", kRemoteSlot, vFeet, true},
        {"remote, behind the camera", kRemoteSlot, vEye.Add(CVector3(0.0f, 0.0f, -100.0f)), false},
        {"own soldier, behind the camera", kOwnSlot, vEye.Add(CVector3(0.0f, 0.0f, -100.0f)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        LookFrom(vEye, c.vLookAt);
        CChar& s = Build(c.nSlot, vFeet);
        s.m_vAmbient = vSentinel;
        s.m_fLightTimer = 1.5f;
        s.m_pModel->m_bUpdate = 0;
        s.m_pModel->SetLodLevel(5);
        (void)Step(c.nSlot);
        EXPECT_EQ(s.m_bVisible, c.bVisible ? 1 : 0);
        EXPECT_EQ(s.m_vAmbient.x == vSentinel.x, !c.bVisible);             // lighting
        EXPECT_EQ(s.m_fLightTimer == 1.5f, !c.bVisible);                   // dynamic lights
        EXPECT_EQ(s.m_pModel->m_nLodLevel == 5, !c.bVisible);              // detail level
        EXPECT_EQ(s.m_pModel->m_bUpdate == 0, !c.bVisible);                // pose (and skin)
    }
}

TEST_F(SoldierUpdateWorld, ARiderTakesThePoseOfItsSeat) {
    // The motion the body's channels move to (or hold) after the update.
    auto RiderMotion = [](const CChar& s) -> std::string {
        const MotionChannel& channel = *s.m_pModel->m_Channels.front();
        const MotionEntry* pEntry = channel.next != nullptr ? channel.next : channel.current;
        return pEntry != nullptr && pEntry->animation != nullptr ? pEntry->animation->m_szName : "";
    };
    CPhysicUnit* pTank = Add("TANK_DemoTank", 512.0f, 10.0f, 512.0f);
    ASSERT_NE(pTank, nullptr);
    ASSERT_NE(pTank->GetBodyPart(), nullptr);
    dBodyID body = pTank->GetBodyPart()->Body;
    ASSERT_NE(body, nullptr);
    CRideSeatInfo* pDriver = pTank->GetRideSeat(0);
    ASSERT_NE(pDriver, nullptr);
    ASSERT_NE(pDriver->m_nControlsVehicle, 0);
    // The tank's nose: the axis a velocity along which the tank calls forward.
    CVector3 vNose;
    for (int nAxis = 0; nAxis < 6; ++nAxis) {
        const float fSign = nAxis % 2 == 0 ? 1.0f : -1.0f;
        const CVector3 v(nAxis / 2 == 0 ? fSign : 0.0f, nAxis / 2 == 1 ? fSign : 0.0f, nAxis / 2 == 2 ? fSign : 0.0f);
        dBodySetLinearVel(body, 3.0 * v.x, 3.0 * v.y, 3.0 * v.z);
        if (pTank->GetMoveDirection() == 1) vNose = v;
    }
    ASSERT_GT(vNose.LengthSq(), 0.5f);
    struct Case {
        const char* szName;
        std::int32_t nSeatKind;
        float fForwardSpeed;  // along the tank's nose, rigid-body units per second
        float fThrottle;
        const char* szMotion;
    };
    const Case cases[] = {
        {"passenger of a moving tank", 0, 3.0f, 1.0f, "ride_centre"},
        {"driver at rest", 1, 0.0f, 1.0f, "ride_centre"},
        {"driver forwards", 1, 3.0f, 1.0f, "ride_left"},
        {"driver backwards", 1, -3.0f, -1.0f, "ride_right"},
        {"rolling back without reverse throttle", 1, -3.0f, 1.0f, "ride_left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        pDriver->m_nControlsVehicle = c.nSeatKind;
        dBodySetLinearVel(body, c.fForwardSpeed * vNose.x, c.fForwardSpeed * vNose.y, c.fForwardSpeed * vNose.z);
        pTank->Throttle = c.fThrottle;
        pTank->Steer = 0.0f;
        CChar& s = Build(kRemoteSlot, CVector3(512.0f, 10.0f, 512.0f));
        s.m_nStance = CChar::kStanceRiding;
        s.m_pRideUnit = pTank;
        s.m_nRideSeat = 0;
        LookFrom(CVector3(512.0f, 30.0f, 300.0f), CVector3(512.0f, 30.0f, 512.0f));
        (void)Step(kRemoteSlot);
        EXPECT_EQ(RiderMotion(s), c.szMotion);
    }
    pDriver->m_nControlsVehicle = 1;

    // The gunner follows its turret: the same pose as blending the seat's angles in its ranges
    // directly, and another pose for other ranges.
    float fYawLow = 0.0f, fYawHigh = 0.0f, fPitchLow = 0.0f, fPitchHigh = 0.0f;
    ASSERT_TRUE(pTank->GetSeatYawRange(&fYawLow, &fYawHigh, 1));
    (void)pTank->GetSeatPitchRange(&fPitchLow, &fPitchHigh, 1);
    pTank->GetSeatBody(1)->m_axis[0].m_fAngle = 0.5f * fYawHigh;
    CChar& gunner = Build(kRemoteSlot, CVector3(512.0f, 10.0f, 512.0f));
    gunner.m_nStance = CChar::kStanceRiding;
    gunner.m_pRideUnit = pTank;
    gunner.m_nRideSeat = 1;
    (void)Step(kRemoteSlot);
    const std::vector<CMatrix4> posed = gunner.m_pModel->m_BoneMatrices;
    const int nEntry = gunner.GetRiderMotionEntry();
    ASSERT_GE(nEntry, 0);
    const float fYaw = pTank->GetSeatTurretYaw(1), fPitch = pTank->GetSeatTurretPitch(1);
    ASSERT_EQ(gunner.BlendMoveAnimation(nEntry, fYaw, fPitch, fYawLow, fYawHigh, fPitchLow, fPitchHigh), 1);
    EXPECT_EQ(LargestDifference(gunner.m_pModel->m_BoneMatrices, posed), 0.0f);
    ASSERT_EQ(gunner.BlendMoveAnimation(nEntry, fYaw, fPitch, fYawLow, 4.0f * fYawHigh, fPitchLow, fPitchHigh), 1);
    EXPECT_GT(LargestDifference(gunner.m_pModel->m_BoneMatrices, posed), 1e-4f);

    // A unit no vehicle item names, or a seat it lacks: nothing is posed, nothing advanced.
    for (int nSeat : {0, 7}) {
        CChar& r = Build(kRemoteSlot, CVector3(512.0f, 10.0f, 512.0f));
        r.m_nStance = CChar::kStanceRiding;
        r.m_pRideUnit = pTank;
        r.m_nRideSeat = nSeat;
        char szName[sizeof pTank->UnitName];
        std::memcpy(szName, pTank->UnitName, sizeof szName);
        if (nSeat == 0) std::snprintf(pTank->UnitName, sizeof pTank->UnitName, "%s", "TANK_NoSuchTank");
        r.m_pModel->m_bUpdate = 0;
        const float fTime = r.m_pModel->m_Channels.front()->time;
        (void)Step(kRemoteSlot);
        std::memcpy(pTank->UnitName, szName, sizeof szName);
        EXPECT_EQ(r.m_pModel->m_bUpdate, 0) << nSeat;
        EXPECT_EQ(r.m_pModel->m_Channels.front()->time, fTime) << nSeat;
    }
}

}  // namespace
