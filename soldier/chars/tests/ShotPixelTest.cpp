// Real pixels (gl backend on llvmpipe, offscreen SDL): a bullet trace across the view, drawn with the
// generated trace picture, lights the row it runs along from the left edge to the bullet, brighter
// toward the bullet, and leaves the rest of the frame as cleared. The frame is left in
// test-output/shots/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <kv/crt/Rand.h>

#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "soldier/chars/tests/PixelFrameSupport.h"
#include "soldier/chars/tests/ShotTestSupport.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kShotPixelSide = 64;
constexpr D3DCOLOR kShotBackground = 0xFF101820u;

int ShotBrightness(std::uint32_t c) {
    return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
}

class GlShots : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string strError;
        ASSERT_TRUE(shot_test::OpenGeneratedTree(strError)) << strError;
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvShotPixelTest", kShotPixelSide, D3DFMT_D16));
        ASSERT_EQ(shot_test::LoadShotItems(), 1);
        soldier_fake::Reset();
        ASSERT_EQ(m_shots.Load(&m_renderer, &m_textures), 1);
        ASSERT_NE(m_shots.m_pBulletTrace, nullptr);
        // Looking down +z at the origin from 100 units away: the view is about 84 units across there.
        m_renderer.m_matView.SetLookAt(CVector3(0.0f, 0.0f, -100.0f), CVector3(), CVector3(0.0f, 1.0f, 0.0f));
        m_renderer.m_matProj.SetPerspectiveFov(0.8f, 1.0f, 1.0f, 1000.0f);
    }
    void TearDown() override {
        for (const std::string& s : CInvalidCalls::Take()) ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_shots.Release();
        m_textures.Clear();
        g_ItemTable.Clear();
        soldier_fake::Reset();
        m_gl.Close(m_renderer);
        (void)platform::fs::SetThreadDirectory(m_strSavedDir.c_str());
    }

    // One frame of the shots; the pixels, also saved as name.png.
    std::vector<std::uint32_t> DrawFrame(const char* szName) {
        soldier_test::BeginPixelScene(m_renderer, kShotBackground);
        EXPECT_EQ(m_shots.Render(&m_renderer), 1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return soldier_test::ReadAndSaveFrame(m_renderer, "shots", szName);
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CShotManager m_shots;
    CTextureManager m_textures;
    std::string m_strSavedDir;
};

TEST_F(GlShots, ABulletTraceLightsItsRowFromTheEdgeToTheBullet) {
    // Fired far to the left, the bullet has flown to x = 30 on the view's middle row, a little
    // above the line between two pixel rows; its trace reaches back 112.5 units, past the left edge.
    kv_srand(75);
    ShotEvent shot = shot_test::MakeShot("DB01", CVector3(-300.0f, 0.3f, 0.0f), CVector3(-310.0f, 0.3f, 0.0f));
    ASSERT_EQ(m_shots.AddShot(shot), 1);
    m_shots.m_Shots.back().pos = CVector3(30.0f, 0.3f, 0.0f);
    m_shots.m_Shots.back().prevPos = CVector3(20.0f, 0.3f, 0.0f);
    const std::vector<std::uint32_t> px = DrawFrame("bullet-trace");
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kShotPixelSide * kShotPixelSide));
    const int nBackground = ShotBrightness(kShotBackground);
    auto brightestNearMiddle = [&](int x) {
        int nBest = 0;
        for (int y = 29; y <= 34; ++y)
            nBest = std::max(nBest, ShotBrightness(px[static_cast<std::size_t>(y) * kShotPixelSide + x]));
        return nBest;
    };
    // x = 30 lands at about column 55: the streak runs from column 0 to there.
    for (int x = 1; x <= 52; x += 3)
        EXPECT_GT(brightestNearMiddle(x), nBackground + 60) << "column " << x;
    EXPECT_GT(brightestNearMiddle(50), brightestNearMiddle(2)) << "the head is the bright end";
    for (int x = 58; x < static_cast<int>(kShotPixelSide); ++x)
        EXPECT_EQ(brightestNearMiddle(x), nBackground) << "past the bullet, column " << x;
    for (int y : {0, 10, 20, 44, 54, 63})
        for (int x = 0; x < static_cast<int>(kShotPixelSide); x += 7)
            EXPECT_EQ(px[static_cast<std::size_t>(y) * kShotPixelSide + x] & 0xFFFFFFu, kShotBackground & 0xFFFFFFu)
                << "away from the trace, " << x << "," << y;
}

}  // namespace
