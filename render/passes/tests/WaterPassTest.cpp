// The water pass and the two water targets on the recording device over the water tests' terrain:
// nothing without water, the fixed-function way drawn while the shader water is missing, the
// reflection skipped under water, the refraction's clip plane above and under water, and the kept
// target, depth surface and view put back with the main-scene flag.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/TextureManager.h"
#include "game/options/GameOption.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/RenderPasses.h"
#include "render/passes/tests/fakes/PassFakes.h"
#include "render/water/tests/WaterTestSupport.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentTree.h"

namespace {

int g_nWaterOcclusionUpdates = 0;

class WaterPassTest : public water_test::WaterFixture {
protected:
    void SetUp() override {
        water_test::WaterFixture::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        g_nWaterOcclusionUpdates = 0;
        g_bLevelLoaded.store(1);
    }
    void TearDown() override {
        g_bLevelLoaded.store(0);
        g_bMainScenePass = 1;
        effects_test::SetGameRenderer(nullptr);
        water_test::WaterFixture::TearDown();
    }
    // The shader water as InitWater makes it, with stand-in handles in place of assembled shaders.
    void MakeShaderWater() {
        ASSERT_EQ(InitWater(&m_renderer, nullptr), 1);
        g_pWaterShader = new CWaterShader(&m_renderer, 0.0f, &m_terrain);
        ASSERT_NE(g_pWaterReflectionTexture, nullptr);
        ASSERT_NE(g_pWaterDepthSurface, nullptr);
    }
    size_t CallsOf(const char* szMethod) const { return m_pLog->CountCalls(szMethod); }
};

TEST_F(WaterPassTest, NoWaterDrawsNothing) {
    g_bWaterEnable = 0;
    (void)InitWater(&m_renderer, nullptr);
    ShowAllCells();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    Render::RenderWater();
    Render::RenderWaterReflectionTarget();
    Render::RenderWaterRefractionTarget();
    (void)m_renderer.EndScene();
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_EQ(g_nWaterOcclusionUpdates, 0);
}

TEST_F(WaterPassTest, FixedFunctionWaterDrawsAndSetsTheUnderWaterFlag) {
    SetShaderCaps(false);
    ASSERT_EQ(InitWater(&m_renderer, nullptr), 1);
    ShowAllCells();
    g_Option.m_nWaterEffect = 1;  // asked for, but there is no shader water
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    Render::RenderWater();
    (void)m_renderer.EndScene();
    g_Option.m_nWaterEffect = 0;
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_ZWRITEENABLE], FALSE);
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_TEXTUREFACTOR], 0xFFFFFFFFu);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(g_bUnderWater, 0);  // no camera: the eye at 0 is not below the water at 0
}

TEST_F(WaterPassTest, ReflectionIsSkippedUnderWater) {
    MakeShaderWater();
    g_bUnderWater = 1;
    const size_t nTargets = CallsOf("SetRenderTarget");
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    Render::RenderWaterReflectionTarget();
    (void)m_renderer.EndScene();
    EXPECT_EQ(CallsOf("SetRenderTarget"), nTargets);
    EXPECT_EQ(g_nWaterOcclusionUpdates, 0);
}

TEST_F(WaterPassTest, TargetsRestoreTheKeptSurfacesViewAndFlag) {
    MakeShaderWater();
    m_renderer.m_matView = CMatrix4::Identity();
    m_renderer.m_matView.m[3][1] = -7.0f;
    IDirect3DSurface8* pBefore = nullptr;
    ASSERT_EQ(Dev()->GetRenderTarget(&pBefore), D3D_OK);
    const ULONG nRefs = pBefore->AddRef() - 1;
    pBefore->Release();
    for (const bool bUnder : {false, true}) {
        g_bUnderWater = bUnder ? 1 : 0;
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        Render::RenderWaterReflectionTarget();
        Render::RenderWaterRefractionTarget();
        (void)m_renderer.EndScene();
        IDirect3DSurface8* pAfter = nullptr;
        ASSERT_EQ(Dev()->GetRenderTarget(&pAfter), D3D_OK);
        EXPECT_EQ(pAfter, pBefore);
        pAfter->Release();
        EXPECT_EQ(m_renderer.m_matView.m[3][1], -7.0f);
        EXPECT_FALSE(m_renderer.m_bMirror);
        EXPECT_EQ(g_bMainScenePass, 1);
        EXPECT_EQ(DeviceRenderState(D3DRS_CLIPPLANEENABLE), 0u);
    }
    EXPECT_EQ(g_nWaterOcclusionUpdates, 1);  // the reflection ran above the water only
    // No reference of the kept target is left behind.
    EXPECT_EQ(pBefore->AddRef() - 1, nRefs);
    pBefore->Release();
    pBefore->Release();
}

// The target scenes draw the terrain, the cables, the units and the soldiers outside the main
// scene pass; every draw of the refraction keeps what lies below the water (above h - 5 under
// water), every draw of the reflection what lies above it.
TEST_F(WaterPassTest, TargetScenesClipAtTheWaterAndRunOutsideTheMainScenePass) {
    g_fWaterHeightRatio = 0.52f;  // h = 2
    MakeShaderWater();
    ShowAllCells();
    float h = 0.0f;
    ASSERT_TRUE(GetWaterSurfaceHeight(&h));
    ASSERT_FLOAT_EQ(h, 2.0f);
    const struct {
        const char* szCase;
        bool bUnder;
        void (*pfnTarget)();
        float plane[4];
    } cases[] = {
        {"reflection", false, &Render::RenderWaterReflectionTarget, {0.0f, 1.0f, 0.0f, -h}},
        {"refraction", false, &Render::RenderWaterRefractionTarget, {0.0f, -1.0f, 0.0f, h}},
        {"refraction under water", true, &Render::RenderWaterRefractionTarget, {0.0f, 1.0f, 0.0f, 5.0f - h}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        g_bUnderWater = c.bUnder ? 1 : 0;
        pass_fakes::Reset();
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        c.pfnTarget();
        (void)m_renderer.EndScene();
        EXPECT_EQ(pass_fakes::Count("Cable"), 1);
        EXPECT_EQ(pass_fakes::Count("Physic.Render outside the main scene"), 1);
        EXPECT_EQ(pass_fakes::Count("Physic.Render"), 0);
        EXPECT_EQ(g_bMainScenePass, 1);
        ASSERT_GT(m_pLog->DrawCount(), 0u);
        for (size_t k = 0; k < m_pLog->DrawCount(); ++k) {
            const platform::d3d::CDeviceState& state = m_pLog->StateAtDraw(k).state;
            ASSERT_EQ(state.rs[D3DRS_CLIPPLANEENABLE], 1u) << k;
            for (int i = 0; i < 4; ++i) ASSERT_FLOAT_EQ(state.clipPlanes[0][i], c.plane[i]) << k << " " << i;
        }
    }
}


// The level loader makes the water on its own thread; the main thread draws it, then loses and
// resets the device through the passes' hooks and draws again. Each time the fixed-function water
// draws with one of the ocean frames of the live list, the level's "water.dds" from its texture
// manager is in place, and none of the water's default-pool targets outlives the loss.
TEST_F(WaterPassTest, WaterMadeOnTheLoadingThreadDrawsBeforeAndAfterADeviceReset) {
    std::vector<kvcontent::CContentRow> rows;
    kvcontent::AddWaterRows(rows);
    WriteContentRows(rows);
    Install();
    // The fixture's terrain holds default-pool buffers of its own; the water adds its targets.
    const int nOthersInDefaultPool = platform::d3d::AuditResources(Dev()).nDefaultPoolAlive;
    CTextureManager textures;
    int nMade = -1;
    std::thread loader([&] { nMade = InitWater(&m_renderer, &textures); });
    loader.join();
    ASSERT_EQ(nMade, 1);
    CBaseTexture* pLevelTexture = g_pWaterTexture;
    ASSERT_NE(pLevelTexture, nullptr);
    ShowAllCells();
    const auto drawWater = [&](const char* szWhen) {
        SCOPED_TRACE(szWhen);
        EXPECT_EQ(g_pWaterTexture, pLevelTexture);
        ASSERT_EQ(g_OceanTextures.size(), static_cast<std::size_t>(kOceanTextureCount));
        EXPECT_NE(g_pWaterReflectionTexture, nullptr);
        EXPECT_NE(g_pWaterRefractionTexture, nullptr);
        ASSERT_EQ(g_pWaterShader, nullptr);  // no shader files: the fixed-function water
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        Render::RenderWater();
        (void)m_renderer.EndScene();
        ASSERT_EQ(m_pLog->DrawCount(), 2u);
        const IDirect3DBaseTexture8* pBound = m_pLog->TexturesAtDraw(0)[0];
        ASSERT_NE(pBound, nullptr);
        EXPECT_TRUE(std::any_of(g_OceanTextures.begin(), g_OceanTextures.end(), [&](const CTexture* p) {
            return static_cast<const IDirect3DBaseTexture8*>(p->m_pTexture) == pBound;
        }));
    };
    drawWater("made on the loading thread");
    Render::InvalidateRenderPasses();
    EXPECT_EQ(g_pWaterSurface, nullptr);
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nDefaultPoolAlive, nOthersInDefaultPool);
    Render::RestoreRenderPasses(&m_renderer);
    drawWater("after the device reset");
}

}  // namespace

void Update::UpdateOcclusion() {
    ++g_nWaterOcclusionUpdates;
}
