// Real pixels (gl backend on llvmpipe, offscreen SDL): a near and a far checkerboard plane, focused
// on the near one, go through the depth target, the down-sample, the Gaussian passes and the
// composite. The near plane keeps full contrast between adjacent pixels; the far plane comes out in
// intermediate values. The frame is written under test-output/postprocess/.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/tests/fakes/PassFakes.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"
#include "render/postprocess/tests/DofTestSupport.h"

namespace {

constexpr UINT kDofFrame = 64;
constexpr float kNearDepth = 100.0f;
constexpr float kFarDepth = 2000.0f;
// The checker's squares are 2 x 2 pixels on either plane: 16 x 32 texels over a 32 x 64 half.
constexpr UINT kCheckerColumns = 16;
constexpr UINT kCheckerRows = 32;
// The checker drawn on both planes.
constexpr std::uint32_t kCheckerLight = 0xFFFFFFFFu;
constexpr std::uint32_t kCheckerDark = 0xFF000000u;

struct PlaneVertex {
    float x, y, z, u, v;
};
constexpr DWORD kPlaneFvf = D3DFVF_XYZ | D3DFVF_TEX1;

class DofPixelTest : public datafs_test::InstallFixture {
protected:
    void SetUp() override {
        datafs_test::InstallFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(dof_test::WriteChainShaders(m_tree));
        Install();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvDofPixelTest", kDofFrame, D3DFMT_UNKNOWN));
        m_renderer.m_d3dsdBackBuffer.Width = kDofFrame;
        m_renderer.m_d3dsdBackBuffer.Height = kDofFrame;
        effects_test::SetGameRenderer(&m_renderer);
        ASSERT_NO_FATAL_FAILURE(m_chain.LoadShaders());
        ASSERT_NO_FATAL_FAILURE(m_chain.MakeTargets(kDofFrame, kDofFrame));
        ASSERT_EQ(m_renderer.CreateTexture(kCheckerColumns, kCheckerRows, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           &m_checker),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(m_checker.LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < kCheckerRows; ++y) {
            auto* pRow = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < kCheckerColumns; ++x) pRow[x] = (x + y) % 2 == 0 ? kCheckerLight : kCheckerDark;
        }
        ASSERT_EQ(m_checker.UnlockRect(0), D3D_OK);
        m_renderer.m_matView = CMatrix4::Identity();
        m_renderer.m_matProj = effects_test::SquarePerspective(3000.0f);
        g_bPostProcessAvailable = 1;
        m_fSavedFocus = g_fDofFocusDistance;
        m_fSavedScale = g_fDofBlurScale;
        m_fSavedFrameTime = g_fFrameTime;
        pass_fakes::Reset();
    }
    void TearDown() override {
        pass_fakes::Reset();
        g_fDofFocusDistance = m_fSavedFocus;
        g_fDofBlurScale = m_fSavedScale;
        g_fFrameTime = m_fSavedFrameTime;
        g_bPostProcessAvailable = 0;
        m_checker.Attach(nullptr);
        m_chain.Release();
        effects_test::SetGameRenderer(nullptr);
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        datafs_test::InstallFixture::TearDown();
    }

    // The near plane over the left half of the view and the far plane over the right half, each
    // at one depth, with stage 1 passing stage 0's colour on (stage 2 is the depth target's).
    void DrawPlanes() {
        CRenderer& r = m_renderer;
        const CMatrix4 identity = CMatrix4::Identity();
        (void)r.SetTransform(D3DTS_WORLD, &identity);
        (void)r.SetTransform(D3DTS_VIEW, &r.m_matView);
        (void)r.SetTransform(D3DTS_PROJECTION, &r.m_matProj);
        (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
        (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        (void)r.SetTexture(0, &m_checker);
        (void)r.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        (void)r.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        (void)r.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        (void)r.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        (void)r.SetVertexShader(kPlaneFvf);
        for (const float z : {kNearDepth, kFarDepth}) {
            const float x0 = z == kNearDepth ? -z : 0.0f;
            const float x1 = z == kNearDepth ? 0.0f : z;
            const PlaneVertex quad[4] = {
                {x0, z, z, 0.0f, 0.0f}, {x1, z, z, 1.0f, 0.0f}, {x0, -z, z, 0.0f, 1.0f}, {x1, -z, z, 1.0f, 1.0f}};
            (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(PlaneVertex));
        }
        (void)r.SetTexture(0, nullptr);
        (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        (void)r.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }

    static int Channel(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }
    static std::uint32_t At(const std::vector<std::uint32_t>& px, UINT x, UINT y) { return px.at(y * kDofFrame + x); }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CTexture m_checker;
    float m_fSavedFocus = 0.0f;
    float m_fSavedScale = 0.0f;
    float m_fSavedFrameTime = 0.0f;
    dof_test::ChainResources m_chain;
};

TEST_F(DofPixelTest, FocusedOnTheNearPlaneItStaysSharpAndTheFarPlaneBlurs) {
    CRenderer& r = m_renderer;
    const PostProcess::CTargets& t = PostProcess::g_Targets;
    g_fDofFocusDistance = kNearDepth;
    g_fDofBlurScale = 0.65f;
    g_fFrameTime = 0.0f;
    ASSERT_EQ(r.BeginScene(), D3D_OK);
    CSurface backBuffer;
    ASSERT_EQ(r.GetRenderTarget(&backBuffer), D3D_OK);
    for (DWORD s = 0; s < 4; ++s) {
        (void)r.SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        (void)r.SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }

    // The scene target, as the chain draws it before its effects.
    ASSERT_TRUE(post_shader::SetTextureTarget(r, t.pScene, t.pDepth));
    ASSERT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0), D3D_OK);
    PostProcess::SetTargetViewport();
    DrawPlanes();

    ASSERT_EQ(PostProcess::UpdateDofFocus(), 1);
    // The depth target draws the planes where the cables would be drawn.
    pass_fakes::Get().onRecord = [this](const std::string& call) {
        if (call == "Cable") DrawPlanes();
    };
    ASSERT_EQ(PostProcess::RenderDepthOfField(), 1);
    pass_fakes::Get().onRecord = nullptr;

    // The composite straight into the back buffer (the chain composes into its compose target).
    ASSERT_EQ(r.SetRenderTarget(&backBuffer, nullptr), D3D_OK);
    PostProcess::SetTargetViewport();
    ASSERT_EQ(PostProcess::ComposeDepthOfField(), 1);
    ASSERT_EQ(r.EndScene(), D3D_OK);

    std::vector<std::uint32_t> px;
    UINT w = 0, h = 0;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(r.m_pd3dDevice.get(), px, w, h));
    ASSERT_EQ(w, kDofFrame);
    ASSERT_EQ(h, kDofFrame);
    const std::string file = platform::testing::TestOutputPath("postprocess", "DofNearAndFarPlanes.png");
    EXPECT_TRUE(platform::testing::WritePixelsPng(platform::fs::NativeToWindows(file), w, h, px)) << file;
    std::printf("depth-of-field frame: %s\n", file.c_str());

    // The scene target itself, drawn texel for pixel into the back buffer.
    ASSERT_EQ(r.BeginScene(), D3D_OK);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    (void)r.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)r.SetTexture(0, t.pScene);
    PostProcess::DrawFullScreenQuad(0xFFFFFFFFu);
    (void)r.SetTexture(0, nullptr);
    ASSERT_EQ(r.EndScene(), D3D_OK);
    std::vector<std::uint32_t> sharp;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(r.m_pd3dDevice.get(), sharp, w, h));
    ASSERT_EQ(sharp.size(), px.size());

    // Near half (away from the seam): the sharp scene exactly, full contrast between neighbours.
    int nNearMismatches = 0;
    int nNearLargestStep = 0;
    for (UINT y = 0; y < kDofFrame; ++y)
        for (UINT x = 2; x < 30; ++x) {
            if ((At(px, x, y) | 0xFF000000u) != (At(sharp, x, y) | 0xFF000000u)) ++nNearMismatches;
            nNearLargestStep = std::max(nNearLargestStep, std::abs(Channel(At(px, x, y)) - Channel(At(px, x + 1, y))));
        }
    EXPECT_EQ(nNearMismatches, 0);
    EXPECT_EQ(nNearLargestStep, 255);

    // Far half: grey between the squares, no neighbour pair at full contrast.
    int nIntermediate = 0;
    int nFarPixels = 0;
    int nLargestStep = 0;
    int nSharpLargestStep = 0;
    for (UINT y = 2; y < kDofFrame - 2; ++y)
        for (UINT x = 36; x < kDofFrame - 2; ++x) {
            const int c = Channel(At(px, x, y));
            ++nFarPixels;
            if (c > 40 && c < 215) ++nIntermediate;
            nLargestStep = std::max(nLargestStep, std::abs(c - Channel(At(px, x + 1, y))));
            nSharpLargestStep =
                std::max(nSharpLargestStep, std::abs(Channel(At(sharp, x, y)) - Channel(At(sharp, x + 1, y))));
        }
    EXPECT_GT(nIntermediate, nFarPixels * 3 / 4) << "the far plane is blurred";
    EXPECT_LT(nLargestStep, 200);
    EXPECT_EQ(nSharpLargestStep, 255) << "full contrast before the blur";
}

}  // namespace
