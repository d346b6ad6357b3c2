// The scene pass on the recording device: nothing at all without a level; with one, the base and
// sampler states stop at the device's simultaneous textures, the water test chooses fog or sky,
// the states left behind hold whatever ran before, and each labelled pass opens and closes its
// profile section once.
#include <kv/d3d8/D3D8.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/Matrix4.h"
#include "engine/profiler/Profiler.h"
#include "engine/profiler/ProfilerNode.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/terrain/Terrain.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "game/leveldata/ControlPoint.h"
#include "models/prefab/PrefabMesh.h"
#include "render/passes/RenderPasses.h"
#include "render/passes/tests/PassTestSupport.h"
#include "render/passes/tests/fakes/PassFakes.h"
#include "render/services/PassServices.h"
#include "soldier/chars/ShotManager.h"

namespace {

using pass_test::SectionCalls;

// The loop walks the siblings and the recursion goes into each one's children, so the result
// covers the given node, the siblings after it and everything below them. A null node gives 0.
int TotalSectionCalls(const CProfilerNode* pNode) {
    int nCalls = 0;
    for (; pNode != nullptr; pNode = pNode->GetSibling()) nCalls += pNode->GetCalls() + TotalSectionCalls(pNode->GetChild());
    return nCalls;
}

// The fixture owns the level objects as plain members and lends their addresses to the game's
// globals. The tests that need a level call LoadLevel themselves, so a test can also run with
// none.
class ScenePassTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        // The profile tree is shared by the whole process, so calls counted by an earlier test
        // would otherwise add to the ones checked here.
        CProfiler::Reset();
        g_vGlobalAmbient = CVector3(0.5f, 0.25f, 1.0f);
    }
    void TearDown() override {
        // A failed ASSERT leaves a test before its own ClearLevel, so the globals are taken back
        // here, while the members they point to still exist.
        ClearLevel();
        effects_test::SetGameRenderer(nullptr);
        texture_test::RecordRendererTest::TearDown();
    }
    void LoadLevel(DWORD nStages) {
        D3DCAPS8 caps{};
        caps.MaxSimultaneousTextures = nStages;
        (void)StoreDeviceCaps(&caps);
        g_pTerrain = &m_terrain;
        g_pSkyBox = &m_sky;
        g_pSceneTree = &m_tree;
        g_pStaticObjectRenderer = &m_statics;
        // The managers are only handed on (recorded), never looked into.
        g_pShotManager = reinterpret_cast<CShotManager*>(&m_managerStandIn);
        g_pDecalManager = reinterpret_cast<CDecalManager*>(&m_managerStandIn);
        g_pAttenuationLights = reinterpret_cast<CAttenuationLights*>(&m_managerStandIn);
        pass_fakes::Reset();
        // Raised last, when every pointer above is in place; ClearLevel goes the other way and
        // lowers it before it takes the pointers back.
        g_bLevelLoaded.store(1);
    }
    void ClearLevel() {
        g_bLevelLoaded.store(0);
        g_bUnderWater = 0;
        g_pTerrain = nullptr;
        g_pSkyBox = nullptr;
        g_pSceneTree = nullptr;
        g_pStaticObjectRenderer = nullptr;
        g_pShotManager = nullptr;
        g_pDecalManager = nullptr;
        g_pAttenuationLights = nullptr;
        pass_fakes::Reset();
    }
    // Index in the call log of the first call of the method with these arguments; npos for none.
    size_t FirstCall(const char* szMethod, DWORD a, DWORD b) const {
        const auto& calls = m_pLog->Calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (std::strcmp(calls[i].szMethod, szMethod) == 0 && calls[i].a == a && calls[i].b == b) return i;
        // npos is the largest size_t, so a missing call compares as later than any real one. A
        // test must rule it out before comparing two positions, or a less-than check could pass
        // without the second call.
        return std::string::npos;
    }
    // The highest stage + 1 that got the state; 0 when none did.
    DWORD StagesWith(D3DTEXTURESTAGESTATETYPE type) const {
        DWORD n = 0;
        for (const auto& c : m_pLog->Calls())
            if (std::strcmp(c.szMethod, "SetTextureStageState") == 0 && c.b == static_cast<DWORD>(type) && c.a + 1 > n)
                n = c.a + 1;
        return n;
    }

    CTerrain m_terrain;
    // Declared before m_sky because members are built in this order and m_sky takes the mesh's
    // address.
    CStandardMesh m_skyMesh;
    CStandardMeshObject m_sky{&m_skyMesh};
    CSceneHirerachyTree m_tree;
    CStaticObjectRenderer m_statics;
    int m_managerStandIn = 0;
};

TEST_F(ScenePassTest, NoLevelMakesNoDeviceOrProfilerCall) {
    // Drops what the fixture's set-up may have recorded, so an empty log speaks for the passes
    // alone.
    m_pLog->Clear();
    Render::RenderScene();
    Render::RenderSky();
    Render::RenderTerrain();
    Render::RenderStaticObject();
    Render::RenderAlphaStaticObject();
    Render::RenderLight();
    RenderDecorations();
    EXPECT_TRUE(m_pLog->Calls().empty());
    EXPECT_EQ(TotalSectionCalls(CProfiler::GetRoot()->GetChild()), 0);
}

struct SceneFrame {
    const char* szName;
    DWORD nStages;
    bool bUnderWater;
};

TEST_F(ScenePassTest, FramesKeepTheirOrderStagesAndLeftStates) {
    const SceneFrame frames[] = {
        {"2 stages, in the air", 2, false},
        {"8 stages, in the air", 8, false},
        {"2 stages, under water", 2, true},
        {"8 stages, under water", 8, true},
    };
    // Each frame loads and clears its own level, and the states are spoiled again before each
    // scene, so no frame leans on what the one before it left behind.
    for (const SceneFrame& f : frames) {
        SCOPED_TRACE(f.szName);
        LoadLevel(f.nStages);
        g_bUnderWater = f.bUnderWater ? 1 : 0;
        // Whatever ran before: fog and lighting on, other culling, wireframe, no depth, a moved
        // world, another projection, a mip level.
        (void)m_renderer.SetRenderState(D3DRS_FOGENABLE, TRUE);
        (void)m_renderer.SetRenderState(D3DRS_LIGHTING, TRUE);
        (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        (void)m_renderer.SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        (void)m_renderer.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 3);
        CMatrix4 moved = CMatrix4::Identity();
        moved.m[3][0] = 5.0f;
        (void)m_renderer.SetTransform(D3DTS_WORLD, &moved);
        // The camera's projection gets 0.75 at [0][0] while the device is given the matrix with
        // the 5 in it, so the check at the end can tell a restored projection from the leftover
        // one and from plain identity.
        m_renderer.m_matProj = CMatrix4::Identity();
        m_renderer.m_matProj.m[0][0] = 0.75f;
        (void)m_renderer.SetTransform(D3DTS_PROJECTION, &moved);
        // The preparation above itself turns fog on and depth off, which are the very calls
        // searched for below. Without this, FirstCall would find those instead of the scene's own.
        m_pLog->Clear();
        CProfiler::Reset();

        Render::RenderScene();

        // Equality catches both a top stage left out and one set beyond the device's limit.
        EXPECT_EQ(StagesWith(D3DTSS_MINFILTER), f.nStages);
        EXPECT_EQ(StagesWith(D3DTSS_TEXCOORDINDEX), f.nStages);
        // The ambient colour packed with full alpha: 0.5 * 255 = 127.5 becomes 0x7F, 0.25 * 255 =
        // 63.75 becomes 0x3F, and 1.0 becomes 0xFF.
        EXPECT_EQ(DeviceRenderState(D3DRS_TEXTUREFACTOR), 0xFF7F3FFFu);
        // The start of a pass is recognised in the log by a device call: the colour argument of
        // stage 0 for the terrain, depth switched off for the sky.
        const size_t nTerrainStart = FirstCall("SetTextureStageState", 0, D3DTSS_COLORARG1);
        ASSERT_NE(nTerrainStart, std::string::npos);
        const size_t nSkyStart = FirstCall("SetRenderState", D3DRS_ZENABLE, D3DZB_FALSE);
        if (f.bUnderWater) {
            EXPECT_EQ(nSkyStart, std::string::npos) << "no sky under water";
            const size_t nFog = FirstCall("SetRenderState", D3DRS_FOGENABLE, TRUE);
            ASSERT_NE(nFog, std::string::npos);
            EXPECT_LT(nFog, nTerrainStart);
        } else {
            ASSERT_NE(nSkyStart, std::string::npos);
            EXPECT_LT(nSkyStart, nTerrainStart);
        }
        // What the passes after the scene find.
        EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
        EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
        EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(DeviceRenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
        // Starts at neither 0 nor the 3 set above, so a read that stored nothing would not pass
        // for the expected 0.
        DWORD dwMip = 7;
        EXPECT_EQ(Dev()->GetTextureStageState(0, D3DTSS_MAXMIPLEVEL, &dwMip), D3D_OK);
        EXPECT_EQ(dwMip, 0u);
        D3DMATRIX world{};
        D3DMATRIX proj{};
        EXPECT_EQ(Dev()->GetTransform(D3DTS_WORLD, &world), D3D_OK);
        EXPECT_EQ(Dev()->GetTransform(D3DTS_PROJECTION, &proj), D3D_OK);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(world.m[i][j], i == j ? 1.0f : 0.0f) << "world " << i << j;
                EXPECT_EQ(proj.m[i][j], m_renderer.m_matProj.m[i][j]) << "projection " << i << j;
            }
        // Each labelled pass once, every section closed.
        EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderScene"), 1);
        EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderSky"), f.bUnderWater ? 0 : 1);
        EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderTerrain"), 1);
        EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderStaticObject"), 1);
        EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderAlphaStaticObject"), 1);
        EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderEffect"), 1);
        EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderLight"), 0) << "no glow triangles";
        for (const char* szLabel : {"Render::RenderChar", "Render::RenderPhysic", "Render::RenderTrace",
                                    "Render::RenderDecal", "Render::RenderAttenuation", "Render::RenderCharEffect"})
            EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), szLabel), 1) << szLabel;
        EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderFirstPersonChar"), 0) << "no local soldier";
        // The delegated objects in the scene's order, the overlays only with a local soldier.
        const std::vector<std::string> delegated = {"Mine", "Decals", "AttenuationLights", "Cable", "Physic.Render",
                                                    "Shots"};
        EXPECT_EQ(pass_fakes::Get().calls, delegated);
        // Being back at the root shows that no section opened during the frame was left open,
        // which the call counts alone would not tell.
        EXPECT_EQ(CProfiler::GetCurrent(), CProfiler::GetRoot());
        ClearLevel();
    }
}

TEST_F(ScenePassTest, ControlPointFlagsFollowTheOwnerTeam) {
    LoadLevel(2);
    CPrefabMesh flags[kFlagPrefabCount];
    // The globals point into this test's local array, so they are nulled again at the end, before
    // the array goes away.
    for (int i = 0; i < kFlagPrefabCount; ++i) g_pFlagPrefabs[i] = &flags[i];
    // Teams -1, 0 and 1 pick the flag at team + 1; 2 and -2 lie just outside that range on either
    // side and move no flag.
    const struct {
        int nTeam;
        int nFlag;  // -1 none
    } cases[] = {{-1, 0}, {0, 1}, {1, 2}, {2, -1}, {-2, -1}};
    // Owns the points through the whole loop, as ControlPoints holds bare pointers. Its content is
    // replaced in each round, so the level has one point at a time.
    std::vector<std::unique_ptr<ControlPoint>> points;
    for (const auto& c : cases) {
        points.push_back(std::make_unique<ControlPoint>());
        points.back()->team = c.nTeam;
        LevelData::ControlPoints = {points.back().get()};
        // The + 3 keeps x above zero for every team, from 10 for team -2 to 50 for team 2, so a
        // placed flag cannot be mistaken for one still at the origin.
        points.back()->transform.SetPosition(10.0f * static_cast<float>(c.nTeam + 3), 0.0f, 0.0f);
        for (CPrefabMesh& f : flags) f.m_Transform = CTransform{};
        RenderControlPointFlags();
        for (int i = 0; i < kFlagPrefabCount; ++i)
            EXPECT_EQ(flags[i].m_Transform.world.m[3][0], i == c.nFlag ? 10.0f * static_cast<float>(c.nTeam + 3) : 0.0f)
                << "team " << c.nTeam << ", flag " << i;
    }
    // Emptied while the points still exist; they are destroyed when the test returns.
    LevelData::ControlPoints.clear();
    for (CPrefabMesh*& p : g_pFlagPrefabs) p = nullptr;
}

// The level counts as loaded here, so the missing pointer itself has to stop each pass, and before
// its section opens: those counts stay 0 while the enclosing scene is still counted once.
TEST_F(ScenePassTest, MissingObjectsSkipTheirPasses) {
    LoadLevel(2);
    g_pSkyBox = nullptr;
    g_pTerrain = nullptr;
    g_pStaticObjectRenderer = nullptr;
    Render::RenderScene();
    EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderScene"), 1);
    EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderSky"), 0);
    EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderTerrain"), 0);
    EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderStaticObject"), 0);
    EXPECT_EQ(SectionCalls(CProfiler::GetRoot(), "Render::RenderAlphaStaticObject"), 0);
}

struct PackedColour {
    float r, g, b;
    std::uint32_t expected;
};

// Without the clamp, 1.2 * 255 = 306 = 0x132 would carry a bit out of the channel's byte, from red
// into alpha or from green into red. Negative values end at 0 and 3.0 at 0xFF.
TEST(ScenePassColour, ChannelsAreTruncatedAndClampedIntoTheirOwnByte) {
    const PackedColour cases[] = {
        {0.0f, 0.0f, 0.0f, 0xFF000000u},
        {1.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
        {0.5f, 0.25f, 1.0f, 0xFF7F3FFFu},
        {1.2f, 0.0f, 0.0f, 0xFFFF0000u},  // never spills into alpha
        {0.0f, 1.2f, -0.5f, 0xFF00FF00u},
        {-1.0f, 0.0f, 3.0f, 0xFF0000FFu},
    };
    for (const PackedColour& c : cases)
        EXPECT_EQ(RenderPass::PackOpaqueColour(c.r, c.g, c.b), c.expected) << c.r << " " << c.g << " " << c.b;
}

}  // namespace
