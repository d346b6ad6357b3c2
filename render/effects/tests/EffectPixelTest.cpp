// Real pixels (gl backend on llvmpipe, offscreen SDL): additive particle quads from the sprite
// pack light their centres over black and leave the gaps black; the effects built by InitEffects
// on a second thread draw their texture in the main thread's next frame; a red thrown-weapon trail
// over a grey frame lights its path and nothing beyond its head; and muzzle flashes, through the
// pack and drawn at once, brighten grey ground at their muzzles. The frames are written as PNG
// files under test-output/effects/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/tests/GlRenderer.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/MuzzleFlash.h"
#include "render/effects/SmokeEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TraceEffect.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kEffectFrameSize = 64;

class EffectGlFrame : public datafs_test::InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvEffectPixelTest", kEffectFrameSize, D3DFMT_UNKNOWN,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED));
        effects_test::SetGameRenderer(&m_renderer);
        effects_test::LookDownZ(m_renderer);
    }
    void TearDown() override {
        ReleaseEffects();
        effects_test::SetGameRenderer(nullptr);
        effects_test::ClearView();
        for (const std::string& s : CInvalidCalls::Take()) ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        InstallFixture::TearDown();
    }

    // Black frame, the camera's matrices, blending on and no depth test: what the effect pass
    // finds when the scene before it has drawn nothing.
    void BeginBlackFrame() {
        ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        (void)m_renderer.SetTransform(D3DTS_VIEW, &m_renderer.m_matView);
        (void)m_renderer.SetTransform(D3DTS_PROJECTION, &m_renderer.m_matProj);
        (void)m_renderer.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        (void)m_renderer.SetRenderState(D3DRS_LIGHTING, FALSE);
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    }
    // Ends the frame and returns its pixels (0xAARRGGBB, top row first), also written as
    // test-output/effects/<test>.png.
    std::vector<std::uint32_t> EndFrame() {
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(m_renderer.m_pd3dDevice.get(), px, w, h));
        EXPECT_EQ(w, kEffectFrameSize);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string file = platform::testing::TestOutputPath("effects", name + ".png");
        EXPECT_TRUE(platform::testing::WritePixelsPng(platform::fs::NativeToWindows(file), w, h, px)) << file;
        return px;
    }
    // The pixel where a point at depth 2 lands: x and y in world units, the view looks down +z.
    static std::uint32_t At(const std::vector<std::uint32_t>& px, float x, float y) {
        const float fHalf = kEffectFrameSize / 2.0f;
        const auto col = static_cast<std::size_t>(fHalf + x / 2.0f * fHalf);
        const auto row = static_cast<std::size_t>(fHalf - y / 2.0f * fHalf);
        return px.at(row * kEffectFrameSize + col);
    }
    static int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
    static int Green(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
};

TEST_F(EffectGlFrame, AdditiveQuadsLightTheirCentresAndLeaveTheGapsBlack) {
    CSpritePack pack(40000, 60000);
    g_pSpritePack = &pack;
    const float xs[3] = {-0.6f, 0.0f, 0.6f};
    CParticle particles[3];
    for (int n = 0; n < 3; ++n) {
        particles[n] = effects_test::LiveParticle(CVector3(xs[n], 0.0f, 2.0f), 0.16f, 1.0f);
        particles[n].m_fColor[1] = 0.5f;
        particles[n].m_fColor[2] = 0.0f;
    }
    CBoundBox box;
    ResetEffectBox(box);
    GrowParticleBounds(3, particles, box);
    pack.BeginGroup(box);
    EXPECT_EQ(DrawParticles(&m_renderer, 3, particles, 0, nullptr, D3DBLEND_ONE, D3DBLEND_ONE, false), 3);
    pack.EndGroup();
    ASSERT_NO_FATAL_FAILURE(BeginBlackFrame());
    // Untextured: the vertex colour alone.
    (void)m_renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)m_renderer.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    pack.SortGroups(g_Frustum.planes[CFrustum::kNear]);
    EXPECT_EQ(pack.Render(&m_renderer), 6);
    pack.Reset();
    const std::vector<std::uint32_t> px = EndFrame();
    g_pSpritePack = nullptr;
    for (float x : xs) {
        EXPECT_GT(Red(At(px, x, 0.0f)), 200) << x;
        EXPECT_NEAR(Green(At(px, x, 0.0f)), 127, 8) << x;
    }
    for (float x : {-0.3f, 0.3f, -0.95f, 0.95f}) EXPECT_EQ(At(px, x, 0.0f) & 0xFFFFFFu, 0u) << x;
    EXPECT_EQ(At(px, 0.0f, 0.6f) & 0xFFFFFFu, 0u);
}

TEST_F(EffectGlFrame, BuiltOnASecondThreadDrawnInTheNextFrame) {
    WritePack("Texture/sprite.fpk",
              {{"Sprite\\smk.dds", formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0x40FF40u)}});
    Install();
    std::thread loader([] { InitEffects(); });
    loader.join();
    ASSERT_NE(g_pSmokeEffect, nullptr);
    ASSERT_NE(g_pSmokeEffect->m_pTexture, nullptr);
    for (int n = 0; n < CSmokeEffect::kParticleCount; ++n) {
        // Past the fade-in, so every puff shows at alpha 0.21: a bright disc at the centre.
        g_pSmokeEffect->m_Particles[n] = effects_test::LiveParticle(CVector3(0.0f, 0.0f, 2.0f), 0.5f, 2.0f);
        g_pSmokeEffect->m_Particles[n].m_fLifeSpan = 3.0f;
    }
    g_pSmokeEffect->m_bActive = 1;
    g_fFrameTime = 0.01f;
    UpdateEffects();
    g_fFrameTime = 0.0f;
    EXPECT_EQ(g_pSmokeEffect->m_bVisible, 1);
    ASSERT_NO_FATAL_FAILURE(BeginBlackFrame());
    RenderEffects();
    const std::vector<std::uint32_t> px = EndFrame();
    const std::uint32_t centre = At(px, 0.0f, 0.0f);
    EXPECT_GT(Green(centre), 100) << std::hex << centre;  // the green tint of the picture
    EXPECT_LT(Red(centre), Green(centre) / 2) << std::hex << centre;
    EXPECT_EQ(At(px, 0.9f, 0.9f) & 0xFFFFFFu, 0u);
}

TEST_F(EffectGlFrame, RedTrailLightsItsPathAndNothingBeyondItsHead) {
    constexpr float kDepth = 60.0f;  // the frame spans -60 .. 60 units at this depth
    constexpr std::uint32_t kGrey = 0xFF606060u;
    WritePack("Texture/sprite.fpk",
              {{"Sprite\\Trace_a.dds", formats::WriteSpritePicture(formats::SpriteShape::Band, 0xFFFFFFu, 32)}});
    Install();
    InitEffects();
    ASSERT_NE(GetTraceEffectTexture(), nullptr);
    CTraceEffect* pTrace = FindIdleEffect(g_TraceEffects);
    ASSERT_NE(pTrace, nullptr);
    // Thrown from the left along y = 0, the head 1 s later at x = 10, moving 50 units a second.
    pTrace->Start(-40.0f, 0.0f, kDepth, 0);
    for (int n = 1; n <= 50; ++n) {
        pTrace->SetPosition(-40.0f + static_cast<float>(n), 0.0f, kDepth);
        g_fFrameTime = 0.02f;
        UpdateEffects();
    }
    g_fFrameTime = 0.0f;
    ASSERT_GE(pTrace->m_nPointCount, 18);
    ASSERT_EQ(pTrace->m_bVisible, 1);

    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, kGrey, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    (void)m_renderer.SetTransform(D3DTS_VIEW, &m_renderer.m_matView);
    (void)m_renderer.SetTransform(D3DTS_PROJECTION, &m_renderer.m_matProj);
    (void)m_renderer.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);  // as the pass sequence leaves it
    (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    RenderEffects();
    const std::vector<std::uint32_t> px = EndFrame();
    const auto at = [&px, kDepth](float x, float y) {
        return At(px, x * 2.0f / kDepth, y * 2.0f / kDepth);  // At maps depth 2
    };
    // Along the path, brightest near the head: red well above the grey, green far below the red.
    for (float x : {-10.0f, -2.0f, 5.0f}) {
        const std::uint32_t c = at(x, 0.0f);
        EXPECT_GT(Red(c), 0x60 + 60) << x << " " << std::hex << c;
        EXPECT_GT(Red(c) - Green(c), 40) << x << " " << std::hex << c;
    }
    // Beyond the head, and well above and below the ribbon: the grey frame untouched.
    for (float x : {14.0f, 25.0f, 50.0f}) EXPECT_EQ(at(x, 0.0f) & 0xFFFFFFu, kGrey & 0xFFFFFFu) << x;
    for (float y : {-20.0f, 20.0f}) EXPECT_EQ(at(-10.0f, y) & 0xFFFFFFu, kGrey & 0xFFFFFFu) << y;
}

TEST_F(EffectGlFrame, AMuzzleFlashReadsBrightOverGreyGround) {
    CSpritePack pack(40000, 60000);
    g_pSpritePack = &pack;
    // An outside flash through the pack, and a first-person flash drawn at once, both untextured.
    CMuzzleFlash outside;
    CMuzzleFlash firstPerson;
    for (CMuzzleFlash* pFlash : {&outside, &firstPerson}) {
        pFlash->SetSize(0.2f, 0.0f);
        pFlash->Fire(9);  // no kind of the table: the sizes stay
    }
    outside.Aim(CVector3(-0.6f, 0.0f, 2.0f), CVector3(1.0f, 0.0f, 0.0f));
    firstPerson.Aim(CVector3(0.6f, 0.6f, 2.0f), CVector3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(outside.Update(0.0f), 1);
    ASSERT_EQ(outside.m_bVisible, 1);
    ASSERT_NO_FATAL_FAILURE(BeginBlackFrame());
    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0), D3D_OK);
    (void)m_renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)m_renderer.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    EXPECT_EQ(outside.Render(&m_renderer, CMuzzleFlash::kModeOutside, 1), 2);
    pack.SortGroups(g_Frustum.planes[CFrustum::kNear]);
    EXPECT_EQ(pack.Render(&m_renderer), 4);  // the square and the side flash
    pack.Reset();
    EXPECT_EQ(firstPerson.Render(&m_renderer, CMuzzleFlash::kModeFirstPerson, 0), 2);
    const std::vector<std::uint32_t> px = EndFrame();
    g_pSpritePack = nullptr;
    // Grey plus grey times white: bright at both muzzles, the ground untouched between them.
    for (const auto& at : {std::pair{-0.6f, 0.0f}, std::pair{0.6f, 0.6f}}) {
        EXPECT_GT(Red(At(px, at.first, at.second)), 240) << at.first;
        EXPECT_GT(Green(At(px, at.first, at.second)), 240) << at.first;
    }
    for (const auto& at : {std::pair{0.0f, -0.6f}, std::pair{-0.9f, 0.9f}})
        EXPECT_NEAR(Red(At(px, at.first, at.second)), 128, 3) << at.first;
}

}  // namespace
