// The sight and segment traces: the unit in view (never the player's own, not beyond 100 units,
// the last one in list order), and a segment cut at the nearest soldier or unit and then at the
// level, with the demo soldier's hit volumes as the soldier.
#include "Collision/scene/tests/SceneTestLevel.h"
#include "game/leveldata/LevelFlags.h"
#include "models/char/CharModelBase.h"
#include "models/char/tests/CharTestSupport.h"
#include "physics/glue/UnitTrace.h"
#include "physics/glue/tests/TraceTestSupport.h"

namespace {

using frame_test::CNotingUnit;

class Sight : public frame_test::TraceWorld {
protected:
    void SetUp() override {
        TraceWorld::SetUp();
        // Looking down +x from the origin.
        m_camera.m_vEye = CVector3(-10.0f, 0.0f, 0.0f);
        m_camera.m_vTarget = CVector3(0.0f, 0.0f, 0.0f);
        g_pCamera = &m_camera;
    }
    CCamera m_camera;
};

TEST_F(Sight, FindsTheLastUnitHitButNeverTheOwnOne) {
    CNotingUnit* pOwn = AddSolidBox(kUnitCar, 20.0f, 0.0f, 0.0f);
    AddSolidBox(kUnitTank, 50.0f, 0.0f, 0.0f);
    AddSolidBox(kUnitCar, 80.0f, 0.0f, 0.0f);
    AddSolidBox(kUnitCar, 120.0f, 0.0f, 0.0f);       // beyond the 100-unit sight
    AddSolidBox(kUnitExplosion, 60.0f, 0.0f, 0.0f);  // never a vehicle
    AddSolidBox(kUnitCar, 40.0f, 30.0f, 0.0f);       // off the line
    EXPECT_EQ(Physic::FindUnitInSight(), 2);         // the segment is not shortened: the later unit wins
    g_pLocalRideUnit = pOwn;                         // offline, the ridden unit is the player's own
    EXPECT_EQ(Physic::FindUnitInSight(), 2);
    // Only the own unit in view.
    TearDown();
    SetUp();
    g_pLocalRideUnit = AddSolidBox(kUnitCar, 20.0f, 0.0f, 0.0f);
    AddSolidBox(kUnitCar, 120.0f, 0.0f, 0.0f);
    EXPECT_EQ(Physic::FindUnitInSight(), -1);
    g_pLocalRideUnit = nullptr;
    EXPECT_EQ(Physic::FindUnitInSight(), 0);
}

// The demo soldier, posed, standing with its feet at vFeet.
class SegmentTrace : public frame_test::TraceWorld {
protected:
    void SetUp() override {
        TraceWorld::SetUp();
        g_bLevelLoaded.store(1);
        m_pMesh = char_test::MeshOf(formats::MakeThirdPersonChar());
        ASSERT_EQ(
            char_test::LoadVolumes(*m_pMesh, formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes())),
            1);
    }
    void TearDown() override {
        g_pSceneTree = nullptr;
        m_tree.reset();
        m_terrain.Release();
        g_bLevelLoaded.store(0);
        TraceWorld::TearDown();
        m_models.clear();
    }
    CChar* AddPosedSoldier(int nSlot, const CVector3& vFeet) {
        auto pModel = std::make_unique<CCharModelBase>(m_pMesh.get(), nullptr, nullptr, 4, 4);
        EXPECT_EQ(pModel->SetMotion(0, 0.0f, -1), 1);
        EXPECT_EQ(pModel->Update(), 1);
        pModel->m_WorldMatrix.m[3][0] = vFeet.x;
        pModel->m_WorldMatrix.m[3][1] = vFeet.y;
        pModel->m_WorldMatrix.m[3][2] = vFeet.z;
        CChar* pChar = AddSoldier(nSlot, vFeet);
        pChar->pModel = pModel.get();
        m_models.push_back(std::move(pModel));
        return pChar;
    }
    // Flat ground at height 0 as the level geometry.
    void AddGround() {
        m_tree = std::make_unique<CSceneHirerachyTree>();
        const formats::TerrainGridDesc grid{1, 1, 32, 32, 16.0f};
        scene_test::MakeTerrain(m_terrain, grid, [](float, float) { return 0.0f; });
        scene_test::AddAllCells(*m_tree, m_terrain);
        m_tree->Generate();
        g_pSceneTree = m_tree.get();
    }

    std::unique_ptr<CCharMesh> m_pMesh;
    std::vector<std::unique_ptr<CCharModelBase>> m_models;
    CTerrain m_terrain;
    std::unique_ptr<CSceneHirerachyTree> m_tree;
};

TEST_F(SegmentTrace, TheNearerOfSoldierAndUnitCutsTheSegment) {
    const CVector3 vFeet(100.0f, 0.0f, 0.0f);
    AddPosedSoldier(4, vFeet);
    // The demo soldier is small: find a height at which a level segment meets its hit volumes.
    CBoundBox body;
    ASSERT_EQ(m_models.back()->CalcBoundingBox(&body), 1);
    float y = body.min.y;
    CVector3 vEntry;
    int nBone = -1;
    for (; y <= body.max.y; y += 0.05f)
        if (m_models.back()->HitTest(CVector3(0.0f, y, vFeet.z), CVector3(300.0f, y, vFeet.z), &vEntry,
                                     &nBone) == 1)
            break;
    ASSERT_LE(y, body.max.y);
    ASSERT_GT(vEntry.x, 60.0f);
    const CVector3 from(0.0f, y, 0.0f);
    const CVector3 to(300.0f, y, 0.0f);
    CVector3 point;
    std::int32_t nSoldier = 99;
    std::int32_t nUnit = 99;

    // The unit stands behind the soldier: the soldier cuts first and the unit is never reached.
    AddSolidBox(kUnitCar, 150.0f, y, 0.0f);
    EXPECT_EQ(Physic::TraceSegment(&from, &to, &point, &nSoldier, &nUnit), 2);
    EXPECT_EQ(nSoldier, 4);
    EXPECT_EQ(nUnit, -1);
    EXPECT_NEAR(point.x, vEntry.x, 1e-3f);

    // A unit in front of the soldier wins.
    AddSolidBox(kUnitCar, 60.0f, y, 0.0f);
    EXPECT_EQ(Physic::TraceSegment(&from, &to, &point, &nSoldier, &nUnit), 1);
    EXPECT_EQ(nSoldier, 4);
    EXPECT_EQ(nUnit, 1);
    EXPECT_NEAR(point.x, 55.0f, 1e-3f);

    // The local soldier is never hit.
    g_pLocalChar = glue_fake::Get().chars[4];
    g_pLocalRideUnit = m_pWorld->GetUnit(1);  // nor the ridden unit
    EXPECT_EQ(Physic::TraceSegment(&from, &to, &point, &nSoldier, &nUnit), 1);
    EXPECT_EQ(nSoldier, -1);
    EXPECT_EQ(nUnit, 0);
    EXPECT_NEAR(point.x, 145.0f, 1e-3f);
}

TEST_F(SegmentTrace, LevelGeometryCountsOnlyBeforeTheCut) {
    ASSERT_NO_FATAL_FAILURE(AddGround());
    const CVector3 from(200.0f, 100.0f, 200.0f);
    const CVector3 to(200.0f, -100.0f, 200.0f);
    CVector3 point;
    std::int32_t nSoldier = 99;
    std::int32_t nUnit = 99;
    // Above the ground, the unit cuts the segment; the ground behind it does not matter.
    AddSolidBox(kUnitCar, 200.0f, 30.0f, 200.0f);
    EXPECT_EQ(Physic::TraceSegment(&from, &to, &point, &nSoldier, &nUnit), 1);
    EXPECT_EQ(nUnit, 0);
    EXPECT_NEAR(point.y, 35.0f, 1e-3f);
    // Sunk below the ground, the unit is still reported, but the ground is hit first.
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(AddGround());
    AddSolidBox(kUnitCar, 200.0f, -30.0f, 200.0f);
    EXPECT_EQ(Physic::TraceSegment(&from, &to, &point, &nSoldier, &nUnit), 0);
    EXPECT_EQ(nUnit, 0);
    EXPECT_NEAR(point.y, 0.0f, 1e-2f);
    // Nothing in the way at all.
    const CVector3 high(0.0f, 50.0f, 0.0f);
    const CVector3 higher(0.0f, 60.0f, 0.0f);
    EXPECT_EQ(Physic::TraceSegment(&high, &higher, &point, &nSoldier, &nUnit), -1);
    EXPECT_EQ(nSoldier, -1);
    EXPECT_EQ(nUnit, -1);
    EXPECT_NEAR(point.y, 60.0f, 1e-5f);
}

TEST_F(SegmentTrace, NoLevelLeavesTheOutputsAlone) {
    g_bLevelLoaded.store(0);
    const CVector3 from(0.0f, 0.0f, 0.0f);
    const CVector3 to(10.0f, 0.0f, 0.0f);
    CVector3 point(7.0f, 7.0f, 7.0f);
    std::int32_t nSoldier = 99;
    std::int32_t nUnit = 98;
    EXPECT_EQ(Physic::TraceSegment(&from, &to, &point, &nSoldier, &nUnit), -1);
    EXPECT_EQ(nSoldier, 99);
    EXPECT_EQ(nUnit, 98);
    EXPECT_EQ(point.x, 7.0f);
}

}  // namespace
