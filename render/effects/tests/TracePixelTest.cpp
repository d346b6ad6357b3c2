// Real pixels (gl backend on llvmpipe, offscreen SDL): a red thrown-weapon trail, built by
// InitEffects with the band picture and drawn by RenderEffects over a grey frame, lights the
// pixels along its path red and leaves the frame grey beyond its head. The frame is written as
// test-output/effects/<test>.png for review.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/tests/GlRenderer.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/TraceEffect.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace {

constexpr UINT kTraceFrameSize = 64;
constexpr float kTraceDepth = 60.0f;  // the frame spans -60 .. 60 units at this depth
constexpr std::uint32_t kTraceGrey = 0xFF606060u;

class TraceGlFrame : public datafs_test::InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvTracePixelTest", kTraceFrameSize, D3DFMT_UNKNOWN,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING));
        effects_test::SetGameRenderer(&m_renderer);
        effects_test::LookDownZ(m_renderer);
    }
    void TearDown() override {
        ReleaseEffects();
        effects_test::SetGameRenderer(nullptr);
        effects_test::ClearView();
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        InstallFixture::TearDown();
    }
    // The frame's pixels (0xAARRGGBB, top row first), also written under test-output/effects/.
    std::vector<std::uint32_t> ReadTraceFrame() {
        IDirect3DSurface8* pBack = nullptr;
        EXPECT_EQ(m_renderer.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::d3d::ReadSurfacePixels(pBack, px, w, h));
        if (pBack != nullptr) pBack->Release();
        EXPECT_EQ(w, kTraceFrameSize);
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "effects";
        std::filesystem::create_directories(dir, ec);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::filesystem::path file = dir / (name + ".png");
        EXPECT_TRUE(platform::testing::WriteBytes(platform::fs::NativeToWindows(file.string()),
                                                  kvcontent::WritePng(w, h, px, false)))
            << file;
        std::printf("trail frame written to %s\n", file.string().c_str());
        return px;
    }
    // The pixel where (x, y) at kTraceDepth lands.
    static std::uint32_t TraceAt(const std::vector<std::uint32_t>& px, float x, float y) {
        const float fHalf = kTraceFrameSize / 2.0f;
        const auto col = static_cast<std::size_t>(fHalf + x / kTraceDepth * fHalf);
        const auto row = static_cast<std::size_t>(fHalf - y / kTraceDepth * fHalf);
        return px.at(row * kTraceFrameSize + col);
    }
    static int TraceChannel(std::uint32_t argb, int nShift) { return static_cast<int>((argb >> nShift) & 0xFF); }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
};

TEST_F(TraceGlFrame, RedTrailLightsItsPathAndNothingBeyondItsHead) {
    WritePack("Texture/sprite.fpk",
              {{"Sprite\\Trace_a.dds", formats::WriteSpritePicture(formats::SpriteShape::Band, 0xFFFFFFu, 32)}});
    Install();
    InitEffects();
    ASSERT_NE(GetTraceEffectTexture(), nullptr);
    CTraceEffect* pTrace = FindIdleEffect(g_TraceEffects);
    ASSERT_NE(pTrace, nullptr);
    // Thrown from the left along y = 0, the head 1 s later at x = 10, moving 50 units a second.
    pTrace->Start(-40.0f, 0.0f, kTraceDepth, 0);
    for (int n = 1; n <= 50; ++n) {
        pTrace->SetPosition(-40.0f + static_cast<float>(n), 0.0f, kTraceDepth);
        g_fFrameTime = 0.02f;
        UpdateEffects();
    }
    g_fFrameTime = 0.0f;
    ASSERT_GE(pTrace->m_nPointCount, 18);
    ASSERT_EQ(pTrace->m_bVisible, 1);

    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, kTraceGrey, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    (void)m_renderer.SetTransform(D3DTS_VIEW, &m_renderer.m_matView);
    (void)m_renderer.SetTransform(D3DTS_PROJECTION, &m_renderer.m_matProj);
    (void)m_renderer.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);  // as the pass sequence leaves it
    (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    RenderEffects();
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    const std::vector<std::uint32_t> px = ReadTraceFrame();

    // Along the path, brightest near the head: red well above the grey, green and blue much less.
    for (float x : {-10.0f, -2.0f, 5.0f}) {
        const std::uint32_t c = TraceAt(px, x, 0.0f);
        EXPECT_GT(TraceChannel(c, 16), 0x60 + 60) << x << " " << std::hex << c;
        EXPECT_GT(TraceChannel(c, 16) - TraceChannel(c, 8), 40) << x << " " << std::hex << c;
    }
    // Beyond the head, and well above and below the ribbon: the grey frame untouched.
    for (float x : {14.0f, 25.0f, 50.0f}) EXPECT_EQ(TraceAt(px, x, 0.0f) & 0xFFFFFFu, kTraceGrey & 0xFFFFFFu) << x;
    for (float y : {-20.0f, 20.0f}) EXPECT_EQ(TraceAt(px, -10.0f, y) & 0xFFFFFFu, kTraceGrey & 0xFFFFFFu) << y;
}

}  // namespace
