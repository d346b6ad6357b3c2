// The falling and the screen rain over a small level with a ground and a roof, with a seeded
// random source and frame times given by the test: spawning by the frame time, the drop chosen
// for a respawn, the sheets that hit the ground and the splashes they leave, the geometry of the
// sheets and splashes, the three draws, the screen drops under the roof and in the open, their
// fade and their place on screens of two sizes, and frames that must not break anything.
#include <gtest/gtest.h>

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/renderstate/SharedRenderStates.h"
#include "render/water/Rain.h"
#include "render/water/RainObjects.h"
#include "render/water/ScreenRain.h"
#include "render/water/tests/RainTestSupport.h"

namespace {

using rain_test::RainLevel;
using rain_test::SceneTreeGuard;

const CVector3 kRainEye(256.0f, 40.0f, 256.0f);
const CVector3 kRainView(0.0f, 0.0f, 1.0f);

// A life of zero or below counts as dead, which covers both the unused slots and the -1 left by a
// ground hit.
int CountLiveSheets(CRain& rain) {
    int n = 0;
    for (int i = 0; i < rain.GetCount(); ++i) n += rain.Drop(i).fLife > 0.0f ? 1 : 0;
    return n;
}

int CountLiveScreenDrops(CScreenRain& rain) {
    int n = 0;
    for (int i = 0; i < rain.GetCount(); ++i) n += rain.Drop(i).fLife > 0.0f ? 1 : 0;
    return n;
}

CVector3 SheetVertexPosition(const SpriteVertex& v) {
    return {v.x, v.y, v.z};
}

// Common ground for the rain tests: a recording renderer, the small level and the pictures.
// GoogleTest builds a new fixture for each test, so nothing kept in these members carries over
// from one test to the next.
class RainTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        // Reseeding before each test gives it the same random numbers whatever ran earlier. The
        // range checks below therefore see a repeatable sample.
        kv_srand(85);
    }
    // A small managed picture, told apart by its interface pointer.
    CTexture* MakePicture() {
        // The fixture keeps ownership and hands out a raw pointer. Each texture has its own heap
        // object, so the pointer stays good when the vector grows.
        auto p = std::make_unique<CTexture>();
        EXPECT_EQ(m_renderer.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, p.get()), D3D_OK);
        m_Pictures.push_back(std::move(p));
        return m_Pictures.back().get();
    }
    // The draw log is compared by device interface pointer, not by the CTexture that wraps it. p
    // must not be null.
    static const IDirect3DBaseTexture8* Bound(const CTexture* p) { return p->m_pTexture; }

    RainLevel m_Level;
    std::vector<std::unique_ptr<CTexture>> m_Pictures;
};

// With 8 sheets the spawn interval is 0.45 / 8 = 0.05625 s; every spawned sheet gets its head
// start and then the frame's move.
TEST_F(RainTest, SpawnsFollowTheFrameTimeAndALongFrameSpawnsNothing) {
    // Without a scene tree there is nothing to hit, so the counts depend on time alone.
    const SceneTreeGuard noTree(nullptr);
    const struct {
        const char* szCase;
        float dt;
        int nLive;
        float fTimerAfter;
    } cases[] = {
        {"a frame of no time", 0.0f, 0, 0.0f},
        {"one interval and a bit", 0.1f, 1, 0.1f - 0.05625f},
        {"three intervals and a bit", 0.2f, 3, 0.2f - 3 * 0.05625f},
        {"a frame of 0.41 s", 0.41f, 0, 0.0f},
        {"a frame of several seconds", 5.0f, 0, 0.0f},
    };
    // A new rain for each case, so no timer or live sheet leaks into the next. A frame of 0.2 s
    // holds three intervals, 0.16875 s, and leaves 0.03125 s in the timer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        CRain rain(8, 400.0f);
        rain.Update(c.dt, kRainEye, kRainView);
        EXPECT_EQ(CountLiveSheets(rain), c.nLive);
        EXPECT_NEAR(rain.m_fSpawnTimer, c.fTimerAfter, 1e-5f);
    }
    // A frame of 0.41 s after a running rain spawns nothing, while the live sheets still fall and
    // run out.
    CRain rain(8, 400.0f);
    // Leaves three live sheets and a part-filled timer, so that the long frame has something to
    // run out and something to clear.
    rain.Update(0.2f, kRainEye, kRainView);
    ASSERT_EQ(CountLiveSheets(rain), 3);
    rain.Update(0.41f, kRainEye, kRainView);
    EXPECT_EQ(CountLiveSheets(rain), 0);
    // The leftover 0.03125 s is dropped, not carried over, so the next short frame starts counting
    // from zero.
    EXPECT_EQ(rain.m_fSpawnTimer, 0.0f);
}

TEST_F(RainTest, ASpawnedSheetStartsAboveTheEyeWithinTheRadiusAndFallsFast) {
    const SceneTreeGuard noTree(nullptr);
    CRain rain(16, 400.0f);
    // A head start of zero leaves life and height at their starting values, which is why both are
    // compared exactly below.
    for (int i = 0; i < 16; ++i) rain.SpawnDrop(i, kRainEye, 0.0f);
    for (int i = 0; i < 16; ++i) {
        const RainDrop& d = rain.Drop(i);
        EXPECT_EQ(d.fLife, kRainDropLife);
        EXPECT_EQ(d.vPosition.y, kRainEye.y + kRainSpawnHeight);
        EXPECT_LE(std::fabs(d.vPosition.x - kRainEye.x), 400.0f);
        EXPECT_LE(std::fabs(d.vPosition.z - kRainEye.z), 400.0f);
        // 333.3 units over the sheet's life, tilted by at most 0.09 of the speed.
        const float s = std::sqrt(d.vVelocity.LengthSq());
        // The bounds are 666 and 814. A tilt of 0.09 on both axes changes the length by under 1
        // percent, to sqrt(1 + 2 x 0.0081) = 1.008 of the fall speed, so the margin is ample.
        EXPECT_GT(s, 0.9f * 740.0f);
        EXPECT_LT(s, 1.1f * 740.0f);
        EXPECT_LT(d.vVelocity.y, -0.9f * s);
    }
    // A head start moves the sheet and shortens its life.
    rain.SpawnDrop(0, kRainEye, 0.1f);
    EXPECT_NEAR(rain.Drop(0).fLife, kRainDropLife - 0.1f, 1e-6f);
    // vPrevious keeps the point where the head start began, so the difference is exactly one move
    // of 0.1 s, roughly 74 units down.
    EXPECT_NEAR(rain.Drop(0).vPosition.y - rain.Drop(0).vPrevious.y, rain.Drop(0).vVelocity.y * 0.1f, 1e-3f);
}

TEST_F(RainTest, TheFirstDeadSheetIsChosenElseTheOneWithTheLeastLife) {
    CRain rain(4, 400.0f);
    EXPECT_EQ(rain.ChooseDrop(), 0);  // all dead at start
    // In the first row slot 2 wins although slot 3 has the lower value: zero already counts as
    // dead, and the search stops at the first dead one. The other rows have no dead sheet, so the
    // least life decides, including at the last index.
    const float lives[][4] = {{0.3f, 0.2f, 0.0f, -1.0f}, {0.3f, 0.05f, 0.2f, 0.1f}, {0.3f, 0.2f, 0.1f, 0.01f}};
    const int expected[] = {2, 1, 3};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 4; ++i) rain.Drop(i).fLife = lives[k][i];
        EXPECT_EQ(rain.ChooseDrop(), expected[k]) << k;
    }
    // With every sheet alive a spawn takes the one with the least life.
    for (int i = 0; i < 4; ++i) rain.Drop(i).fLife = 0.4f - 0.1f * static_cast<float>(i == 2 ? 3 : 0);
    const SceneTreeGuard noTree(nullptr);
    rain.m_fSpawnTimer = 0.0f;
    rain.Update(0.12f, kRainEye, kRainView);  // one spawn (0.12 / 0.1125)
    // The new sheet loses the timer's remainder of 0.0075 s as its head start and then the whole
    // 0.12 s frame. Subtracting both shows that the spawn comes before the move; a move first
    // would leave out the 0.12.
    EXPECT_NEAR(rain.Drop(2).fLife, kRainDropLife - (0.12f - 0.1125f) - 0.12f, 1e-5f);
}

TEST_F(RainTest, ASheetThatCrossesTheGroundDiesAndSplashesInTheFirstFreeSlot) {
    // The ground test needs a scene tree, so this test runs with the small level in place.
    const SceneTreeGuard tree(&m_Level.tree);
    CRain rain(3, 400.0f);
    // Drops a sheet from y = 5 at 100 units per second for 0.1 s, so it would end at -5 and must
    // cross the ground at 0 on the way. Calling MoveDrop directly avoids spawns and keeps the
    // splash lives from ageing.
    const auto fall = [&](int i, float x) {
        RainDrop& d = rain.Drop(i);
        d.fLife = 0.3f;
        d.vPosition = CVector3(x, 5.0f, 100.0f);
        d.vVelocity = CVector3(0.0f, -100.0f, 0.0f);
        rain.MoveDrop(i, 0.1f);
    };
    // Slot 0 is taken, so the hit has to use slot 1.
    rain.Splash(0).fLife = 0.1f;  // busy
    fall(0, 100.0f);
    const RainDrop& d = rain.Drop(0);
    // A hit is marked by -1 and both positions are cleared, whatever life the sheet had left.
    EXPECT_EQ(d.fLife, -1.0f);
    EXPECT_EQ(d.vPosition.LengthSq(), 0.0f);
    EXPECT_EQ(d.vPrevious.LengthSq(), 0.0f);
    const RainSplash& s = rain.Splash(1);
    EXPECT_EQ(s.fLife, kRainSplashLife);
    // The splash sits where the path met the ground, not at the end of the move: x and z are kept,
    // and y is the ground height plus the lift.
    EXPECT_NEAR(s.vPosition.x, 100.0f, 1e-3f);
    EXPECT_NEAR(s.vPosition.y, kRainSplashLift, 1e-4f);  // 0.15 along the ground's normal
    EXPECT_NEAR(s.vPosition.z, 100.0f, 1e-3f);
    EXPECT_GE(s.fSize, 5.5f);
    EXPECT_LE(s.fSize, 9.9f);
    EXPECT_GE(s.fGrowth, 60.0f);
    EXPECT_LE(s.fGrowth, 100.0f);
    EXPECT_GE(s.nQuarter, 0);
    EXPECT_LE(s.nQuarter, 3);
    // A sheet that stays above the ground lives on.
    RainDrop& high = rain.Drop(1);
    high.fLife = 0.3f;
    high.vPosition = CVector3(50.0f, 50.0f, 50.0f);
    high.vVelocity = CVector3(0.0f, -100.0f, 0.0f);
    rain.MoveDrop(1, 0.1f);
    // It ends at y = 40, well clear of the ground, so it only loses the 0.1 s of the move.
    EXPECT_NEAR(high.fLife, 0.2f, 1e-6f);
    EXPECT_NEAR(high.vPosition.y, 40.0f, 1e-4f);
    // With every splash busy the hit still kills the sheet but starts no splash.
    rain.Splash(2).fLife = 0.1f;
    fall(2, 200.0f);
    EXPECT_EQ(rain.Drop(2).fLife, -1.0f);
    // Exact values, because neither the hit nor MoveDrop may touch a busy splash.
    EXPECT_EQ(rain.Splash(0).fLife, 0.1f);
    EXPECT_EQ(rain.Splash(2).fLife, 0.1f);
    EXPECT_EQ(rain.FindFreeSplash(), -1);
    rain.StartSplash(CVector3(1.0f, 2.0f, 3.0f), -1);  // nothing for -1
    // Still at the x of the first hit, so the call with -1 wrote nothing into this slot.
    EXPECT_NEAR(rain.Splash(1).vPosition.x, 100.0f, 1e-3f);
}

TEST_F(RainTest, ALiveSheetIsAQuadAlongItsFallAndADeadOneIsDegenerate) {
    const SceneTreeGuard noTree(nullptr);
    CRain rain(2, 400.0f);
    RainDrop& d = rain.Drop(0);
    // Slot 0 is set by hand with a straight fall, which keeps the expected corners free of random
    // tilt.
    d.fLife = 0.3f;
    d.vPosition = CVector3(10.0f, 300.0f, 20.0f);
    d.vVelocity = CVector3(0.0f, -740.0f, 0.0f);
    rain.Update(0.01f, kRainEye, kRainView);  // no spawn: 0.01 is below the 0.225 s interval
    const SpriteVertex* v = rain.SheetVertices();
    // The frame's move comes before the vertices are built, so the head is already 740 x 0.01 =
    // 7.4 lower.
    const CVector3 head(10.0f, 300.0f - 7.4f, 20.0f);
    // Length 0.35 x 740 = 259 up from the head, half width 129.5 across: (down) x (view) = -x.
    const CVector3 side(-129.5f, 0.0f, 0.0f);
    const CVector3 tail = head.Add(CVector3(0.0f, 259.0f, 0.0f));
    const struct {
        CVector3 p;
        float u, v;
    } corners[6] = {{head.Subtract(side), 0, 0}, {tail.Subtract(side), 0, 1}, {head.Add(side), 1, 0},
                    {tail.Subtract(side), 0, 1}, {head.Add(side), 1, 0},   {tail.Add(side), 1, 1}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(v[k].x, corners[k].p.x, 1e-2f) << k;
        EXPECT_NEAR(v[k].y, corners[k].p.y, 1e-2f) << k;
        EXPECT_NEAR(v[k].z, corners[k].p.z, 1e-2f) << k;
        EXPECT_EQ(v[k].u, corners[k].u) << k;
        EXPECT_EQ(v[k].v, corners[k].v) << k;
        EXPECT_EQ(v[k].color, 0xFFFFFFFFu) << k;
    }
    // Dead sheets keep their six vertices, all at the origin, so they cover no area and the
    // triangle count does not depend on how many are alive.
    for (int k = 6; k < 12; ++k) EXPECT_EQ(SheetVertexPosition(v[k]).LengthSq(), 0.0f) << "dead sheet vertex " << k;
}

TEST_F(RainTest, SplashesStandOnTheGroundFadeAndShowTheirQuarter) {
    CRain rain(4, 400.0f);
    const struct {
        const char* szCase;
        CVector3 vView;
        float fLife;
        int nQuarter;
        std::uint32_t dwColour;
        float fHalfWidthX;
    } cases[] = {
        {"fresh, looking along z", CVector3(0, 0, 1), 0.15f, 0, 0xFFFFFFFFu, 5.0f},
        {"half faded, quarter 3", CVector3(0, 0, 1), 0.075f, 3, 0x7F7F7F7Fu, 5.0f},
        {"looking along x: the quad turns", CVector3(1, 0, 0), 0.15f, 1, 0xFFFFFFFFu, 0.0f},
        {"looking straight down: zero width", CVector3(0, -1, 0), 0.15f, 2, 0xFFFFFFFFu, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        for (int i = 0; i < 4; ++i) rain.Splash(i).fLife = 0.0f;
        RainSplash& s = rain.Splash(1);
        s.fLife = c.fLife;
        s.fSize = 10.0f;
        s.fGrowth = 0.0f;
        s.vPosition = CVector3(50.0f, 0.15f, 60.0f);
        s.nQuarter = c.nQuarter;
        const SceneTreeGuard noTree(nullptr);
        // A frame of no time rebuilds the vertices without ageing the splash or spawning a sheet,
        // so the values set above reach the geometry unchanged.
        rain.Update(0.0f, kRainEye, c.vView);
        ASSERT_EQ(rain.SplashTriangles(), 2);
        const SpriteVertex* v = rain.SplashVertices();
        float fMinY = 1e9f, fMaxY = -1e9f, fMinX = 1e9f, fMaxX = -1e9f;
        float fMinU = 9.0f;
        // The quarters are numbered row by row: 0 and 1 have the smaller v, 2 and 3 the larger.
        // Quarter 3 therefore starts at (0.5, 0.5).
        const float u0 = 0.5f * static_cast<float>(c.nQuarter % 2);
        const float v0 = 0.5f * static_cast<float>(c.nQuarter / 2);
        for (int k = 0; k < 6; ++k) {
            ASSERT_TRUE(rain_test::IsFinite(v[k].x, v[k].y, v[k].z)) << k;
            EXPECT_EQ(v[k].color, c.dwColour) << k;
            fMinY = std::min(fMinY, v[k].y);
            fMaxY = std::max(fMaxY, v[k].y);
            fMinX = std::min(fMinX, v[k].x);
            fMaxX = std::max(fMaxX, v[k].x);
            fMinU = std::min(fMinU, v[k].u);
            // The top edge takes the larger v of the quarter, the bottom edge the smaller.
            EXPECT_EQ(v[k].v, v[k].y > 1.0f ? v0 + 0.5f : v0) << k;
            EXPECT_TRUE(v[k].u == u0 || v[k].u == u0 + 0.5f) << k;
        }
        EXPECT_FLOAT_EQ(fMinY, 0.15f);
        EXPECT_FLOAT_EQ(fMaxY, 10.15f);
        // A size of 10 is the full width and the full height, which makes the half width 5.
        EXPECT_NEAR(fMaxX - fMinX, 2.0f * c.fHalfWidthX, 1e-4f);
        EXPECT_EQ(fMinU, u0);
    }
    // A splash runs out over its life and grows meanwhile.
    for (int i = 0; i < 4; ++i) rain.Splash(i).fLife = 0.0f;
    rain.Splash(0).fLife = 0.1f;
    rain.Splash(0).fSize = 5.0f;
    rain.Splash(0).fGrowth = 80.0f;
    const SceneTreeGuard noTree(nullptr);
    rain.Update(0.05f, kRainEye, kRainView);
    EXPECT_EQ(rain.SplashTriangles(), 2);
    // 5 + 80 x 0.05 = 9.
    EXPECT_NEAR(rain.Splash(0).fSize, 9.0f, 1e-5f);
    // Only 0.05 s of life is left, so this frame ends below zero.
    rain.Update(0.06f, kRainEye, kRainView);
    EXPECT_EQ(rain.SplashTriangles(), 2);  // drawn in the frame its life runs out
    rain.Update(0.01f, kRainEye, kRainView);
    EXPECT_EQ(rain.SplashTriangles(), 0);
}

TEST_F(RainTest, SheetsDrawInTwoHalvesWithTheirPicturesAndSplashesWithDepthBias) {
    CTexture* pA = MakePicture();
    CTexture* pB = MakePicture();
    CTexture* pSplash = MakePicture();
    // One odd and one even count. With 5 sheets the first half has 2 and the second 3, giving 4
    // and 6 triangles; with 8 each half has 8 triangles.
    for (const int nCount : {5, 8}) {
        SCOPED_TRACE(nCount);
        CRain rain(nCount, 400.0f);
        rain.m_pSheetA = pA;
        rain.m_pSheetB = pB;
        rain.m_pSplashTexture = pSplash;
        rain.Splash(0).fLife = 0.1f;
        rain.Splash(0).fSize = 5.0f;
        const SceneTreeGuard noTree(nullptr);
        // No time passes, so every sheet is still dead. They are drawn all the same, as degenerate
        // triangles.
        rain.Update(0.0f, kRainEye, kRainView);
        // Cleared so that the draw indices below start at this pass.
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        // The return value counts the sheets only; the splash's two triangles are not in it.
        EXPECT_EQ(rain.Render(&m_renderer), 2 * nCount);
        (void)m_renderer.EndScene();
        ASSERT_EQ(m_pLog->DrawCount(), 3u);
        const UINT nFirst = static_cast<UINT>(nCount / 2) * 2;
        const struct {
            const CTexture* pTexture;
            UINT nTriangles;
            DWORD dwBias;
        } draws[3] = {{pA, nFirst, 0}, {pB, static_cast<UINT>(nCount) * 2 - nFirst, 0}, {pSplash, 2, 2}};
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(m_pLog->Draw(k).type, D3DPT_TRIANGLELIST) << k;
            EXPECT_EQ(m_pLog->Draw(k).nPrimitives, draws[k].nTriangles) << k;
            // Position, colour and one texture coordinate pair, 24 bytes.
            EXPECT_EQ(m_pLog->Draw(k).nStride, 24u) << k;
            EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0], Bound(draws[k].pTexture)) << k;
            EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_ZBIAS], draws[k].dwBias) << k;
            EXPECT_EQ(m_pLog->ShadersAtDraw(k)[0], kRainVertexFvf) << k;
        }
        // The bias must be back at zero, or whatever is drawn after the rain would be shifted in
        // depth as well.
        EXPECT_EQ(DeviceRenderState(D3DRS_ZBIAS), 0u);
    }
    // Without pictures (missing files) the same draws go untextured; without splashes there is no
    // third draw.
    CRain bare(4, 400.0f);
    m_pLog->Clear();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    (void)bare.Render(&m_renderer);
    (void)m_renderer.EndScene();
    // Update never ran here, yet the two sheet draws are still made for the dead sheets.
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], nullptr);
    EXPECT_EQ(m_pLog->TexturesAtDraw(1)[0], nullptr);
}

// Frames that must leave every vertex finite: no time, several seconds, a view straight down, and
// no scene tree at all (no segment tests: the sheets live out their life).
TEST_F(RainTest, OddFramesLeaveEveryVertexFinite) {
    const struct {
        const char* szCase;
        float dt;
        CVector3 vView;
        bool bTree;
    } cases[] = {
        {"no time", 0.0f, CVector3(0, 0, 1), true},
        {"several seconds", 3.0f, CVector3(0, 0, 1), true},
        {"straight down", 0.05f, CVector3(0, -1, 0), true},
        {"no scene tree", 0.05f, CVector3(0.6f, 0, 0.8f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        const SceneTreeGuard tree(c.bTree ? &m_Level.tree : nullptr);
        CRain rain(64, 400.0f);
        CScreenRain screen(10);
        screen.SetScreenSize(640, 480);
        // Ordinary frames alternate with the odd one, so the odd frame meets rain that is already
        // falling and the rain has to recover from it afterwards.
        for (int f = 0; f < 40; ++f) {
            rain.Update(f % 2 == 0 ? 0.05f : c.dt, kRainEye, c.vView);
            screen.Update(f % 2 == 0 ? 0.05f : c.dt, kRainEye);
        }
        // Covers live and dead sheets alike, since both keep their place in the vertices. The
        // splash and screen loops stop at the triangles in use.
        for (int k = 0; k < 64 * 6; ++k) {
            const SpriteVertex& v = rain.SheetVertices()[k];
            ASSERT_TRUE(rain_test::IsFinite(v.x, v.y, v.z)) << k;
        }
        for (int k = 0; k < rain.SplashTriangles() * 3; ++k) {
            const SpriteVertex& v = rain.SplashVertices()[k];
            ASSERT_TRUE(rain_test::IsFinite(v.x, v.y, v.z)) << k;
        }
        for (int k = 0; k < screen.Triangles() * 3; ++k) {
            const ScreenVertex& v = screen.Vertices()[k];
            ASSERT_TRUE(rain_test::IsFinite(v.x, v.y, v.u)) << k;
        }
        EXPECT_LE(CountLiveSheets(rain), 64);
        if (!c.bTree) {
            // Splashes come from ground hits, and without a scene tree there are none.
            EXPECT_EQ(rain.SplashTriangles(), 0) << "nothing to hit";
            EXPECT_GT(CountLiveSheets(rain), 0);
            EXPECT_GT(screen.Triangles(), 0) << "without a scene tree the sky counts as open";
        }
    }
}

TEST_F(RainTest, ScreenDropsSpawnOnlyUnderAnOpenSky) {
    const SceneTreeGuard tree(&m_Level.tree);
    CScreenRain rain(10);
    rain.SetScreenSize(800, 600);
    const CVector3 vOpen(100.0f, 10.0f, 100.0f);
    // The same height as the open spot; only the place differs, so the roof alone decides.
    const CVector3 vUnderRoof(rain_test::kRoofX, 10.0f, rain_test::kRoofZ);
    // One second of frames puts several drops on the glass.
    for (int f = 0; f < 20; ++f) rain.Update(0.05f, vOpen);
    const int nOpen = CountLiveScreenDrops(rain);
    EXPECT_GT(nOpen, 3);
    // Under the roof no drop spawns and the ones on the glass run out.
    float fLongest = 0.0f;
    for (int i = 0; i < rain.GetCount(); ++i) fLongest = std::max(fLongest, rain.Drop(i).fLife);
    int nPrevious = nOpen;
    // Two seconds in all, longer than the longest life a spawned drop can get, 1.5 x 1.175 =
    // 1.7625 s.
    for (int f = 0; f < 40; ++f) {
        rain.Update(0.05f, vUnderRoof);
        const int nNow = CountLiveScreenDrops(rain);
        // The count may only fall; any rise would mean a spawn under the roof.
        ASSERT_LE(nNow, nPrevious) << "frame " << f;
        nPrevious = nNow;
    }
    EXPECT_EQ(CountLiveScreenDrops(rain), 0) << "longest life was " << fLongest;
    EXPECT_EQ(rain.Triangles(), 0);
    m_pLog->Clear();
    // With nothing on the glass no draw is sent at all, unlike the sheets, which are drawn even
    // when dead.
    EXPECT_EQ(rain.Render(&m_renderer), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    // Out in the open again they come back; a full glass skips the spawn.
    for (int f = 0; f < 30; ++f) rain.Update(0.05f, vOpen);
    EXPECT_GT(CountLiveScreenDrops(rain), 0);
    // Five seconds outlast the one-second frame below, so no slot can come free during it.
    for (int i = 0; i < rain.GetCount(); ++i) rain.Drop(i).fLife = 5.0f;
    EXPECT_EQ(rain.FindFreeDrop(), -1);
    rain.Update(1.0f, vOpen);
    // All ten are still alive, so the skipped spawn neither replaced a drop nor wrote through the
    // index -1.
    EXPECT_EQ(CountLiveScreenDrops(rain), 10);
}

TEST_F(RainTest, ScreenDropsFadeOutToZeroAtTheEndOfTheirLife) {
    const struct {
        float fLife;
        std::uint32_t dwAlpha;
    } cases[] = {{1.0f, 255}, {0.25f, 255}, {0.125f, 127}, {0.01f, 10}, {0.0f, 0}, {-0.1f, 0}};
    for (const auto& c : cases) EXPECT_EQ(CScreenRain::DropAlpha(c.fLife), c.dwAlpha) << c.fLife;
    // A drop's vertices carry its alpha over white.
    const SceneTreeGuard noTree(nullptr);
    CScreenRain rain(2);
    rain.SetScreenSize(800, 600);
    rain.Drop(0) = {0.225f, 20.0f, 20.0f, 10.0f, 10.0f, 0.0f, 0.0f, 1};
    // Puts the next spawn far off, so the drop set by hand stays the only one.
    rain.m_fNextSpawnDelay = 100.0f;
    // Leaves 0.225 - 0.1 = 0.125 s of life. The product 127.5 is cut to 127, so a tiny rounding
    // error in the life does not change the alpha.
    rain.Update(0.1f, kRainEye);
    ASSERT_EQ(rain.Triangles(), 2);
    EXPECT_EQ(rain.Vertices()[0].color, (static_cast<std::uint32_t>(4.0f * 0.125f * 255.0f) << 24) | 0xFFFFFFu);
    rain.Update(0.125f, kRainEye);
    // Unlike a splash, a screen drop is no longer drawn in the frame its life runs out.
    EXPECT_EQ(rain.Triangles(), 0);
}

TEST_F(RainTest, ScreenDropsArePlacedInHundredthsOfTheBackBuffer) {
    const SceneTreeGuard noTree(nullptr);
    const struct {
        std::uint32_t nWidth, nHeight;
    } screens[] = {{1024, 768}, {800, 600}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.nWidth);
        // Must be set before LoadTexture, which is where this rain gets its screen size;
        // SetScreenSize is not called here.
        m_renderer.m_d3dsdBackBuffer.Width = s.nWidth;
        m_renderer.m_d3dsdBackBuffer.Height = s.nHeight;
        CScreenRain rain(1);
        rain.LoadTexture(&m_renderer, nullptr);
        // The place is in hundredths of the screen, but the size is in pixels. (50, 25) lands at
        // (512, 192) on 1024 x 768 and at (400, 150) on 800 x 600, while the drop stays 20 x 24 on
        // both.
        rain.Drop(0) = {1.0f, 20.0f, 24.0f, 50.0f, 25.0f, 0.0f, 0.0f, 2};
        rain.m_fNextSpawnDelay = 100.0f;
        rain.Update(0.0f, kRainEye);
        ASSERT_EQ(rain.Triangles(), 2);
        const ScreenVertex* v = rain.Vertices();
        const float x0 = 0.5f * static_cast<float>(s.nWidth), y0 = 0.25f * static_cast<float>(s.nHeight);
        // Corners (x0, y0) top left and (x0 + 20, y0 + 24) bottom right; quarter 2 is the bottom
        // left quarter of the picture, the larger v at the top.
        const float expected[6][4] = {{x0, y0, 0.0f, 1.0f},        {x0, y0 + 24, 0.0f, 0.5f},
                                      {x0 + 20, y0, 0.5f, 1.0f},   {x0, y0 + 24, 0.0f, 0.5f},
                                      {x0 + 20, y0, 0.5f, 1.0f},   {x0 + 20, y0 + 24, 0.5f, 0.5f}};
        for (int k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(v[k].x, expected[k][0]) << k;
            EXPECT_FLOAT_EQ(v[k].y, expected[k][1]) << k;
            EXPECT_EQ(v[k].u, expected[k][2]) << k;
            EXPECT_EQ(v[k].v, expected[k][3]) << k;
            EXPECT_EQ(v[k].z, 1.0f);
            // The vertices are already in screen space, so a rhw of 1 leaves them without
            // perspective.
            EXPECT_EQ(v[k].rhw, 1.0f);
        }
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        EXPECT_EQ(rain.Render(&m_renderer), 2);
        (void)m_renderer.EndScene();
        ASSERT_EQ(m_pLog->DrawCount(), 1u);
        // Four position values, a colour and a texture coordinate pair: seven fields of 4 bytes.
        EXPECT_EQ(m_pLog->Draw(0).nStride, 28u);
        EXPECT_EQ(m_pLog->ShadersAtDraw(0)[0], kScreenVertexFvf);
    }
}

TEST_F(RainTest, SpawnedScreenDropsStayOnTheScreenAndRunDownOrStay) {
    CScreenRain rain(64);
    // Many slots are filled so that the random ranges get a fair sample; no time passes between
    // spawn and check.
    for (int i = 0; i < 64; ++i) {
        rain.SpawnDrop(i);
        const ScreenRainDrop& d = rain.Drop(i);
        // 1.5 s give or take 17.5 percent, so from 1.2375 to 1.7625 s.
        EXPECT_GE(d.fLife, 1.5f * 0.825f);
        EXPECT_LE(d.fLife, 1.5f * 1.175f);
        // The column is a whole hundredth of the screen width. No such check is made for y.
        EXPECT_EQ(d.x, std::trunc(d.x));
        EXPECT_GE(d.x, 0.0f);
        EXPECT_LE(d.x, 100.0f);
        EXPECT_GE(d.y, 0.0f);
        EXPECT_LE(d.y, 100.0f);
        // Zero leaves a drop where it is; a negative speed would make it run up the glass.
        EXPECT_GE(d.fSpeedY, 0.0f);
        EXPECT_LE(d.fSpeedY, 10.5f);
        EXPECT_EQ(d.fWidth, d.fHeight);
        EXPECT_GE(d.fWidth, 15.5f);
        EXPECT_LE(d.fWidth, 24.5f);
    }
}

TEST_F(RainTest, InitMakesTheTargetOnlyWithMoreThanTwoStagesAndDisableResetsTheTimers) {
    // Two stages lie exactly on the limit and must not get the reflection target; four must. Each
    // round releases everything before the next begins.
    for (const DWORD nStages : {2u, 4u}) {
        SCOPED_TRACE(nStages);
        D3DCAPS8 caps{};
        caps.MaxSimultaneousTextures = nStages;
        caps.MaxActiveLights = 8;
        (void)StoreDeviceCaps(&caps);
        EXPECT_EQ(InitRain(&m_renderer, nullptr), 1);
        ASSERT_NE(g_pRain, nullptr);
        ASSERT_NE(g_pScreenRain, nullptr);
        EXPECT_EQ(g_pRain->GetCount(), kRainDropCount);
        EXPECT_EQ(g_pScreenRain->GetCount(), kScreenRainDropCount);
        EXPECT_EQ(g_pRainReflectionTexture != nullptr, nStages > 2);
        EXPECT_EQ(g_pRainReflectionDepth != nullptr, nStages > 2);
        // Values other than zero, so that the reset can be seen.
        g_pRain->m_fSpawnTimer = 0.1f;
        g_pScreenRain->m_fSpawnTimer = 0.2f;
        g_pRain->Drop(0).fLife = 0.3f;
        DisableRain();
        EXPECT_EQ(g_pRain->m_fSpawnTimer, 0.0f);
        EXPECT_EQ(g_pScreenRain->m_fSpawnTimer, 0.0f);
        // Compared exactly: disabling must not age or clear the sheets.
        EXPECT_EQ(g_pRain->Drop(0).fLife, 0.3f) << "the rest stays frozen";
        EXPECT_EQ(ReleaseRain(), 1);
        EXPECT_EQ(g_pRain, nullptr);
        EXPECT_EQ(g_pScreenRain, nullptr);
        EXPECT_EQ(g_pRainReflectionTexture, nullptr);
        EXPECT_EQ(g_pRainReflectionDepth, nullptr);
    }
    // Resources left alive in the default pool would make a device reset fail, so the release has
    // to free every one.
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nDefaultPoolAlive, 0);
    // Replaces the caps stored by the loop with empty ones.
    D3DCAPS8 none{};
    (void)StoreDeviceCaps(&none);
    // The globals are null by now, so this checks that the call copes without objects.
    DisableRain();  // without objects: nothing to do
}

}  // namespace
