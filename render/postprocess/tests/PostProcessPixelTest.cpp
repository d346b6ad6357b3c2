// Real pixels (gl backend on llvmpipe, offscreen SDL) of the chain's shader passes over the
// project's own shader files: the half-texel quad, the blur's soft edges, the glow and the
// diagonal streaks of a bright square, and an after-image that fades to exactly nothing. Each
// frame is written under test-output/postprocess/.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/BackBufferPng.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/leveldata/FrameFlags.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"
#include "render/postprocess/tests/PostProcessTestSupport.h"

namespace {

// Runs the post-process passes on a real GL device and judges them by the pixels read back. The
// fixture stores shader versions, writes the shader files into an install tree and loads them. A
// test then creates targets at its own display size, fills a managed texture from a function of x
// and y, copies it into the scene target, runs a pass and copies the result to the back buffer for
// reading. Display settings, targets, shader handles and the after-image index are globals, so
// set-up and tear-down put them into a known state around each test.
constexpr UINT kPixelBackBuffer = 64;
using Pixels = std::vector<std::uint32_t>;
using TexelFn = std::function<std::uint32_t(int, int)>;

// Takes bits 16 to 23 of an A8R8G8B8 pixel. The patterns measured with it are black and white, so
// one channel stands for the level: 0xFFFFFFFF gives 255 and 0xFF000000 gives 0.
int Red(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFFu);
}

// Target sizes used with this fixture must fit in the 64 x 64 back buffer, because Show copies one
// target pixel to one screen pixel and the tests probe by those coordinates.
class PostProcessPixelTest : public datafs_test::InstallFixture {
protected:
    // The order matters: the window opens first, the versions are stored before LoadShaders
    // because it loads nothing for older ones, and the files are written before Install and the
    // load that reads them.
    void SetUp() override {
        InstallFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvPostProcessPixelTest", kPixelBackBuffer, D3DFMT_D24X8));
        // SetTargetViewport limits the viewport by these two numbers, so they have to match the
        // real back buffer.
        m_renderer.m_d3dsdBackBuffer.Width = kPixelBackBuffer;
        m_renderer.m_d3dsdBackBuffer.Height = kPixelBackBuffer;
        effects_test::SetGameRenderer(&m_renderer);
        m_savedSettings = g_DisplaySettings;
        // Vertex shaders 1.1 and pixel shaders 1.4. The loading tests show that 1.0 and 1.3 are
        // turned down.
        postprocess_test::StoreShaderVersions(0xFFFE0101u, 0xFFFF0104u);
        g_bPostProcessAvailable = 1;
        PostProcess::g_nAfterImageIndex = 0;
        for (const PostProcess::CShaderEntry& entry : PostProcess::ShaderTable()) {
            std::string path = std::string("Data/") + entry.szName;
            // The table's names use backslashes, so Shader\Glare\Star.psh is written as
            // Data/Shader/Glare/Star.psh.
            for (char& c : path) c = c == '\\' ? '/' : c;
            ASSERT_TRUE(m_tree.WriteFile(path, postprocess_test::ContentShaderText(entry.szName))) << entry.szName;
        }
        Install();
        ASSERT_EQ(PostProcess::LoadShaders() & 0xFFFF, 1);
    }
    // Everything made on the device is released before m_gl.Close ends it. The invalid calls are
    // collected between the two, so a bad release is reported in the test that caused it.
    void TearDown() override {
        m_pattern.Attach(nullptr);
        PostProcess::ReleaseShaders();
        (void)PostProcess::ReleaseTargets();
        g_bPostProcessAvailable = 0;
        PostProcess::g_nAfterImageIndex = 0;
        g_DisplaySettings = m_savedSettings;
        postprocess_test::StoreShaderVersions(0, 0);
        effects_test::SetGameRenderer(nullptr);
        // Take also empties the list. No test here provokes a refused call, so any entry is a
        // failure.
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        InstallFixture::TearDown();
    }
    // CreateTargets reads the size from g_DisplaySettings, so that is set first. An ASSERT in a
    // helper leaves only the helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void MakeTargets(int nWidth, int nHeight) {
        g_DisplaySettings.m_nWidth = nWidth;
        g_DisplaySettings.m_nHeight = nHeight;
        ASSERT_EQ(PostProcess::CreateTargets(), 1);
    }
    // A managed texture of the target size filled by fn(x, y).
    void MakePattern(const TexelFn& fn) {
        // The size comes from the current targets, so MakeTargets has to run before this.
        const UINT w = PostProcess::g_Targets.size.nWidth, h = PostProcess::g_Targets.size.nHeight;
        ASSERT_EQ(m_renderer.CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pattern), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(m_pattern.LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y) {
            // Pitch counts bytes and may be larger than w * 4, so the row is found with a byte
            // pointer before the cast to pixels.
            auto* pRow = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < w; ++x) pRow[x] = fn(static_cast<int>(x), static_cast<int>(y));
        }
        ASSERT_EQ(m_pattern.UnlockRect(0), D3D_OK);
    }
    // Covers the five stages that BindSampling is given in the quad test. Mip filtering is off
    // because the pattern has a single level.
    void SetFilters(DWORD dwFilter) {
        for (DWORD s = 0; s < 5; ++s) {
            (void)m_renderer.SetTextureStageState(s, D3DTSS_MINFILTER, dwFilter);
            (void)m_renderer.SetTextureStageState(s, D3DTSS_MAGFILTER, dwFilter);
            (void)m_renderer.SetTextureStageState(s, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        }
    }
    // pSource copied with the full-screen quad into target pTarget (null: the back buffer).
    void Copy(CBaseTexture* pSource, CTexture* pTarget) {
        CSurface surface;
        if (pTarget != nullptr) {
            ASSERT_EQ(pTarget->GetSurfaceLevel(0, &surface), D3D_OK);
        } else {
            ASSERT_EQ(m_renderer.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface.m_pSurface), D3D_OK);
        }
        // No depth surface is bound, so the target's size need not fit one, and the depth test is
        // switched off below.
        ASSERT_EQ(m_renderer.SetRenderTarget(&surface, nullptr), D3D_OK);
        // In Direct3D 8 SetRenderTarget resets the viewport, so this call has to follow it.
        PostProcess::SetTargetViewport();
        (void)m_renderer.SetRenderState(D3DRS_ZENABLE, FALSE);
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        (void)m_renderer.SetTexture(0, pSource);
        // The source is unbound straight after the draw because the same texture can be the next
        // render target, as the scene target is between the glare and star cases.
        PostProcess::DrawFullScreenQuad(0xFFFFFFFFu);
        (void)m_renderer.SetTexture(0, nullptr);
    }
    // The scene target filled with the pattern.
    void FillScene() { Copy(&m_pattern, PostProcess::g_Targets.pScene); }
    // The texture shown point-sampled in the back buffer, read back and written as a PNG.
    Pixels Show(CBaseTexture* pTexture, const char* szFile) {
        // Point sampling keeps the read-back values exact. The stages stay that way afterwards, so
        // a caller has to set linear filtering again before its next filtered pass.
        SetFilters(D3DTEXF_POINT);
        Copy(pTexture, nullptr);
        Pixels px;
        UINT w = 0, h = 0;
        // EXPECT is used because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(platform::testing::ReadBackBuffer(m_renderer.m_pd3dDevice.get(), px, w, h));
        EXPECT_EQ(w, kPixelBackBuffer);
        const std::string path = platform::testing::TestOutputPath("postprocess", szFile);
        EXPECT_TRUE(platform::testing::WritePixelsPng(path, w, h, px)) << path;
        std::printf("postprocess frame: %s\n", path.c_str());
        return px;
    }
    static std::uint32_t At(const Pixels& px, int x, int y) {
        // Rows are as wide as the back buffer, not the target: (12, 4) is element 4 * 64 + 12 =
        // 268. An empty read-back makes at() throw instead of reading past the end.
        return px.at(static_cast<std::size_t>(y) * kPixelBackBuffer + static_cast<std::size_t>(x));
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CTexture m_pattern;
    CDisplaySettings m_savedSettings;
};

TEST_F(PostProcessPixelTest, TheHalfTexelQuadSamplesEveryTexelCentreExactly) {
    ASSERT_NO_FATAL_FAILURE(MakeTargets(16, 12));
    // Every texel its own colour: a quad off by a texel anywhere shows a neighbour's.
    const auto texel = [](int x, int y) {
        // Texel (3, 2) has red 48, green 40 and, its sum being odd, blue 255: 0xFF3028FF. The
        // largest values, 15 * 16 = 240 and 11 * 20 = 220, still fit in a byte.
        return 0xFF000000u | static_cast<std::uint32_t>(x * 16) << 16 | static_cast<std::uint32_t>(y * 20) << 8 |
               ((x + y) % 2 != 0 ? 0xFFu : 0u);
    };
    ASSERT_NO_FATAL_FAILURE(MakePattern(texel));
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    SetFilters(D3DTEXF_POINT);
    {
        // The pass object lives in its own block, so it is gone before Show binds the back buffer.
        post_shader::CShaderPass pass(m_renderer);
        ASSERT_EQ(pass.Begin(PostProcess::g_Targets.pBlur, 16, 12, g_dwGlareVertexShader, g_dwBloomPixelShader), 1);
        // With all four vertex constants at zero, no sample offset can move the result away from
        // the quad's own coordinates.
        for (DWORD c = 0; c < 4; ++c) pass.VertexConstant(c, 0.0f, 0.0f, 0.0f, 0.0f);
        pass.PixelConstant(0, 1.0f, 0.0f, 0.0f, 0.0f);  // the centre sample alone
        post_shader::BindSampling(m_renderer, &m_pattern, 5);
        pass.Draw();
        post_shader::UnbindSampling(m_renderer, 5);
    }
    const Pixels px = Show(PostProcess::g_Targets.pBlur, "half_texel_quad.png");
    (void)m_renderer.EndScene();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(At(px, x, y) | 0xFF000000u, texel(x, y)) << x << ", " << y;
}

TEST_F(PostProcessPixelTest, ABlurredCheckerboardKeepsItsSquaresAndSoftensTheirEdges) {
    ASSERT_NO_FATAL_FAILURE(MakeTargets(64, 48));
    // Squares of eight pixels: (4, 4) is black, (12, 4) is white, and the edge between them lies
    // between x = 7 and x = 8.
    ASSERT_NO_FATAL_FAILURE(MakePattern([](int x, int y) { return ((x / 8 + y / 8) % 2 != 0) ? 0xFFFFFFFFu : 0xFF000000u; }));
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    SetFilters(D3DTEXF_POINT);
    FillScene();
    // The scene was filled with point sampling to keep the pattern exact; the blur itself runs
    // with linear filtering.
    SetFilters(D3DTEXF_LINEAR);
    g_fBlurMix = 1.0f;  // the new blur replaces the target's last one
    ASSERT_EQ(PostProcess::RenderBlur(), 1);
    // TearDown does not touch this global, so the test sets it back to zero itself.
    g_fBlurMix = 0.0f;
    const Pixels px = Show(PostProcess::g_Targets.pBlur, "blur_checker.png");
    (void)m_renderer.EndScene();
    // Square centres keep their level; the pixels either side of an edge lie in between.
    EXPECT_LE(Red(At(px, 4, 4)), 1);
    EXPECT_GE(Red(At(px, 12, 4)), 254);
    // Without a blur these two would read 0 and 255, so the limits of 10 and 245 demand a real
    // mixture on both sides.
    for (int x : {7, 8}) {
        EXPECT_GT(Red(At(px, x, 4)), 10) << x;
        EXPECT_LT(Red(At(px, x, 4)), 245) << x;
    }
}

TEST_F(PostProcessPixelTest, ABrightSquareGlowsInTheGlareAndStreaksDiagonallyWithTheStar) {
    ASSERT_NO_FATAL_FAILURE(MakeTargets(64, 48));
    // A white 8 x 8 square at 28..35, 20..27 on black.
    ASSERT_NO_FATAL_FAILURE(MakePattern(
        [](int x, int y) { return (x >= 28 && x < 36 && y >= 20 && y < 28) ? 0xFFFFFFFFu : 0xFF000000u; }));
    struct Case {
        const char* szFile;
        std::int16_t (*pfnRender)();
        std::int16_t (*pfnDraw)();
    } cases[] = {{"glare_square.png", &PostProcess::RenderGlare, &PostProcess::DrawGlare},
                 {"star_square.png", &PostProcess::RenderStar, &PostProcess::DrawStar}};
    std::vector<Pixels> frames;
    // Both cases run the same sequence: render the effect, draw the scene into the compose target,
    // draw the effect over it, copy the result back. That overwrites the scene target, so each
    // round fills it anew.
    for (const Case& c : cases) {
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        SetFilters(D3DTEXF_POINT);
        FillScene();
        SetFilters(D3DTEXF_LINEAR);
        ASSERT_EQ(c.pfnRender(), 1) << c.szFile;
        ASSERT_EQ(PostProcess::BeginCompose(), 1);
        ASSERT_EQ(PostProcess::DrawSceneTarget(), 1);
        ASSERT_EQ(c.pfnDraw(), 1);
        ASSERT_EQ(PostProcess::EndCompose(), 1);
        ASSERT_EQ(PostProcess::CopyComposeToScene(), 1);
        frames.push_back(Show(PostProcess::g_Targets.pScene, c.szFile));
        (void)m_renderer.EndScene();
    }
    const Pixels& glare = frames[0];
    const Pixels& star = frames[1];
    EXPECT_GE(Red(At(glare, 31, 23)), 254);  // the square stays white
    EXPECT_GT(Red(At(glare, 26, 23)), 2);    // a glow two pixels off its edge,
    EXPECT_GT(Red(At(glare, 26, 23)), Red(At(glare, 20, 23)));  // fading with the distance,
    EXPECT_EQ(Red(At(glare, 2, 2)), 0);      // nothing far away
    // Eight pixels off the corner along the diagonal the star is brighter than as far straight out.
    const int nDiagonal = Red(At(star, 27 - 6, 19 - 6));
    // The diagonal probe (21, 13) is about 8.5 pixels from (27, 19), the straight one (19, 23)
    // only 8 from the square's side, so the star must win although its probe is slightly farther
    // out.
    const int nStraight = Red(At(star, 27 - 8, 23));
    EXPECT_GT(nDiagonal, 2);
    EXPECT_GT(nDiagonal, nStraight);
    // This point is 26 pixels left of and 13 below the corner (28, 27), so it lies off the
    // diagonal and no streak may reach it.
    EXPECT_EQ(Red(At(star, 2, 40)), 0);
}

TEST_F(PostProcessPixelTest, TheAfterImageOfAMovedSquareFadesToExactlyNothing) {
    ASSERT_NO_FATAL_FAILURE(MakeTargets(64, 48));
    // Frame one: a white square at the left; afterwards it stands at the right.
    ASSERT_NO_FATAL_FAILURE(MakePattern(
        [](int x, int y) { return (x >= 4 && x < 20 && y >= 16 && y < 32) ? 0xFFFFFFFFu : 0xFF000000u; }));
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    SetFilters(D3DTEXF_POINT);
    FillScene();
    SetFilters(D3DTEXF_LINEAR);
    ASSERT_EQ(PostProcess::RenderAfterImage(), 1);
    (void)m_renderer.EndScene();
    // Lets go of the first texture before MakePattern creates another in the same wrapper.
    m_pattern.Attach(nullptr);
    ASSERT_NO_FATAL_FAILURE(MakePattern(
        [](int x, int y) { return (x >= 44 && x < 60 && y >= 16 && y < 32) ? 0xFFFFFFFFu : 0xFF000000u; }));
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    SetFilters(D3DTEXF_POINT);
    FillScene();
    (void)m_renderer.EndScene();
    int nFirstLevel = -1, nFrameAtZero = -1;
    // An 8-bit level that drops by at least one per frame reaches zero within 255 frames. A fade
    // that rounding holds at a low level would run out of frames here.
    for (int nFrame = 1; nFrame <= 255 && nFrameAtZero < 0; ++nFrame) {
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        SetFilters(D3DTEXF_LINEAR);
        ASSERT_EQ(PostProcess::RenderAfterImage(), 1);
        // The index is read after the pass, so pNow is the after-image target the pass left as
        // current.
        CTexture* pNow = PostProcess::g_Targets.pQuarter[6 + PostProcess::g_nAfterImageIndex];
        // Writes frame 1 and every sixteenth one, at most 16 files; the other frames are read back
        // the same way without a file.
        const bool bWrite = nFrame == 1 || nFrame % 16 == 0;
        const Pixels px = bWrite ? Show(pNow, ("after_image_" + std::to_string(nFrame) + ".png").c_str())
                                 : [&] {
                                       SetFilters(D3DTEXF_POINT);
                                       Copy(pNow, nullptr);
                                       Pixels out;
                                       UINT w = 0, h = 0;
                                       EXPECT_TRUE(platform::testing::ReadBackBuffer(m_renderer.m_pd3dDevice.get(),
                                                                                     out, w, h));
                                       return out;
                                   }();
        (void)m_renderer.EndScene();
        // The copy stretches the 16 x 12 target over 64 x 48 pixels, so full-size coordinates
        // still hold: (12, 24) shows texel (3, 6), inside the old square.
        const int nOld = Red(At(px, 12, 24));
        if (nFrame == 1) nFirstLevel = nOld;
        if (nOld == 0) nFrameAtZero = nFrame;
        // The square where it stands now keeps a bright after-image.
        EXPECT_GT(Red(At(px, 52, 24)), 8) << nFrame;
    }
    // Proves there was a trail to fade; without it a black target would pass.
    EXPECT_GT(nFirstLevel, 0);
    // Stays at -1 if the level never reached zero, which fails here.
    EXPECT_GT(nFrameAtZero, 1);
    EXPECT_LE(nFrameAtZero, 255);
}

}  // namespace
