// Real pixels (gl backend on llvmpipe, offscreen SDL): the demo sky box with its cloud band drawn as
// the scene pass draws it (lighting, blending, depth and fog off, its own states locked out), seen
// from its middle through the game's 60 degrees while the view turns round through every heading
// at several heights. The sky may change colour with height and show soft clouds, but nowhere does
// a straight edge run across it: no row or column of the frame has a jump in colour between two
// neighbours that the pixels either side of them do not lead up to. The frames looking north and
// the one with the most seam pixels are left in test-output/sky/ for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/GlRenderer.h"
#include "models/ase/AseModel.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

constexpr UINT kSkySide = 160;
constexpr float kSkyFieldOfView = 1.0471976f;  // 60 degrees

bool LoadSkyAse(CAseModel& model, const std::string& text) {
    FILE* pFile = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (pFile == nullptr) return false;
    const int nResult = model.LoadStream(pFile, "sky.ase");
    std::fclose(pFile);
    return nResult == 1;
}

// The sky texture as the installation holds it.
std::string SkyDds() {
    const auto nSide = static_cast<std::uint32_t>(formats::kDemoSkyTextureSide);
    std::string texels;
    for (int y = 0; y < formats::kDemoSkyTextureSide; ++y)
        for (int x = 0; x < formats::kDemoSkyTextureSide; ++x) {
            const std::uint32_t c = formats::DemoSkyTexel(x, y);
            for (int k = 0; k < 4; ++k) texels.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        }
    return kvcontent::WriteDds(21, {{nSide, nSide, texels}});
}

int Channel(std::uint32_t c, int k) {
    return static_cast<int>((c >> (8 * k)) & 0xFF);
}
// The largest difference of a channel between two pixels.
int Step(std::uint32_t a, std::uint32_t b) {
    int n = 0;
    for (int k = 0; k < 3; ++k) n = std::max(n, std::abs(Channel(a, k) - Channel(b, k)));
    return n;
}

// Pixels where a line of the frame jumps: the step to the next pixel is large while the steps into
// and out of the pair are small, as at an edge between two faces and not across a soft cloud.
int SeamPixels(const std::vector<std::uint32_t>& px) {
    int n = 0;
    const auto at = [&px](UINT x, UINT y) { return px[static_cast<std::size_t>(y) * kSkySide + x]; };
    for (UINT y = 0; y < kSkySide; ++y)
        for (UINT x = 1; x + 2 < kSkySide; ++x) {
            const int d = Step(at(x, y), at(x + 1, y));
            if (d >= 6 && d > 3 * std::max(Step(at(x - 1, y), at(x, y)), Step(at(x + 1, y), at(x + 2, y))))
                ++n;
        }
    for (UINT y = 1; y + 2 < kSkySide; ++y)
        for (UINT x = 0; x < kSkySide; ++x) {
            const int d = Step(at(x, y), at(x, y + 1));
            if (d >= 6 && d > 3 * std::max(Step(at(x, y - 1), at(x, y)), Step(at(x, y + 1), at(x, y + 2))))
                ++n;
        }
    return n;
}

class GlSky : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_TRUE(m_tree.WriteFile("kv_sky.dds", SkyDds()));
        platform::fs::SetThreadDirectory(m_tree.WindowsRoot());
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvSkyPixelTest", kSkySide, D3DFMT_D16));
    }
    void TearDown() override {
        m_textures.Clear();
        m_gl.Close(m_renderer);
        platform::fs::SetThreadDirectory(m_strSavedDir);
    }

    // The frame looking from the sky's middle at the heading and height (degrees).
    std::vector<std::uint32_t> Look(CStandardMeshObject& sky, float fHeading, float fPitch) {
        const float h = fHeading * 0.017453292f, p = fPitch * 0.017453292f;
        const CVector3 eye(0.0f, 0.0f, 0.0f);
        const CVector3 at(std::sin(h) * std::cos(p), std::sin(p), std::cos(h) * std::cos(p));
        CMatrix4 view;
        view.SetLookAt(eye, at, CVector3(0.0f, 1.0f, 0.0f));
        CMatrix4 projection;
        projection.SetPerspectiveFov(kSkyFieldOfView, 1.0f, 1.0f, 5000.0f);
        CRenderer& r = m_renderer;
        EXPECT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        EXPECT_EQ(r.BeginScene(), D3D_OK);
        (void)r.SetTransform(D3DTS_VIEW, &view);
        (void)r.SetTransform(D3DTS_PROJECTION, &projection);
        (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
        (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
        (void)r.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        (void)r.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        ++r.m_nRenderStateLock;
        (void)sky.Render(&r, -1, -1);
        --r.m_nRenderStateLock;
        EXPECT_EQ(r.EndScene(), D3D_OK);
        return m_gl.ReadFrame(r);
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CTextureManager m_textures;
};

TEST_F(GlSky, TurningRoundShowsNoStraightEdgeAcrossTheSky) {
    CAseModel model;
    ASSERT_TRUE(LoadSkyAse(model, formats::WriteAse(formats::MakeDemoSkyAse())));
    CStandardMesh mesh;
    ASSERT_EQ(mesh.BuildFromAse(&model, &m_renderer, &m_textures, 0), 1);
    CStandardMeshObject sky(&mesh, &m_renderer);
    const CVector3 up(0, 1, 0), white(1, 1, 1), black(0, 0, 0);
    ASSERT_EQ(sky.CalcLighting(&up, &white, &black, nullptr), 1);
    ASSERT_EQ(sky.CreateBuffers(&m_renderer), 1);
    int nWorst = 0;
    for (const float fPitch : {-5.0f, 10.0f, 25.0f, 45.0f, 75.0f})
        for (float fHeading = 0.0f; fHeading < 360.0f; fHeading += 25.0f) {
            const std::vector<std::uint32_t> px = Look(sky, fHeading, fPitch);
            ASSERT_EQ(px.size(), static_cast<std::size_t>(kSkySide) * kSkySide);
            // The sky is drawn everywhere: nothing of the black it was cleared to shows.
            const auto nBlack =
                std::count_if(px.begin(), px.end(), [](std::uint32_t c) { return (c & 0xFFFFFFu) == 0; });
            EXPECT_EQ(nBlack, 0) << "heading " << fHeading << ", height " << fPitch;
            const int nSeam = SeamPixels(px);
            if (fHeading == 0.0f)
                (void)platform::testing::WritePixelsPng(
                    platform::testing::TestOutputPath(
                        "sky", "heading-0-height-" + std::to_string(static_cast<int>(fPitch)) + ".png"),
                    kSkySide, kSkySide, px);
            if (nSeam > nWorst) {
                nWorst = nSeam;
                (void)platform::testing::WritePixelsPng(
                    platform::testing::TestOutputPath("sky", "worst-seam.png"), kSkySide, kSkySide, px);
            }
            // A seam across the frame is a line some hundred pixels long.
            EXPECT_LT(nSeam, 12) << "a straight edge across the sky at heading " << fHeading << ", height "
                                 << fPitch;
        }
}

}  // namespace
