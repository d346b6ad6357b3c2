// The rain's passes on the recording device over the water tests' terrain: the wet-ground target
// (its surfaces, the mirrored view, the clip plane, the mirror flag and the main-scene flag while
// its scene draws, and all of it put back), no target on a device with two stages, the terrain's
// stage 2 projecting the target while it rains, and the blending around the falling and the
// screen rain, and the rain made on the loading thread drawn before and after a device reset.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/math/Frustum.h"
#include "engine/profiler/Profiler.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/LevelDrawables.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/RenderPasses.h"
#include "render/passes/tests/PassTestSupport.h"
#include "render/passes/tests/fakes/PassFakes.h"
#include "render/water/Rain.h"
#include "render/water/RainObjects.h"
#include "render/water/ScreenRain.h"
#include "render/water/tests/WaterTestSupport.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentTree.h"

namespace {

CMatrix4 RainPassMatrix(const D3DMATRIX& d) {
    CMatrix4 m;
    std::memcpy(m.m, d.m, sizeof m.m);
    return m;
}

// What the units' drawing saw of the device in the middle of the rain target's scene.
struct RainSceneLook {
    int nCalls = 0;
    bool bMirror = false;
    std::int16_t bMainScenePass = 1;
};

class RainPassTest : public water_test::WaterFixture {
protected:
    void SetUp() override {
        water_test::WaterFixture::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        g_bLevelLoaded.store(1);
        g_bRainEnabled = 1;
        pass_fakes::Reset();
        m_renderer.m_matView = CMatrix4::Identity();
        m_renderer.m_matView.m[3][1] = -7.0f;
        m_renderer.m_matProj.SetPerspectiveFov(1.0f, 1.5f, 1.0f, 1000.0f);
    }
    void TearDown() override {
        pass_fakes::Reset();
        (void)ReleaseRain();
        g_bRainEnabled = 0;
        g_bLevelLoaded.store(0);
        g_bMainScenePass = 1;
        effects_test::SetGameRenderer(nullptr);
        water_test::WaterFixture::TearDown();
    }
    // The units' drawing draws one triangle, so the states of the target's scene are on record.
    void LookIntoTheScene() {
        pass_fakes::Get().onPhysicRender = [this](CRenderer* pDevice) {
            ++m_Look.nCalls;
            m_Look.bMirror = pDevice->m_bMirror;
            m_Look.bMainScenePass = g_bMainScenePass;
            SpriteVertex triangle[3]{};
            (void)pDevice->SetVertexShader(kRainVertexFvf);
            (void)pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SpriteVertex));
        };
    }
    // The rain with 0.1 s of sheets (nothing to hit) and one drop on the screen.
    void MakeFallingRain() {
        ASSERT_EQ(InitRain(&m_renderer, nullptr), 1);
        CSceneHirerachyTree* const pKeptTree = g_pSceneTree;
        g_pSceneTree = nullptr;
        g_pRain->Update(0.1f, CVector3(0.0f, 50.0f, 0.0f), CVector3(0.0f, 0.0f, 1.0f));
        g_pScreenRain->Drop(0) = {1.0f, 20.0f, 20.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0};
        g_pScreenRain->Update(0.0f, CVector3());
        g_pSceneTree = pKeptTree;
    }
    IDirect3DSurface8* CurrentTarget() {
        IDirect3DSurface8* p = nullptr;
        EXPECT_EQ(Dev()->GetRenderTarget(&p), D3D_OK);
        if (p != nullptr) p->Release();
        return p;
    }
    IDirect3DSurface8* CurrentDepth() {
        IDirect3DSurface8* p = nullptr;
        (void)Dev()->GetDepthStencilSurface(&p);
        if (p != nullptr) p->Release();
        return p;
    }

    RainSceneLook m_Look;
};

TEST_F(RainPassTest, TheTargetDrawsTheSceneMirroredAboveTheGroundAndPutsEverythingBack) {
    ASSERT_EQ(InitRain(&m_renderer, nullptr), 1);
    ASSERT_NE(g_pRainReflectionTexture, nullptr);
    ASSERT_NE(g_pRainReflectionDepth, nullptr);
    IDirect3DSurface8* const pBackBuffer = CurrentTarget();
    IDirect3DSurface8* const pBackDepth = CurrentDepth();
    const CMatrix4 keptView = m_renderer.m_matView;
    LookIntoTheScene();
    CProfiler::Reset();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    Render::RenderRainReflectionTarget();
    (void)m_renderer.EndScene();

    EXPECT_EQ(pass_test::SectionCalls(CProfiler::GetRoot(), "Render::RenderRainReflectionTarget"), 1);
    ASSERT_EQ(m_Look.nCalls, 1);
    EXPECT_TRUE(m_Look.bMirror);
    EXPECT_EQ(m_Look.bMainScenePass, 0);
    EXPECT_EQ(pass_fakes::Count("Cable"), 1);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    // Drawn into the 512 x 512 target (the device's viewport follows the target it was given),
    // not into the back buffer.
    const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(0).state;
    EXPECT_EQ(s.viewport.Width, static_cast<DWORD>(kRainTargetSize));
    EXPECT_EQ(s.viewport.Height, static_cast<DWORD>(kRainTargetSize));
    EXPECT_NE(m_pLog->RenderTargetAtDraw(0), nullptr);
    EXPECT_EQ(s.rs[D3DRS_CLIPPLANEENABLE], 1u);
    const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.clipPlanes[0][i], plane[i]) << i;
    // The view is the kept one with y mirrored first: a world point (x, y, z) is seen where the
    // kept view saw (x, -y, z).
    const CVector3 p(3.0f, 5.0f, 11.0f);
    const CMatrix4 view = RainPassMatrix(s.view);
    const CVector4 seen = view.Transform(p);
    const CVector4 expected = keptView.Transform(CVector3(p.x, -p.y, p.z));
    EXPECT_FLOAT_EQ(seen.x, expected.x);
    EXPECT_FLOAT_EQ(seen.y, expected.y);
    EXPECT_FLOAT_EQ(seen.z, expected.z);
    EXPECT_EQ(s.rs[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
    EXPECT_EQ(s.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));

    // Afterwards: the back buffer and its depth, the kept view and its frustum, no clip plane, no
    // mirror, the main scene.
    EXPECT_EQ(CurrentTarget(), pBackBuffer);
    EXPECT_EQ(CurrentDepth(), pBackDepth);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m_renderer.m_matView.m[r][c], keptView.m[r][c]);
    CFrustum kept;
    kept.Build(keptView, m_renderer.m_matProj);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_Frustum.planes[i].d, kept.planes[i].d) << i;
    EXPECT_FALSE(m_renderer.m_bMirror);
    EXPECT_EQ(g_bMainScenePass, 1);
    EXPECT_EQ(DeviceRenderState(D3DRS_CLIPPLANEENABLE), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
}

TEST_F(RainPassTest, WithTwoTextureStagesThereIsNoTargetAndTheStepDoesNothing) {
    D3DCAPS8 caps{};
    caps.MaxSimultaneousTextures = 2;
    (void)StoreDeviceCaps(&caps);
    ASSERT_EQ(InitRain(&m_renderer, nullptr), 1);
    EXPECT_NE(g_pRain, nullptr);
    EXPECT_EQ(g_pRainReflectionTexture, nullptr);
    EXPECT_EQ(g_pRainReflectionDepth, nullptr);
    LookIntoTheScene();
    const size_t nTargets = m_pLog->CountCalls("SetRenderTarget");
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    Render::RenderRainReflectionTarget();
    EXPECT_EQ(RenderRainReflection(), 0);
    (void)m_renderer.EndScene();
    EXPECT_EQ(m_pLog->CountCalls("SetRenderTarget"), nTargets);
    EXPECT_EQ(m_Look.nCalls, 0);
    EXPECT_TRUE(pass_fakes::Get().calls.empty());
    // Without the falling rain the step does not run even with a target.
    SetShaderCaps(false);
    ASSERT_EQ(InitRain(&m_renderer, nullptr), 1);
    ASSERT_NE(g_pRainReflectionTexture, nullptr);
    delete g_pRain;
    g_pRain = nullptr;
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    Render::RenderRainReflectionTarget();
    (void)m_renderer.EndScene();
    EXPECT_EQ(m_pLog->CountCalls("SetRenderTarget"), nTargets);
}

// Stage 2 maps a camera-space point to where the projection puts it on the screen, in texture
// space: x from -1..1 to 0..1, y from 1..-1 to 0..1.
TEST_F(RainPassTest, WhileItRainsTheTerrainProjectsTheTargetOnStageTwo) {
    ASSERT_EQ(InitRain(&m_renderer, nullptr), 1);
    ASSERT_NE(g_pRainReflectionTexture, nullptr);
    ShowAllCells();
    for (const bool bRain : {true, false}) {
        SCOPED_TRACE(bRain ? "rain" : "dry");
        g_bRainEnabled = bRain ? 1 : 0;
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        Render::RenderTerrain();
        (void)m_renderer.EndScene();
        ASSERT_GT(m_pLog->DrawCount(), 0u);
        for (size_t k = 0; k < m_pLog->DrawCount(); ++k) {
            const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(k).state;
            if (!bRain) {
                EXPECT_EQ(m_pLog->TexturesAtDraw(k)[2], nullptr) << k;
                EXPECT_NE(s.tss[2][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_BLENDCURRENTALPHA)) << k;
                continue;
            }
            EXPECT_EQ(m_pLog->TexturesAtDraw(k)[2], g_pRainReflectionTexture->m_pTexture) << k;
            EXPECT_EQ(s.tss[2][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_BLENDCURRENTALPHA)) << k;
            EXPECT_EQ(s.tss[2][D3DTSS_COLORARG1], static_cast<DWORD>(D3DTA_CURRENT)) << k;
            EXPECT_EQ(s.tss[2][D3DTSS_COLORARG2], static_cast<DWORD>(D3DTA_TEXTURE)) << k;
            EXPECT_EQ(s.tss[2][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_DISABLE)) << k;
            EXPECT_EQ(s.tss[2][D3DTSS_TEXCOORDINDEX], static_cast<DWORD>(D3DTSS_TCI_CAMERASPACEPOSITION)) << k;
            EXPECT_EQ(s.tss[2][D3DTSS_TEXTURETRANSFORMFLAGS],
                      static_cast<DWORD>(D3DTTFF_COUNT3 | D3DTTFF_PROJECTED)) << k;
            const CMatrix4 toTexture = RainPassMatrix(s.texture[2]);
            for (const CVector3& p : {CVector3(0.0f, 0.0f, 10.0f), CVector3(3.0f, 2.0f, 10.0f), CVector3(-4.0f, 1.0f, 30.0f)}) {
                const CVector4 clip = m_renderer.m_matProj.Transform(p);
                const CVector4 t = toTexture.Transform(p);
                ASSERT_GT(t.z, 0.0f);
                EXPECT_NEAR(t.x / t.z, 0.5f * clip.x / clip.w + 0.5f, 1e-4f) << k;
                EXPECT_NEAR(t.y / t.z, -0.5f * clip.y / clip.w + 0.5f, 1e-4f) << k;
            }
        }
        // Stage 2 is put back: modulate of the current value and the texture, its own coordinates.
        DWORD v = 0;
        (void)Dev()->GetTextureStageState(2, D3DTSS_COLOROP, &v);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
        (void)Dev()->GetTextureStageState(2, D3DTSS_ALPHAOP, &v);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
        (void)Dev()->GetTextureStageState(2, D3DTSS_TEXCOORDINDEX, &v);
        EXPECT_EQ(v, 2u);
        (void)Dev()->GetTextureStageState(2, D3DTSS_TEXTURETRANSFORMFLAGS, &v);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTTFF_DISABLE));
    }
}

TEST_F(RainPassTest, RainDrawsAdditiveWithoutDepthWritesAndScreenDropsBlendedWithoutDepthTest) {
    MakeFallingRain();
    for (const bool bRain : {false, true}) {
        SCOPED_TRACE(bRain ? "rain" : "dry");
        g_bRainEnabled = bRain ? 1 : 0;
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        Render::RenderRain();
        const size_t nRainDraws = m_pLog->DrawCount();
        Render::RenderSRain();
        (void)m_renderer.EndScene();
        if (!bRain) {
            EXPECT_EQ(m_pLog->DrawCount(), 0u);
            continue;
        }
        ASSERT_EQ(nRainDraws, 2u) << "two sheet halves, no splash yet";
        for (size_t k = 0; k < nRainDraws; ++k) {
            const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(k).state;
            EXPECT_EQ(s.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
            EXPECT_EQ(s.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
            EXPECT_EQ(s.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
            EXPECT_EQ(s.rs[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
        }
        ASSERT_EQ(m_pLog->DrawCount(), 3u);
        const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(2).state;
        EXPECT_EQ(s.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(s.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(s.rs[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
        EXPECT_EQ(s.rs[D3DRS_ZWRITEENABLE], static_cast<DWORD>(TRUE));
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
        EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
    }
}

// The level loader makes the rain on its own thread with the level's texture manager; the main
// thread draws it, loses and resets the device through the passes' hooks and draws again: the
// same pictures of the manager each time, and no target outlives the loss.
TEST_F(RainPassTest, RainMadeOnTheLoadingThreadKeepsItsPicturesAcrossADeviceReset) {
    std::vector<kvcontent::CContentRow> rows;
    kvcontent::AddRainFlareSpriteRows(rows);
    WriteContentRows(rows);
    Install();
    const int nOthersInDefaultPool = platform::d3d::AuditResources(Dev()).nDefaultPoolAlive;
    CTextureManager textures;
    int nMade = -1;
    std::thread loader([&] { nMade = InitRain(&m_renderer, &textures); });
    loader.join();
    ASSERT_EQ(nMade, 1);
    const RainPictures made = g_RainPictures;
    for (CBaseTexture* p : {made.pSheetA, made.pSheetB, made.pSplash, made.pScreen}) ASSERT_NE(p, nullptr);
    EXPECT_NE(made.pSheetA, made.pSheetB);
    EXPECT_NE(g_pRainReflectionTexture, nullptr);
    CSceneHirerachyTree* const pKeptTree = g_pSceneTree;
    g_pSceneTree = nullptr;
    const auto drawRain = [&](const char* szWhen) {
        SCOPED_TRACE(szWhen);
        ASSERT_NE(g_pRain, nullptr);
        g_pRain->Update(0.05f, CVector3(0.0f, 50.0f, 0.0f), CVector3(0.0f, 0.0f, 1.0f));
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        Render::RenderRain();
        (void)m_renderer.EndScene();
        ASSERT_EQ(m_pLog->DrawCount(), 2u);
        EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], made.pSheetA->m_pTexture);
        EXPECT_EQ(m_pLog->TexturesAtDraw(1)[0], made.pSheetB->m_pTexture);
        EXPECT_EQ(g_pScreenRain->m_pTexture, made.pScreen);
    };
    drawRain("made on the loading thread");
    Render::InvalidateRenderPasses();
    EXPECT_EQ(g_pRain, nullptr);
    EXPECT_EQ(g_pRainReflectionTexture, nullptr);
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nDefaultPoolAlive, nOthersInDefaultPool);
    Render::RestoreRenderPasses(&m_renderer);
    EXPECT_NE(g_pRainReflectionTexture, nullptr);
    drawRain("after the device reset");
    g_pSceneTree = pKeptTree;
}

// In the scene the falling rain draws among the 3D passes and the screen drops come last, over
// everything, each only while it rains.
TEST_F(RainPassTest, TheSceneDrawsTheRainAmongItsPassesAndTheScreenDropsLast) {
    MakeFallingRain();
    for (const bool bRain : {true, false}) {
        SCOPED_TRACE(bRain ? "rain" : "dry");
        g_bRainEnabled = bRain ? 1 : 0;
        CProfiler::Reset();
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        Render::RenderScene();
        (void)m_renderer.EndScene();
        EXPECT_EQ(pass_test::SectionCalls(CProfiler::GetRoot(), "Render::RenderRain"), bRain ? 1 : 0);
        EXPECT_EQ(pass_test::SectionCalls(CProfiler::GetRoot(), "Render::RenderSRain"), bRain ? 1 : 0);
        if (!bRain) continue;
        ASSERT_GE(m_pLog->DrawCount(), 3u);
        const size_t nLast = m_pLog->DrawCount() - 1;
        EXPECT_EQ(m_pLog->ShadersAtDraw(nLast)[0], kScreenVertexFvf);
        EXPECT_EQ(m_pLog->StateAtDraw(nLast).state.rs[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
        EXPECT_EQ(m_pLog->ShadersAtDraw(nLast - 1)[0], kRainVertexFvf);
        EXPECT_EQ(m_pLog->StateAtDraw(nLast - 1).state.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
    }
}

}  // namespace
