// A soldier's body walked frame by frame over the test ground's obstacles, with its candidates
// gathered from the scene tree as the soldier code gathers them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Collision/move/Colision.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/tests/SceneTestLevel.h"

namespace {

using namespace scene_test;

class ScriptedWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dInitODE2(0), 0);
        // The test ground: 4 x 4 patches of 32 x 32 quads of 16, flat at 0.
        MakeTerrain(m_Ground, {4, 4, 32, 32, 16.0f}, [](float, float) { return 0.0f; });
        LoadMesh(m_Wall, formats::WriteSmf(formats::MakeDemoWallSmf()));
        LoadMesh(m_Step, formats::WriteSmf(formats::MakeDemoStepSmf()));
        LoadMesh(m_Ramp45, formats::WriteSmf(formats::MakeDemoRampSmf("kv_ramp45", 45)));
        LoadMesh(m_Ramp55, formats::WriteSmf(formats::MakeDemoRampSmf("kv_ramp55", 55)));
        LoadMesh(m_Crate, formats::WriteSmf(formats::MakeDemoCrateSmf()));
        Place(m_Step, 300, 200, 0);
        Place(m_Ramp45, 300, 600, 30);
        Place(m_Ramp55, 300, 1000, 30);
        Place(m_Wall, 300, 1400, 0);
        Place(m_Crate, 300, 1800, 0);
        AddAllCells(m_Scene, m_Ground);
        for (const auto& p : m_Objects) m_Scene.AddStandardMeshObject(p.get());
        ASSERT_GT(m_Scene.Generate(), 0);
        m_Col.SetBoundingBox(CVector3(-6, 0, -6), CVector3(6, 56, 6));
        m_Col.m_pTerrain = &m_Ground;
    }
    void TearDown() override {
        m_Objects.clear();
        dCloseODE();
    }
    void Place(CStandardMesh& mesh, float x, float z, float fYaw) {
        auto p = std::make_unique<CStandardMeshObject>(&mesh);
        p->m_Transform.SetRotation(0, fYaw, 0);
        p->m_Transform.SetPosition(x, 0, z);
        p->CreateCollision(1.0f);
        m_Objects.push_back(std::move(p));
    }
    // One frame: candidates from the scene tree around the body, then the walk.
    int Frame(CVector3& pos, const CVector3& step) {
        m_Scene.RangeTest(pos.Add(CVector3(0, 28, 0)), 80.0f, CSceneHirerachyTree::kRangeItems);
        m_Col.m_Candidates.clear();
        for (const CSceneItem* pItem : m_Scene.m_RangeResults)
            m_Col.m_Candidates.push_back({pItem->kind, pItem->owner});
        CVector3 vel = step;
        return m_Col.moveEntityHF(pos, vel);
    }

    CTerrain m_Ground;
    CStandardMesh m_Wall, m_Step, m_Ramp45, m_Ramp55, m_Crate;
    std::vector<std::unique_ptr<CStandardMeshObject>> m_Objects;
    CSceneHirerachyTree m_Scene;
    CColision m_Col;
};

struct Checkpoint {
    int nFrame;
    float x, y, z;
    int nFlags;
};

TEST_F(ScriptedWalk, ObstaclesAreClimbedRefusedOrStopAsReviewed) {
    struct Lane {
        const char* name;
        CVector3 start;
        float fYaw;  // walking direction, degrees about y from +x
        std::vector<Checkpoint> checkpoints;
    };
    // Per frame 4 units ahead and the 3 down a walking soldier's gravity adds.
    const Lane lanes[] = {
        // Up onto the 10-unit step (its front at x = 284), across, and down its far side.
        {"step", {240, 0, 200}, 0, {{10, 280, 10, 200, 3}, {20, 320, 10, 200, 1}, {30, 360, 0, 200, 1}}},
        // Up the 45-degree ramp to its top at 32, then off its back edge, falling.
        {"ramp 45",
         {240, 0, 600},
         30,
         {{15, 297.184f, 2.763f, 598.374f, 1},
          {25, 314.331f, 22.562f, 608.274f, 1},
          {30, 322.905f, 32.462f, 613.224f, 1},
          {35, 336.727f, 27.499f, 621.204f, 0}}},
        // The 55-degree ramp gives no foothold: steep, held at its foot on the ground.
        {"ramp 55", {240, 0, 1000}, 30, {{15, 294.582f, 0, 996.872f, 3}, {40, 294.793f, 0, 996.994f, 3}}},
        // The wall's face is at x = 298: held off it by the margin and the overbounce.
        {"wall", {240, 0, 1400}, 0, {{15, 291.95f, 0, 1400, 3}, {40, 291.95f, 0, 1400, 3}}},
        // The crate is 16 high, too high to step onto.
        {"crate", {240, 0, 1800}, 0, {{15, 285.95f, 0, 1800, 3}, {40, 285.95f, 0, 1800, 3}}},
    };
    for (const Lane& lane : lanes) {
        // The ramps rise along their own +x, turned like them.
        const CVector3 dir = m_Objects[1]->m_Transform.world.TransformNormal(CVector3(1, 0, 0));
        const CVector3 step = lane.fYaw == 0 ? CVector3(4, -3, 0) : CVector3(dir.x * 4, -3, dir.z * 4);
        // Ramp lanes start 60 units before the ramp's foot along its rising direction.
        CVector3 pos = lane.fYaw == 0 ? lane.start : CVector3(300, 0, lane.start.z).Subtract(dir.Scale(60));
        std::size_t nNext = 0;
        for (int f = 1; f <= 40 && nNext < lane.checkpoints.size(); ++f) {
            const int nFlags = Frame(pos, step);
            const Checkpoint& c = lane.checkpoints[nNext];
            if (f != c.nFrame) continue;
            ++nNext;
            EXPECT_NEAR(pos.x, c.x, 0.01f) << lane.name << " frame " << f;
            EXPECT_NEAR(pos.y, c.y, 0.01f) << lane.name << " frame " << f;
            EXPECT_NEAR(pos.z, c.z, 0.01f) << lane.name << " frame " << f;
            EXPECT_EQ(nFlags, c.nFlags) << lane.name << " frame " << f;
            EXPECT_EQ(m_Col.m_nResultFlags, nFlags);
        }
    }
}

}  // namespace
