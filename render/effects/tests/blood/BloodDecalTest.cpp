// The blood's heavy drops over a small level through a decal recorder: drops on the terrain and the
// crate leave decals by their number, a pine none, and the command's starter takes the first idle
// burst. A program of its own: the recorder replaces the decal manager's entry, which the other
// effect tests use for real.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "render/effects/BloodEffect.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/EffectPools.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/DecalRecorder.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/effects/tests/ImpactPackFixture.h"

namespace {

using effects_test::ImpactPackTest;

// A flat ground at height 0 (1024 units square), a crate at (600, 0, 600) and a pine at (300, 0, 300).
class BloodLevelTest : public ImpactPackTest {
protected:
    void SetUp() override {
        ImpactPackTest::SetUp();
        scene_test::MakeTerrain(m_Terrain, {2, 2, 32, 32, 16.0f}, [](float, float) { return 0.0f; });
        scene_test::LoadMesh(m_Crate, formats::WriteSmf(formats::MakeDemoCrateSmf()));
        scene_test::LoadMesh(m_Pine, formats::WriteTmf(formats::MakeDemoPineTmf()));
        m_CrateObject.m_Transform.SetPosition(600.0f, 0.0f, 600.0f);
        m_PineObject.m_Transform.SetPosition(300.0f, 0.0f, 300.0f);
        scene_test::AddAllCells(m_Scene, m_Terrain);
        m_Scene.AddStandardMeshObject(&m_CrateObject);
        m_Scene.AddTreeMeshObject(&m_PineObject);
        (void)m_Scene.Generate();
        g_pSceneTree = &m_Scene;
        effects_test::RecordDecalsInto(&m_decals);
    }
    void TearDown() override {
        effects_test::RecordDecalsInto(nullptr);
        g_pSceneTree = nullptr;
        ImpactPackTest::TearDown();
    }
    // Updates the burst until it is idle (at most 3 s in steps of 1/60 s).
    static void RunOut(CBloodEffect& blood) {
        for (int n = 0; n < 180 && blood.m_bActive == 1; ++n) blood.Update(1.0f / 60.0f);
    }

    CTerrain m_Terrain;
    CStandardMesh m_Crate;
    CTreeMesh m_Pine;
    CStandardMeshObject m_CrateObject{&m_Crate};
    CTreeMeshObject m_PineObject{&m_Pine};
    CSceneHirerachyTree m_Scene;
    std::vector<effects_test::RecordedDecal> m_decals;
};

TEST_F(BloodLevelTest, HeavyDropsOnTerrainAndCrateLeaveDecalsByTheirNumber) {
    struct Case {
        const char* szWhat;
        CVector3 vAt;
        float fSurfaceY;
    };
    const Case cases[] = {{"terrain", CVector3(100.0f, 30.0f, 100.0f), 0.0f},
                          {"crate top", CVector3(600.0f, 40.0f, 600.0f), 16.0f}};
    for (const Case& c : cases) {
        m_decals.clear();
        auto pBlood = std::make_unique<CBloodEffect>();
        pBlood->Start(c.vAt.x, c.vAt.y, c.vAt.z, 0.0f, -1.0f, 0.0f, 1);
        // Every heavy drop falls straight down, slowly enough to land on the surface under it.
        for (CParticle& p : pBlood->m_HeavyDrops) p.m_vVelocity = CVector3(0.0f, -30.0f, 0.0f);
        RunOut(*pBlood);
        EXPECT_EQ(pBlood->m_bActive, 0) << c.szWhat;
        ASSERT_EQ(m_decals.size(), static_cast<std::size_t>(CBloodEffect::kHeavyDropCount)) << c.szWhat;
        int nKinds[3] = {0, 0, 0};
        for (const effects_test::RecordedDecal& d : m_decals) {
            ASSERT_TRUE(d.nDecal == 1 || d.nDecal == 2) << c.szWhat;
            ++nKinds[d.nDecal];
            EXPECT_NEAR(d.vPoint.y, c.fSurfaceY, 1e-2f) << c.szWhat;
            EXPECT_NEAR(d.vNormal.y, 1.0f, 1e-3f) << c.szWhat;
            EXPECT_EQ(d.fSize, 1.0f);
        }
        EXPECT_EQ(nKinds[2], 7) << c.szWhat << ": drops 0 to 6";
        EXPECT_EQ(nKinds[1], 3) << c.szWhat << ": drops 7 to 9";
        for (const CParticle& p : pBlood->m_HeavyDrops) EXPECT_EQ(p.m_fLife, 0.0f) << "a landed drop dies at once";
    }
}

TEST_F(BloodLevelTest, HeavyDropsHittingAPineDieWithoutDecals) {
    auto pBlood = std::make_unique<CBloodEffect>();
    pBlood->Start(306.0f, 6.0f, 300.0f, -1.0f, 0.0f, 0.0f, 1);
    // Straight at the trunk, faster than they fall.
    for (CParticle& p : pBlood->m_HeavyDrops) {
        p.m_vPos = p.m_vPrevPos = CVector3(306.0f, 6.0f, 300.0f);
        p.m_vVelocity = CVector3(-600.0f, 0.0f, 0.0f);
    }
    pBlood->Update(1.0f / 60.0f);
    pBlood->Update(1.0f / 60.0f);
    int nHit = 0;
    for (const CParticle& p : pBlood->m_HeavyDrops)
        if (p.m_fLife == 0.0f) ++nHit;
    EXPECT_EQ(nHit, CBloodEffect::kHeavyDropCount);
    EXPECT_TRUE(m_decals.empty());
}

TEST_F(BloodLevelTest, StartBloodTakesTheFirstIdleBurstOfThePoolAsKindZero) {
    g_BloodEffects.Fill(&EffectOpsOf<CBloodEffect>(), 2, nullptr, nullptr);
    Effects::StartBlood(CVector3(100.0f, 30.0f, 100.0f), CVector3(0.0f, 0.0f, 1.0f));
    Effects::StartBlood(CVector3(100.0f, 30.0f, 100.0f), CVector3(0.0f, 0.0f, 1.0f));
    const CVector3 vBefore = g_BloodEffects.Get(1)->m_Core.m_vPos;
    Effects::StartBlood(CVector3(500.0f, 30.0f, 100.0f), CVector3(0.0f, 0.0f, 1.0f));
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(g_BloodEffects.Get(n)->m_bActive, 1);
        EXPECT_EQ(g_BloodEffects.Get(n)->m_nKind, 0);
    }
    EXPECT_EQ(g_BloodEffects.Get(1)->m_Core.m_vPos.x, vBefore.x) << "a busy burst is never taken over";
    g_BloodEffects.Release();
}

}  // namespace
