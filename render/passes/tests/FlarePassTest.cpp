// The sun flare: its fade as a table of frames, and its draw on the recording device with a camera
// and a frame frustum set up by the test: nothing without a level, the sun outside the view
// counted hidden without a segment test, the quad's corners, offset and jitter, the states around
// it, and the stored position that stays where the sun was last seen.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "render/effects/ScreenVertex.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/Flare.h"
#include "render/water/tests/RainTestSupport.h"

namespace {

// Frames of 0.05 s show the fade of a flare coming into view; frames of 0.04 s keep every timer away
// from 0, so a fade-out's last frame is not a float's breadth from the next.
TEST(FlareFade, FramesFadeInAndOutFromWhereTheRunningFadeStood) {
    const float kThird = 1.0f / 3.0f;
    struct Frame {
        bool bVisible;
        bool bDraw;
        float fBrightness;
        float fTimerAfter;
        std::int16_t bHiddenAfter;
    };
    const struct {
        const char* szCase;
        float dt;
        std::vector<Frame> frames;
    } cases[] = {
        {"a level that never shows the sun draws nothing", 0.05f, {{false, false, 0, 0, 1}, {false, false, 0, 0, 1}}},
        {"the sun comes into view: a fade-in, then full brightness",
         0.05f,
         {{true, true, 0.0f, 0.10f, 0},
          {true, true, kThird, 0.05f, 0},
          {true, true, 2 * kThird, 0.0f, 0},
          {true, true, 1.0f, -0.05f, 0},
          {true, true, 1.0f, -0.05f, 0}}},
        {"hidden at T = 0.1 of a fade-in: a fade-out from a third, dark 0.05 s later",
         0.05f,
         {{true, true, 0.0f, 0.10f, 0}, {false, true, kThird, 0.0f, 1}, {false, false, 0, 0.0f, 1}}},
        {"hidden after the fade-in: a whole fade-out",
         0.04f,
         {{true, true, 0.0f, 0.11f, 0},
          {true, true, 0.26666668f, 0.07f, 0},
          {true, true, 0.53333336f, 0.03f, 0},
          {true, true, 0.8f, -0.01f, 0},
          {true, true, 1.0f, -0.01f, 0},
          {false, true, 1.0f, 0.11f, 1},
          {false, true, 0.73333335f, 0.07f, 1},
          {false, true, 0.46666667f, 0.03f, 1},
          {false, true, 0.2f, -0.01f, 1},
          {false, false, 0, -0.01f, 1}}},
        {"seen again during a fade-out: the fade-in goes on from there",
         0.04f,
         {{true, true, 0.0f, 0.11f, 0},
          {true, true, 0.26666668f, 0.07f, 0},
          {true, true, 0.53333336f, 0.03f, 0},
          {true, true, 0.8f, -0.01f, 0},
          {false, true, 1.0f, 0.11f, 1},
          {true, true, 0.73333335f, 0.0f, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        FlareState state;
        for (size_t f = 0; f < c.frames.size(); ++f) {
            const Frame& e = c.frames[f];
            const FlareFrame got = AdvanceFlare(state, e.bVisible, c.dt);
            EXPECT_EQ(got.bDraw, e.bDraw) << f;
            if (e.bDraw) {
                EXPECT_NEAR(got.fBrightness, e.fBrightness, 1e-5f) << f;
            }
            EXPECT_NEAR(state.fFadeTimer, e.fTimerAfter, 1e-6f) << f;
            EXPECT_EQ(state.bHidden, e.bHiddenAfter) << f;
        }
    }
}

// The eye stands at (100, 10, 100) on the rain tests' ground, the sun straight above it; the
// camera looks up (the sun in view) or along x (the sun outside the view).
class FlarePassTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        m_pKeptCamera = g_pCamera;
        g_pCamera = &m_Camera;
        g_bLevelLoaded.store(1);
        g_vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
        g_fFrameTime = 0.05f;
        m_renderer.m_matProj.SetPerspectiveFov(1.0f, 0.75f, 1.0f, 5000.0f);
        (void)LoadFlare(&m_renderer, nullptr);
        kv_srand(105);
        PlaceEye(CVector3(100.0f, 10.0f, 100.0f), true);
    }
    void TearDown() override {
        (void)ReleaseFlare();
        g_bLevelLoaded.store(0);
        g_pCamera = m_pKeptCamera;
        g_vLightDirection = CVector3();
        g_fFrameTime = 0.0f;
        effects_test::SetGameRenderer(nullptr);
        texture_test::RecordRendererTest::TearDown();
    }
    void PlaceEye(const CVector3& vEye, bool bLookUp) {
        m_Camera.m_vEye = vEye;
        const CVector3 vAt = bLookUp ? vEye.Add(CVector3(0.0f, 1.0f, 0.0f)) : vEye.Add(CVector3(1.0f, 0.0f, 0.0f));
        m_renderer.m_matView.SetLookAt(vEye, vAt, bLookUp ? CVector3(0.0f, 0.0f, 1.0f) : CVector3(0.0f, 1.0f, 0.0f));
        g_Frustum.Build(m_renderer.m_matView, m_renderer.m_matProj);
    }
    int Draw() {
        m_pLog->Clear();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const int n = RenderFlare();
        (void)m_renderer.EndScene();
        return n;
    }
    const ScreenVertex* Quad() const {
        return reinterpret_cast<const ScreenVertex*>(m_pLog->Draw(0).upVertices.data());
    }

    CCamera m_Camera;
    CCamera* m_pKeptCamera = nullptr;
};

TEST_F(FlarePassTest, NothingIsDrawnWithoutALevelOrCamera) {
    g_bLevelLoaded.store(0);
    EXPECT_EQ(Draw(), 0);
    RenderFlareStep();
    g_bLevelLoaded.store(1);
    g_pCamera = nullptr;
    EXPECT_EQ(Draw(), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_EQ(g_Flare.bHidden, 1);
    EXPECT_EQ(g_Flare.fFadeTimer, 0.0f) << "no frame of the fade ran";
}

TEST_F(FlarePassTest, TheSunOutsideTheViewIsHiddenWithoutASegmentTest) {
    rain_test::RainLevel level;
    const rain_test::SceneTreeGuard tree(&level.tree);
    PlaceEye(CVector3(100.0f, 10.0f, 100.0f), false);
    level.tree.m_nRayMode = -7;
    EXPECT_EQ(Draw(), 0);
    EXPECT_EQ(level.tree.m_nRayMode, -7) << "a segment test ran";
    EXPECT_EQ(g_Flare.bHidden, 1);
    // In view and open above: the segment test runs, and the fade-in starts.
    PlaceEye(CVector3(100.0f, 10.0f, 100.0f), true);
    EXPECT_EQ(Draw(), 2);
    EXPECT_EQ(level.tree.m_nRayMode, CSceneHirerachyTree::kRayTriangle);
    EXPECT_EQ(g_Flare.bHidden, 0);
    // Under the roof the sun is hidden although it is in view.
    PlaceEye(CVector3(rain_test::kRoofX, 10.0f, rain_test::kRoofZ), true);
    (void)Draw();
    EXPECT_EQ(g_Flare.bHidden, 1);
}

TEST_F(FlarePassTest, TheQuadIsAJitteredStripAroundTheSunWithAdditiveStates) {
    const rain_test::SceneTreeGuard noTree(nullptr);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(Draw(), 2);
        ASSERT_EQ(m_pLog->DrawCount(), 1u);
        const platform::d3d::CDrawRecord& d = m_pLog->Draw(0);
        EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(d.nPrimitives, 2u);
        ASSERT_EQ(d.nStride, 28u);
        const ScreenVertex* v = Quad();
        const float x = g_Flare.vScreen.x - 0.5f, y = g_Flare.vScreen.y - 0.5f, h = kFlareHalfSize;
        const float jx = v[0].x - (x - h), jy = v[0].y - (y + h);
        EXPECT_EQ(jx, std::trunc(jx));
        EXPECT_GE(jx, 0.0f);
        EXPECT_LE(jx, 14.0f);
        EXPECT_EQ(jy, std::trunc(jy));
        EXPECT_GE(jy, 0.0f);
        EXPECT_LE(jy, 14.0f);
        const float corners[4][4] = {{x - h, y + h, 0, 1}, {x - h, y - h, 0, 0}, {x + h, y + h, 1, 1}, {x + h, y - h, 1, 0}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(v[k].x, corners[k][0] + jx) << k;
            EXPECT_FLOAT_EQ(v[k].y, corners[k][1] + jy) << k;
            EXPECT_EQ(v[k].u, corners[k][2]) << k;
            EXPECT_EQ(v[k].v, corners[k][3]) << k;
            EXPECT_EQ(v[k].rhw, 1.0f) << k;
            EXPECT_EQ(v[k].color, v[0].color) << k;
        }
        // Grey with alpha equal, rising over the fade-in.
        const std::uint32_t c = v[0].color & 0xFFu;
        EXPECT_EQ(v[0].color, c << 24 | c << 16 | c << 8 | c);
        EXPECT_NEAR(static_cast<int>(c), f >= 3 ? 255 : f * 85, 1);
        const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(0).state;
        EXPECT_EQ(s.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
        EXPECT_EQ(s.rs[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
        EXPECT_EQ(s.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
        EXPECT_EQ(s.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], nullptr) << "no picture loaded: untextured";
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
        EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    }
}

TEST_F(FlarePassTest, AFadingFlareStaysWhereTheSunWasLastSeen) {
    rain_test::RainLevel level;
    const rain_test::SceneTreeGuard tree(&level.tree);
    PlaceEye(CVector3(300.0f, 10.0f, 300.0f), true);
    for (int f = 0; f < 4; ++f) ASSERT_EQ(Draw(), 2);
    const CVector4 seen = g_Flare.vScreen;
    // Under the roof, looking the same way: the sun is hidden and the fade-out draws at the kept
    // place although the eye moved.
    PlaceEye(CVector3(rain_test::kRoofX, 30.0f, rain_test::kRoofZ), true);
    ASSERT_EQ(Draw(), 2);
    EXPECT_EQ(g_Flare.bHidden, 1);
    EXPECT_EQ(std::memcmp(&g_Flare.vScreen, &seen, sizeof seen), 0);
    const ScreenVertex* v = Quad();
    EXPECT_GE(v[1].x - (seen.x - kFlareHalfSize - 0.5f), 0.0f);
    EXPECT_LE(v[1].x - (seen.x - kFlareHalfSize - 0.5f), 14.0f);
    EXPECT_NEAR(static_cast<int>(v[0].color & 0xFFu), 255, 1) << "the fade-out starts from full brightness";
    for (int f = 0; f < 3; ++f) (void)Draw();
    EXPECT_EQ(Draw(), 0) << "dark once the fade-out ran out";
    // A new level starts hidden with no fade.
    EXPECT_EQ(LoadFlare(&m_renderer, nullptr), 1);
    EXPECT_EQ(g_Flare.bHidden, 1);
    EXPECT_EQ(g_Flare.fFadeTimer, 0.0f);
    EXPECT_EQ(g_Flare.fHalfSize, kFlareHalfSize);
}

}  // namespace
