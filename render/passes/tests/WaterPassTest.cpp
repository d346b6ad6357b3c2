// The water pass and the two water targets on the recording device over the water tests' terrain:
// nothing without water, the fixed-function way drawn while the shader water is missing, the
// reflection skipped under water, the refraction's clip plane above and under water, and the kept
// target, depth surface and view put back with the main-scene flag.
#include <kv/d3d8/D3D8.h>

#include <cstring>

#include "engine/renderer/Resources.h"
#include "game/options/GameOption.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/RenderPasses.h"
#include "render/water/tests/WaterTestSupport.h"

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

}  // namespace

void Update::UpdateOcclusion() {
    ++g_nWaterOcclusionUpdates;
}
