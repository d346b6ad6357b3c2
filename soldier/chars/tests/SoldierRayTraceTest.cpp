// The crosshair's ray test on the regression scene (the test ground, its crate and the demo car)
// with soldiers of the list standing on the ground: the nearest of soldiers, units and level wins,
// and the local soldier, the player's own unit and the pooled unit kinds are left out. Beside it
// the two rays of the local soldier's frame: the target ray of a close-combat weapon's fire variant
// and the wall clip of the third-person camera, with the crate as the wall.
#include <gtest/gtest.h>

#include <kv/fs/Module.h>
#include <kv/testing/TempInstallTree.h>
#include <algorithm>

#include <cmath>
#include <memory>
#include <string>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "game/leveldata/PlayerSpawn.h"
#include "physics/glue/Tables.h"
#include "physics/world/PhysicWorld.h"
#include "game/leveldata/LevelFlags.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/SoldierSceneSupport.h"
#include "tools/kvcontent/ContentWriter.h"

namespace {

// The crate's face towards -x, which the test rays meet first.
constexpr float kCrateX = testscene::kCratePosition[0];
constexpr float kCrateZ = testscene::kCratePosition[2];

class SoldierRayTrace : public soldier_test::SoldierSceneFixture {
protected:
    void SetUp() override {
        SoldierSceneFixture::SetUp();
        if (HasFatalFailure()) return;
        Session(0);
        for (int nSlot = 1; nSlot < 10; ++nSlot) Occupy(nSlot);
        Occupy(0);
        Alloc();
    }
};

struct TraceResult {
    std::int16_t nResult = -9;
    CVector3 vHit{-1.0f, -1.0f, -1.0f};
    std::int32_t nChar = -9;
    std::int32_t nUnit = -9;
};

TraceResult Trace(const CVector3& vFrom, const CVector3& vTo) {
    TraceResult r;
    r.nResult = CharData::RayTrace(vFrom, vTo, &r.vHit, &r.nChar, &r.nUnit);
    return r;
}

TEST_F(SoldierRayTrace, NearestOfSoldiersUnitsAndLevel) {
    std::string strReason;
    // The demo car well off the soldiers' line, facing +z.
    CPhysicUnit* pCar = m_pScene->AddUnit("CAR_Demo", CVector3(700.0f, 2.0f, 700.0f), 0.0f, strReason);
    ASSERT_NE(pCar, nullptr) << strReason;
    m_pScene->Frame(testscene::MakeInput(false, false, false, false));
    const int nCar = Physic::GetUnitIndex(pCar);
    ASSERT_GE(nCar, 0);
    for (int nSlot = 1; nSlot < 10; ++nSlot) SendAway(nSlot);
    const float h = Stand(3, kCrateX + 60.0f, kCrateZ);  // behind the crate, seen from -x
    ASSERT_GT(h, 1.0f);
    const CVector3 vFrom(kCrateX - 200.0f, h, kCrateZ);
    const CVector3 vTo(kCrateX + 200.0f, h, kCrateZ);

    // A wall nearer than the soldier: the level's point, and the soldier's slot is kept. The
    // soldier stands taller than the crate, so this ray runs at half the crate's height.
    const TraceResult top = Trace(CVector3(kCrateX, 500.0f, kCrateZ), CVector3(kCrateX, -20.0f, kCrateZ));
    ASSERT_EQ(top.nResult, 0);
    const float fLow = std::min(h, top.vHit.y * 0.5f);
    TraceResult r = Trace(CVector3(vFrom.x, fLow, vFrom.z), CVector3(vTo.x, fLow, vTo.z));
    EXPECT_EQ(r.nResult, 0);
    EXPECT_LT(r.vHit.x, kCrateX);
    EXPECT_GT(r.vHit.x, kCrateX - 60.0f);
    EXPECT_EQ(r.nChar, 3);
    EXPECT_EQ(r.nUnit, -1);

    // A soldier alone (the ray ends before the crate): 2 and its slot, the point on its body.
    (void)Stand(3, kCrateX - 120.0f, kCrateZ);
    r = Trace(vFrom, CVector3(kCrateX - 80.0f, h, kCrateZ));
    EXPECT_EQ(r.nResult, 2);
    EXPECT_EQ(r.nChar, 3);
    EXPECT_LT(r.vHit.x, kCrateX - 100.0f);

    // Two soldiers: the nearer one, even in the higher slot.
    (void)Stand(8, kCrateX - 160.0f, kCrateZ);
    r = Trace(vFrom, CVector3(kCrateX - 80.0f, h, kCrateZ));
    EXPECT_EQ(r.nResult, 2);
    EXPECT_EQ(r.nChar, 8);
    SendAway(3);
    SendAway(8);

    // The car, hit from above its middle, down to the ground below it.
    float box[6];
    pCar->GetAABB(box);
    const CVector3 vAbove((box[0] + box[3]) * 0.5f, box[4] + 50.0f, (box[2] + box[5]) * 0.5f);
    const CVector3 vBelow(vAbove.x, -20.0f, vAbove.z);
    r = Trace(vAbove, vBelow);
    EXPECT_EQ(r.nResult, 1);
    EXPECT_EQ(r.nUnit, nCar);
    EXPECT_EQ(r.nChar, -1);
    EXPECT_LE(r.vHit.y, box[4] + 0.5f);
    EXPECT_GT(r.vHit.y, box[1]);

    // The car as a ragdoll unit is left out: the ground under it is met instead.
    const std::int32_t nKind = pCar->Kind;
    pCar->Kind = kUnitRagdoll;
    r = Trace(vAbove, vBelow);
    EXPECT_EQ(r.nResult, 0);
    EXPECT_EQ(r.nUnit, -1);
    pCar->Kind = nKind;

    // The car the local soldier rides is left out as well.
    CChar* pOwn = nullptr;
    g_PlayerSpawns.push_back(new PlayerSpawn);
    CharData::SpawnChar(0, 0);
    pOwn = CharData::GetLocalChar();
    ASSERT_NE(pOwn, nullptr);
    pOwn->m_pRideUnit = pCar;
    r = Trace(vAbove, vBelow);
    EXPECT_EQ(r.nResult, 0);
    EXPECT_EQ(r.nUnit, -1);
    pOwn->m_pRideUnit = nullptr;

    // The local soldier itself, even shown from outside, is never met.
    pOwn->m_nView = CChar::kViewThirdPerson;
    const float hOwn = Stand(0, kCrateX - 120.0f, kCrateZ);
    r = Trace(CVector3(kCrateX - 200.0f, hOwn, kCrateZ), CVector3(kCrateX - 80.0f, hOwn, kCrateZ));
    EXPECT_EQ(r.nResult, -1);
    EXPECT_EQ(r.nChar, -1);
    // ... but the same soldier in another slot is (a soldier in first-person view is not).
    (void)Stand(5, kCrateX - 120.0f, kCrateZ);
    CharData::GetChar(5)->m_nView = CChar::kViewFirstPerson;
    EXPECT_EQ(Trace(CVector3(kCrateX - 200.0f, hOwn, kCrateZ), CVector3(kCrateX - 80.0f, hOwn, kCrateZ)).nResult, -1);
    CharData::GetChar(5)->m_nView = CChar::kViewThirdPerson;
    std::int32_t nChar = -9;
    std::int32_t nUnit = -9;
    EXPECT_EQ(CharData::RayTraceNoPoint(CVector3(kCrateX - 200.0f, hOwn, kCrateZ),
                                        CVector3(kCrateX - 80.0f, hOwn, kCrateZ), &nChar, &nUnit),
              2);
    EXPECT_EQ(nChar, 5);

    for (PlayerSpawn* pSpawn : g_PlayerSpawns) delete pSpawn;
    g_PlayerSpawns.clear();
}

TEST_F(SoldierRayTrace, AQWeaponsVariantTellsWhetherASoldierStandsWithinAHundredUnits) {
    for (int nSlot = 1; nSlot < 10; ++nSlot) SendAway(nSlot);
    const float h = Stand(3, kCrateX - 150.0f, kCrateZ);
    g_PlayerSpawns.push_back(new PlayerSpawn);
    CharData::SpawnChar(0, 0);
    ASSERT_NE(CharData::GetLocalChar(), nullptr);
    CChar& local = *CharData::GetLocalChar();  // left out of the ray test itself
    local.m_nWeapon = local.m_nWeaponInHand = static_cast<std::int16_t>(soldier_test::WeaponNumberOf("DQ01"));
    m_camera.m_bLeftButton = true;
    struct Case {
        const char* szName;
        float fFromX;
        float fDirection;  // along x
        std::int16_t nVariant;
    };
    const Case cases[] = {
        {"a soldier 50 ahead", kCrateX - 200.0f, 1.0f, 1},
        {"a soldier behind", kCrateX - 200.0f, -1.0f, 0},
        {"a soldier 130 ahead", kCrateX - 280.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        local.m_nAction = CChar::kActionNone;
        local.m_nFireVariant = -1;
        local.m_vAimEnd = CVector3(c.fFromX, h, kCrateZ);
        local.m_vAimStart = CVector3(c.fFromX + c.fDirection, h, kCrateZ);
        EXPECT_EQ(ControlLocalChar(&local), 1);
        EXPECT_EQ(local.m_nFireVariant, c.nVariant);
        EXPECT_EQ(local.m_nAction, CChar::kActionFire);
    }
    m_camera.m_bLeftButton = false;
    for (PlayerSpawn* pSpawn : g_PlayerSpawns) delete pSpawn;
    g_PlayerSpawns.clear();
}

TEST_F(SoldierRayTrace, AThirdPersonEyeStaysInFrontOfWallsAndClearOfTheNearPlane) {
    ASSERT_NE(g_pSceneTree, nullptr);
    const float y = 8.0f;  // half way up the crate
    g_pSceneTree->RayTrace(CVector3(kCrateX - 200.0f, y, kCrateZ), CVector3(kCrateX, y, kCrateZ),
                           CSceneHirerachyTree::kRayTriangle);
    ASSERT_TRUE(g_pSceneTree->m_bHit);
    const float fFace = g_pSceneTree->m_vHitPoint.x;
    m_camera.m_vUp = CVector3(0.0f, 1.0f, 0.0f);
    m_camera.m_fNear = 1.0f;
    m_camera.m_fFov = 1.0f;
    // An eye behind the wall: two units in front of it along the face's normal.
    m_camera.m_vTarget = CVector3(fFace - 20.0f, y, kCrateZ);
    m_camera.m_vEye = CVector3(fFace + 10.0f, y, kCrateZ);
    ClipThirdPersonCamera();
    EXPECT_NEAR(m_camera.m_vEye.x, fFace - 2.0f, 1e-3f);
    EXPECT_NEAR(m_camera.m_vEye.y, y, 1e-3f);
    EXPECT_NEAR(m_camera.m_vEye.z, kCrateZ, 1e-3f);
    // An eye beside the wall looking along it: the side probe's end is moved back onto the wall.
    const float w = std::tan(1.0f);
    m_camera.m_vTarget = CVector3(fFace - 0.5f, y, kCrateZ - 20.0f);
    m_camera.m_vEye = CVector3(fFace - 0.5f, y, kCrateZ);
    ClipThirdPersonCamera();
    EXPECT_NEAR(m_camera.m_vEye.x + w, fFace, 1e-3f);
    EXPECT_GT(m_camera.m_vEye.z, kCrateZ);
    // In the open nothing moves.
    m_camera.m_vTarget = CVector3(500.0f, y, 500.0f);
    m_camera.m_vEye = CVector3(500.0f, y, 530.0f);
    ClipThirdPersonCamera();
    EXPECT_FLOAT_EQ(m_camera.m_vEye.z, 530.0f);
}

TEST_F(SoldierRayTrace, NoLevelGivesMinusOneAndLeavesTheOutputs) {
    (void)Stand(3, 100.0f, 100.0f);
    g_bLevelLoaded = 0;
    const TraceResult r = Trace(CVector3(0.0f, 20.0f, 100.0f), CVector3(200.0f, 20.0f, 100.0f));
    EXPECT_EQ(r.nResult, -1);
    EXPECT_EQ(r.nChar, -9);
    EXPECT_EQ(r.nUnit, -9);
}

}  // namespace
