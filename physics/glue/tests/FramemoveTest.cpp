// The frame move and the update pass: fixed steps from the renderer's frame timer, the camera
// vibration of heavy vehicles, the knock-down of the local soldier, the remote freeze, the fire
// buttons of an overturned vehicle, and the static collision candidates of every shape.
#include <kv/testing/FakeClock.h>

#include <algorithm>
#include <set>
#include <utility>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/FrameTimer.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/tests/FrameTestSupport.h"

namespace {

using frame_test::CNotingUnit;

class FrameMove : public frame_test::FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        (void)FrameTimer(FRAMETIMER_RESET);
    }
    // One frame of nMs milliseconds as the renderer's frame timer measures it.
    std::int16_t RunFrame(std::uint64_t nMs) {
        m_clock.AdvanceMs(nMs);
        m_app.m_fElapsedTime = static_cast<float>(FrameTimer(FRAMETIMER_ELAPSED));
        return Physic::Framemove();
    }
    void UseRenderer() { m_pWorld->m_pApp = &m_app; }

    platform::testing::FakeClock m_clock{1000000000ull};
    CRenderer m_app;
};

TEST_F(FrameMove, StepsAtAHundredASecondAndDropsSlowFrames) {
    CNotingUnit* pUnit = AddBox(kUnitCar, 0.0f, 100.0f, 0.0f);
    UseRenderer();
    struct Row {
        std::uint64_t nMs;
        int nSteps;  // steps of this frame
        float fLeft;
    };
    // 35 ms: three steps, 5 ms left; 250 ms is dropped (no step, nothing left); then 7 ms and 4 ms
    // make one step together.
    const Row rows[] = {{35, 3, 0.005f}, {250, 0, 0.0f}, {7, 0, 0.007f}, {4, 1, 0.001f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nMs);
        const int nBefore = pUnit->nSteps;
        ASSERT_EQ(RunFrame(row.nMs), 1);
        EXPECT_EQ(pUnit->nSteps - nBefore, row.nSteps);
        EXPECT_NEAR(g_fPhysicTimeAccumulator, row.fLeft, 1e-5f);
    }
}

TEST_F(FrameMove, EveryEntryAnswersZeroWithoutAWorld) {
    g_pPhysicWorld = nullptr;
    EXPECT_EQ(Physic::Framemove(), 0);
    EXPECT_EQ(Physic::Update(0.016f, nullptr), 0);
    EXPECT_EQ(Physic::ResetAllUnits(), 0);
    EXPECT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 0);
}

TEST_F(FrameMove, SafeAtFrameTimesOfZeroAndTenSeconds) {
    AddBox(kUnitCar, 0.0f, 100.0f, 0.0f);
    UseRenderer();
    EXPECT_EQ(RunFrame(0), 1);
    EXPECT_EQ(RunFrame(10000), 1);
    EXPECT_EQ(g_fPhysicTimeAccumulator, 0.0f);
}

TEST_F(FrameMove, HeavyVehiclesNearTheSoldierShakeTheCamera) {
    struct Row {
        const char* szName;
        int nKind;
        int nRider;
        float fDistance;
        int nVibration;  // the kind SetCameraVibration got
        float fAmplitude;
        float fRate;
    };
    const Row rows[] = {
        {"a driven tank at 150", kUnitTank, 4, 150.0f, 3, 0.15f, 6.0f},
        {"a driven helicopter at 60", kUnitHelicopter, 4, 60.0f, 3, 0.24f, 9.6f},
        {"an empty tank", kUnitTank, CPhysicUnitSeat::kEmpty, 150.0f, -1, 0.0f, 0.0f},
        {"a driven car", kUnitCar, 4, 150.0f, -1, 0.0f, 0.0f},
        {"a tank out of reach", kUnitTank, 4, 400.0f, -1, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        TearDown();
        SetUp();
        g_pLocalChar = AddSoldier(0, CVector3(0.0f, 0.0f, 0.0f));
        CNotingUnit* pUnit = AddBox(row.nKind, row.fDistance, 0.0f, 0.0f);
        pUnit->Seats[0].Rider = row.nRider;
        ASSERT_EQ(Physic::Framemove(), 1);
        const auto& v = frame_fake::Get().vibrations;
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].nKind, row.nVibration);
        EXPECT_NEAR(v[0].fAmplitude, row.fAmplitude, 1e-4f);
        EXPECT_NEAR(v[0].fRate, row.fRate, 1e-3f);
        EXPECT_EQ(v[0].fPhaseStep, 0.0f);
    }
}

TEST_F(FrameMove, RidingSwitchesTheVibrationOff) {
    g_pLocalChar = AddSoldier(0, CVector3(0.0f, 0.0f, 0.0f));
    CNotingUnit* pTank = AddBox(kUnitTank, 10.0f, 0.0f, 0.0f);
    pTank->Seats[0].Rider = 4;
    g_pLocalRideUnit = pTank;
    ASSERT_EQ(Physic::Framemove(), 1);
    ASSERT_EQ(frame_fake::Get().vibrations.size(), 1u);
    EXPECT_EQ(frame_fake::Get().vibrations[0].nKind, -1);
}

// Units that touch the soldier's probe: boxes under its feet that reach fDepth into the probe
// (the probe's lowest point stands 2 units above the feet).
class KnockDown : public frame_test::FrameWorld {
protected:
    CNotingUnit* AddBoxUnder(const CVector3& vFeet, float fDepth, int nKind = kUnitCar) {
        return AddBox(nKind, vFeet.x, vFeet.y + 2.0f + fDepth - 20.0f, vFeet.z, 40.0f, 40.0f, 40.0f);
    }
    void SetUp() override {
        FrameWorld::SetUp();
        m_pSoldier = AddSoldier(0, m_vFeet);
        g_pLocalChar = m_pSoldier;
    }
    const CVector3 m_vFeet{500.0f, 100.0f, 500.0f};
    CChar* m_pSoldier = nullptr;
};

TEST_F(KnockDown, ShallowContactLeavesTheSoldierStanding) {
    AddBoxUnder(m_vFeet, 4.9f);
    AddBoxUnder(m_vFeet, 4.9f);
    glue_fake::Get().bSession = true;
    ASSERT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 1);
    EXPECT_EQ(m_pSoldier->nMoveState, 0);
    EXPECT_TRUE(frame_fake::Get().damages.empty());
    EXPECT_TRUE(glue_fake::Get().calls.empty());
}

TEST_F(KnockDown, DeepContactIsCappedAndReported) {
    for (int i = 0; i < 5; ++i) AddBoxUnder(m_vFeet, 10.0f);  // 50 in all
    glue_fake::Get().bSession = true;
    m_pSoldier->nStance = 1;
    ASSERT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 1);
    ASSERT_EQ(frame_fake::Get().damages.size(), 1u);
    const frame_fake::Damage& d = frame_fake::Get().damages[0];
    EXPECT_EQ(d.nAmount, 444);  // 37 x 12
    EXPECT_EQ(d.nKind, 4);
    EXPECT_NEAR(d.fDepth, 37.0f, 1e-4f);
    EXPECT_NEAR(std::sqrt(d.vDirection.LengthSq()), 1.0f, 1e-4f);
    EXPECT_EQ(m_pSoldier->nStance, 0);
    EXPECT_EQ(m_pSoldier->nMoveState, 4);
    // Pushed along the contact normal by 37 x 15 and lifted by 37 x 4.
    const CVector3 vExpected = d.vDirection.Scale(37.0f * 15.0f).Add(CVector3(0.0f, 148.0f, 0.0f));
    EXPECT_NEAR(m_pSoldier->vVelocity.x, vExpected.x, 0.01f);
    EXPECT_NEAR(m_pSoldier->vVelocity.y, vExpected.y, 0.01f);
    EXPECT_NEAR(m_pSoldier->vVelocity.z, vExpected.z, 0.01f);
    const auto& calls = glue_fake::Get().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayAnimation 0 0 forced"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayAnimation 0 1 forced"), 1);

    // Already down: nothing more.
    frame_fake::Get().damages.clear();
    ASSERT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 1);
    EXPECT_TRUE(frame_fake::Get().damages.empty());
}

TEST_F(KnockDown, TeamPlayCountsOnlyEnemyDrivers) {
    frame_fake::Get().bTeamPlay = true;
    glue_fake::Get().bSession = true;
    glue_fake::Get().nOwnSlot = 0;
    frame_fake::Get().teams[0] = 1;
    frame_fake::Get().teams[5] = 1;  // a team-mate
    frame_fake::Get().teams[6] = 2;  // an enemy
    CNotingUnit* pFriend = AddBoxUnder(m_vFeet, 8.0f);
    CNotingUnit* pEnemy = AddBoxUnder(m_vFeet, 4.0f);
    pFriend->Seats[0].Rider = 5;
    pEnemy->Seats[0].Rider = 6;
    ASSERT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 1);
    ASSERT_EQ(frame_fake::Get().damages.size(), 1u);
    EXPECT_EQ(frame_fake::Get().damages[0].nAmount, static_cast<int>(4.0f * 12.0f));
    EXPECT_NEAR(frame_fake::Get().damages[0].fDepth, 12.0f, 1e-3f);
    EXPECT_EQ(m_pSoldier->nMoveState, 4);  // knocked down by both

    // On the channel whose mode 1 counts every vehicle, the team-mate's depth counts too.
    TearDown();
    SetUp();
    frame_fake::Get().bTeamPlay = true;
    frame_fake::Get().nChannelType = 1;
    frame_fake::Get().nGameMode = 1;
    glue_fake::Get().bSession = true;
    frame_fake::Get().teams[5] = 0;
    AddBoxUnder(m_vFeet, 12.0f)->Seats[0].Rider = 5;
    ASSERT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 1);
    ASSERT_EQ(frame_fake::Get().damages.size(), 1u);
    EXPECT_EQ(frame_fake::Get().damages[0].nAmount, 144);
}

TEST_F(KnockDown, RidersDeadSoldiersAndGunsAreLeftAlone) {
    AddBoxUnder(m_vFeet, 15.0f, kUnitFixed);
    ASSERT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 1);
    EXPECT_EQ(m_pSoldier->nMoveState, 0);  // a fixed gun never knocks anybody down
    AddBoxUnder(m_vFeet, 15.0f);
    m_pSoldier->nStance = 3;
    ASSERT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 1);
    EXPECT_EQ(m_pSoldier->nMoveState, 0);
    m_pSoldier->nStance = 0;
    m_pSoldier->nMoveState = 3;
    ASSERT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 1);
    EXPECT_EQ(m_pSoldier->nMoveState, 3);
    // Offline the soldier still falls, and nothing is sent.
    m_pSoldier->nMoveState = 0;
    ASSERT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 1);
    EXPECT_EQ(m_pSoldier->nMoveState, 4);
    EXPECT_TRUE(frame_fake::Get().damages.empty());
    g_pLocalChar = nullptr;
    EXPECT_EQ(Physic::CheckVehicleHitsOnLocalChar(), 0);
}

TEST_F(FrameMove, RemoteUnitsAwayFromTheLocalUnitAreFrozen) {
    glue_fake::Get().bSession = true;
    glue_fake::Get().nOwnSlot = 0;
    CChar* pSoldier = AddSoldier(0, CVector3());
    g_pLocalChar = pSoldier;
    CNotingUnit* pLocal = AddBox(kUnitCar, 0.0f, 100.0f, 0.0f);
    CNotingUnit* pTouching = AddBox(kUnitCar, 0.0f, 108.0f, 0.0f);  // overlaps the local car
    CNotingUnit* pFar = AddBox(kUnitCar, 300.0f, 100.0f, 0.0f);
    pSoldier->nRideUnit = 0;
    for (CNotingUnit* p : {pLocal, pTouching, pFar}) {
        p->SeatCount = 1;
        Wake(p);
    }
    pLocal->Seats[0].Rider = 0;
    pTouching->Seats[0].Rider = 3;
    pFar->Seats[0].Rider = 4;
    UseRenderer();
    ASSERT_EQ(RunFrame(10), 1);  // one step: the touching car meets the local one
    ASSERT_EQ(RunFrame(10), 1);
    EXPECT_FALSE(dBodyIsEnabled(pFar->Parts[0]->Body));
    EXPECT_TRUE(dBodyIsEnabled(pTouching->Parts[0]->Body));
    EXPECT_TRUE(dBodyIsEnabled(pLocal->Parts[0]->Body));
}

class UpdatePass : public frame_test::FrameWorld {};

TEST_F(UpdatePass, OverturnedGroundVehiclesGetNoFireButtons) {
    CCamera camera;
    camera.m_bLeftButton = true;
    camera.m_bRightButton = true;
    camera.m_fRawDx = 7.0f;
    camera.m_fRawDy = -3.0f;
    g_pCamera = &camera;
    float nose[4];
    frame_test::AxisRotation(nose, 0.0f, 0.0f, 1.0f, -100.0f);  // the up axis 10 degrees below level
    CNotingUnit* pCar = AddBox(kUnitCar, 0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f, nose);
    CNotingUnit* pPlane = AddBox(kUnitAirplane, 100.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f, nose);
    CNotingUnit* pUpright = AddBox(kUnitCar, 200.0f, 0.0f, 0.0f);
    CNotingUnit* pRagdoll = AddBox(kUnitRagdoll, 300.0f, 0.0f, 0.0f);
    CNotingUnit* pOthers = AddBox(kUnitCar, 400.0f, 0.0f, 0.0f);  // no local seat in it
    for (CNotingUnit* p : {pCar, pPlane, pUpright, pRagdoll}) p->LocalSeat = 0;
    ASSERT_EQ(Physic::Update(0.016f, nullptr), 1);
    // Every unit but a ragdoll gets its control call, a unit without a local seat too: the
    // kind reads the keys only through the seat the player holds, and lets its drive return to
    // rest without one.
    EXPECT_EQ(pOthers->nControls, 1);
    EXPECT_EQ(pCar->nControls, 1);
    EXPECT_EQ(pCar->lastInput.fire1 + pCar->lastInput.fire2, 0);
    EXPECT_EQ(pPlane->lastInput.fire1 + pPlane->lastInput.fire2, 2);
    EXPECT_EQ(pUpright->lastInput.fire1 + pUpright->lastInput.fire2, 2);
    EXPECT_EQ(pUpright->lastInput.mouseX, 7);
    EXPECT_EQ(pUpright->lastInput.mouseY, -3);
    EXPECT_EQ(pRagdoll->nControls, 0);  // ragdolls are skipped entirely
}

TEST_F(UpdatePass, CulledUnitsAreHiddenAndVisibleOnesLit) {
    frame_fake::Get().light.vAmbient = CVector3(0.2f, 0.4f, 0.6f);  // mean 0.4
    frame_fake::Get().light.vDiffuse = CVector3(1.0f, 0.5f, 0.0f);  // mean 0.5
    frame_fake::Get().light.vGlobalAmbient = CVector3(1.0f, 0.5f, 0.25f);
    frame_fake::Get().light.vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
    AddBox(kUnitCar, 0.0f, 0.0f, -100.0f);  // in front of a camera at the origin looking down -z
    AddBox(kUnitCar, 0.0f, 0.0f, 100.0f);   // behind it
    // A box-shaped view volume from z = -1 to z = -1000 (normals inward).
    CFrustum frustum;
    frustum.planes[CFrustum::kNear] = CPlane(0.0f, 0.0f, -1.0f, -1.0f);
    frustum.planes[CFrustum::kFar] = CPlane(0.0f, 0.0f, 1.0f, 1000.0f);
    frustum.planes[CFrustum::kLeft] = CPlane(1.0f, 0.0f, 0.0f, 500.0f);
    frustum.planes[CFrustum::kRight] = CPlane(-1.0f, 0.0f, 0.0f, 500.0f);
    frustum.planes[CFrustum::kBottom] = CPlane(0.0f, 1.0f, 0.0f, 500.0f);
    frustum.planes[CFrustum::kTop] = CPlane(0.0f, -1.0f, 0.0f, 500.0f);
    ASSERT_EQ(Physic::Update(0.016f, &frustum), 1);
    EXPECT_EQ(g_UnitVisible[0], 1);
    EXPECT_EQ(g_UnitVisible[1], 0);
    EXPECT_NEAR(g_UnitAmbientColour[0].x, 0.4f * 1.35f, 1e-5f);
    EXPECT_NEAR(g_UnitAmbientColour[0].z, 0.25f * 0.4f * 1.35f, 1e-5f);
    EXPECT_NEAR(g_UnitDiffuseColour[0].y, 0.5f * 0.5f * 1.35f, 1e-5f);
}

// The round's reset puts the units back whole and empty, without the blink of a unit that came
// back from its wreck: at a round's start the vehicles show their own colours at once.
TEST_F(UpdatePass, ResetPutsEveryUnitBackAndForgetsTheRide) {
    CNotingUnit* pCar = AddBox(kUnitCar, 0.0f, 0.0f, 0.0f);
    pCar->SeatCount = 1;
    pCar->Health = 0.25f;
    g_UnitSyncOwner[0] = 1;
    g_pLocalRideUnit = pCar;
    ASSERT_EQ(Physic::ResetAllUnits(), 1);
    EXPECT_EQ(g_UnitSyncOwner[0], 0);
    EXPECT_EQ(g_pLocalRideUnit, nullptr);
    EXPECT_EQ(pCar->LocalSeat, -1);
    EXPECT_FLOAT_EQ(pCar->Health, 1.0f);
    EXPECT_EQ(pCar->SpawnTimer, 0.0f) << "no respawn blink at the round's start";
    // A unit that comes back from its wreck still blinks.
    pCar->Destroyed = true;
    ASSERT_TRUE(pCar->Respawn());
    EXPECT_EQ(pCar->SpawnTimer, 5.0f);
}

// The static candidates of every shape, against a terrain of 16-unit cells with a linked copy.
class Candidates : public frame_test::FrameWorld {
protected:
    void TearDown() override {
        g_pSceneTree = nullptr;
        m_tree.reset();
        m_copy.Release();
        m_terrain.Release();
        FrameWorld::TearDown();
    }
    void BuildLevel() {
        const formats::TerrainGridDesc grid{1, 1, 32, 32, 16.0f};
        scene_test::MakeTerrain(m_terrain, grid, [](float, float) { return 0.0f; });
        m_terrain.CreateCollisionGeoms(m_pWorld->m_fScale);
        scene_test::MakeTerrain(m_copy, grid, [](float, float) { return 0.0f; });
        m_copy.linked = true;  // drawn only: no rigid-body mesh
        scene_test::AddAllCells(*m_tree, m_terrain);
        scene_test::AddAllCells(*m_tree, m_copy);
        m_tree->Generate();
        g_pSceneTree = m_tree.get();
    }
    CTerrain m_terrain;
    CTerrain m_copy;
    std::unique_ptr<CSceneHirerachyTree> m_tree = std::make_unique<CSceneHirerachyTree>();
};

TEST_F(Candidates, MatchABruteForceScanAndSkipLinkedCopies) {
    ASSERT_NO_FATAL_FAILURE(BuildLevel());
    // A small wheel right over the far corner of the first cell, which its neighbours share, and a
    // larger box.
    const float x = m_tree->m_Items[0]->max.x;
    const float z = m_tree->m_Items[0]->max.z;
    std::size_t nCornerCells = 0;
    for (const auto& pItem : m_tree->m_Items)
        if (pItem->kind == CSceneItem::kKindTerrainCell && pItem->min.x <= x && x <= pItem->max.x &&
            pItem->min.z <= z && z <= pItem->max.z)
            ++nCornerCells;
    ASSERT_GE(nCornerCells, 2u);
    CNotingUnit* pWheel = AddBox(kUnitCar, x, 1.0f, z, 2.0f, 2.0f, 2.0f);
    CNotingUnit* pBox = AddBox(kUnitCar, 70.0f, 3.0f, 50.0f, 30.0f, 6.0f, 10.0f);
    Wake(pWheel);
    Wake(pBox);
    ASSERT_EQ(Physic::Framemove(), 1);  // no time has passed: no step, no candidates yet
    m_pWorld->m_fFrameTime = 0.0f;
    g_fPhysicTimeAccumulator = 0.0095f;
    g_fFrameTime = 0.001f;
    ASSERT_EQ(Physic::Framemove(), 1);
    for (CNotingUnit* pUnit : {pWheel, pBox}) {
        const CPhysicUnitPart& part = *pUnit->Parts[0];
        float box[6];
        ASSERT_TRUE(part.GetShapeBounds(0, m_pWorld->m_fScale, box));
        const CBoundBox bounds(CVector3(box[0], box[1], box[2]), CVector3(box[3], box[4], box[5]));
        const CSphere sphere(bounds.min.Add(bounds.max).Scale(0.5f), bounds.GetDiagonalLength() * 0.5f);
        std::set<std::pair<int, int>> expected;
        for (const auto& pItem : m_tree->m_Items)
            if (pItem->kind != CSceneItem::kKindLinkedTerrainCell &&
                CBoundBox(pItem->min, pItem->max).IntersectsSphere(sphere))
                expected.insert({pItem->kind, pItem->index});
        std::set<std::pair<int, int>> listed;
        for (const NearSceneItem& item : part.NearItems[0]) {
            EXPECT_NE(item.kind, CSceneItem::kKindLinkedTerrainCell);
            listed.insert({item.kind, item.index});
        }
        EXPECT_EQ(listed, expected);
    }
    EXPECT_GE(pWheel->Parts[0]->NearItems[0].size(), nCornerCells);  // every cell at the corner
}

}  // namespace
