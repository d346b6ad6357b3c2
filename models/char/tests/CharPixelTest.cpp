// Real pixels (gl backend on llvmpipe, offscreen SDL): the generated two-bone arm skinned on the
// processor at 0° and at 90°, written into the model's buffers and drawn by Render in the mesh's
// own axes. The bent forearm covers its region only in the 90° frame, the straight one only in the
// 0° frame, the upper arm in both. The frames are left in test-output/char/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/char/CharModelBase.h"
#include "models/char/tests/CharTestSupport.h"

namespace {

using namespace char_test;
using texture_test::CInvalidCalls;

constexpr UINT kSize = 64;

class GlCharArm : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvCharPixelTest", kSize, D3DFMT_UNKNOWN));
    }
    void TearDown() override {
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
    }

    // Draws the arm bent by fAngle, saves the frame as name.bmp and returns its pixels.
    std::vector<std::uint32_t> DrawArm(float fAngle, const char* szName) {
        auto mesh = MeshOf(formats::MakeTwoBoneArm(fAngle));
        std::vector<std::uint32_t> px;
        {
            CCharModelBase model(mesh.get(), &m_renderer, nullptr, 64, 256);
            EXPECT_EQ(model.SetNodeVisible(0, 1), 1);
            EXPECT_EQ(model.SetMotion(0, 0.0f, -1), 1);
            int nFlags = 0;
            (void)model.AdvanceMotions(1.0f, &nFlags);  // the end of "bend": the full angle
            EXPECT_EQ(model.Update(), 1);
            EXPECT_EQ(model.UpdateAllVertices(), 1);
            // Looking down the mesh's z axis at the middle of both poses, orthographically.
            CMatrix4 view;
            view.SetLookAt(CVector3(1.0f, -0.5f, -5.0f), CVector3(1.0f, -0.5f, 0.0f),
                           CVector3(0.0f, 1.0f, 0.0f));
            CMatrix4 projection;
            projection.SetOrthoOffCenter(-2.0f, -2.0f, 2.0f, 2.0f, 1.0f, 20.0f);
            m_toClip = view.Multiply(projection);
            EXPECT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
            EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
            (void)m_renderer.SetTransform(D3DTS_VIEW, &view);
            (void)m_renderer.SetTransform(D3DTS_PROJECTION, &projection);
            (void)m_renderer.SetRenderState(D3DRS_LIGHTING, FALSE);
            (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            (void)m_renderer.SetRenderState(D3DRS_ZENABLE, FALSE);
            EXPECT_EQ(model.Render(&m_renderer, -1, 1), 24);
            EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
            IDirect3DSurface8* pBack = nullptr;
            EXPECT_EQ(m_renderer.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
            UINT w = 0, h = 0;
            EXPECT_TRUE(platform::d3d::ReadSurfacePixels(pBack, px, w, h));
            std::error_code ec;
            const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "char";
            std::filesystem::create_directories(dir, ec);
            EXPECT_EQ(
                D3DXSaveSurfaceToFileA(
                    platform::fs::NativeToWindows((dir / (std::string(szName) + ".bmp")).string()).c_str(),
                    D3DXIFF_BMP, pBack, nullptr, nullptr),
                D3D_OK);
            if (pBack) pBack->Release();
        }
        return px;
    }

    bool Covered(const std::vector<std::uint32_t>& frame, float x, float y) const {
        const CVector4 clip = m_toClip.Transform(CVector3(x, y, 0.0f));
        const int px = static_cast<int>((clip.x + 1.0f) * 0.5f * kSize);
        const int py = static_cast<int>((1.0f - clip.y) * 0.5f * kSize);
        return (frame.at(static_cast<std::size_t>(py) * kSize + static_cast<std::size_t>(px)) & 0xFFFFFFu) !=
               0;
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CMatrix4 m_toClip;
};

TEST_F(GlCharArm, BentForearmCoversItsRegionOnlyWhenBent) {
    const std::vector<std::uint32_t> straight = DrawArm(0.0f, "arm_0");
    const std::vector<std::uint32_t> bent = DrawArm(1.5707963f, "arm_90");
    ASSERT_EQ(straight.size(), static_cast<std::size_t>(kSize * kSize));
    ASSERT_EQ(bent.size(), straight.size());
    // Upper arm: in both. Bent forearm (down from the elbow at x = 1): only at 90°. Straight
    // forearm beyond the elbow: only at 0°.
    EXPECT_TRUE(Covered(straight, 0.5f, 0.0f));
    EXPECT_TRUE(Covered(bent, 0.5f, 0.0f));
    EXPECT_TRUE(Covered(bent, 1.0f, -0.7f));
    EXPECT_FALSE(Covered(straight, 1.0f, -0.7f));
    EXPECT_TRUE(Covered(straight, 1.7f, 0.0f));
    EXPECT_FALSE(Covered(bent, 1.7f, 0.0f));
}

}  // namespace
