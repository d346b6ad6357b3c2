// The light pass, the bomb-site emitters, control-point flashes and the sound and music steps on
// recording owners.
#include "game/update/tests/UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundDesc.h"
#include "engine/sound/SoundEmitter.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/UpdatePasses.h"
#include "game/leveldata/BombSite.h"
#include "game/leveldata/ControlPointState.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/SpriteVertex.h"
#include "game/options/GameOption.h"
#include "game/update/LightPasses.h"
#include "game/world/LevelContainers.h"
#include "render/water/Rain.h"
#include "render/water/RainObjects.h"
#include "render/water/ScreenRain.h"

namespace {

using Calls = std::vector<std::string>;

class LightPassesTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        SetLevelLoaded(true);
        g_Option.m_nDynamicLight = 1;
        // The camera at the origin looking along +z; the view matrix's axes are the world's.
        m_camera.m_vEye = CVector3(0.0f, 0.0f, 0.0f);
        m_camera.m_vTarget = CVector3(0.0f, 0.0f, 1.0f);
        m_app.m_matView.SetLookAt(m_camera.m_vEye, m_camera.m_vTarget, CVector3(0.0f, 1.0f, 0.0f));
        m_app.m_matProj.SetPerspectiveFov(1.5707964f, 1.0f, 1.0f, 5000.0f);
        g_Frustum.Build(m_app.m_matView, m_app.m_matProj);
        // One spare quad past the buffer's end, filled with a marker no pass writes.
        m_vertices.assign(kLightGlowVertexCount + 6, SpriteVertex{});
        for (SpriteVertex& v : m_vertices) v.color = 0xDEADBEEFu;
        g_LightGlowVertices = m_vertices.data();
    }
    void TearDown() override {
        g_Lights.clear();
        g_LightGlowVertices = nullptr;
        UpdateTest::TearDown();
    }
    Light* AddLight(int nType, float x, float y, float z) {
        m_lights.push_back(std::make_unique<Light>());
        Light* p = m_lights.back().get();
        p->type = nType;
        p->drawable = 1;
        p->transform.SetPosition(x, y, z);
        g_Lights.push_back(p);
        return p;
    }
    static unsigned Alpha(const SpriteVertex& v) { return v.color >> 24; }

    std::vector<SpriteVertex> m_vertices;
    std::vector<std::unique_ptr<Light>> m_lights;
};

TEST_F(LightPassesTest, WithDynamicLightOffNothingIsProducedAndTheCountersReadZero) {
    AddLight(Light::kOmni, 0.0f, 0.0f, 100.0f);
    Update::UpdateLight();
    EXPECT_EQ(g_nLightGlowTriangles, 2);
    g_Option.m_nDynamicLight = 0;
    Update::UpdateLight();
    EXPECT_EQ(g_nLightGlowTriangles, 0);
    EXPECT_EQ(g_nLightBeamTriangles, 0);
    // A light whose drawable value has no low 16 bits is not drawn.
    g_Option.m_nDynamicLight = 1;
    m_lights[0]->drawable = 0x10000;
    Update::UpdateLight();
    EXPECT_EQ(g_nLightGlowTriangles, 0);
}

TEST_F(LightPassesTest, AGlowSpansFortyUnitsAndFadesInAndOutOverAThirdOfASecond) {
    Light* pLight = AddLight(Light::kOmni, 10.0f, 5.0f, 100.0f);
    pLight->color[0] = 1.0f;
    pLight->color[1] = 0.5f;
    pLight->color[2] = 0.0f;
    g_fFrameTime = 0.07f;
    std::vector<unsigned> alphas;
    for (int i = 0; i < 7; ++i) {
        Update::UpdateLight();
        alphas.push_back(Alpha(m_vertices[0]));
    }
    EXPECT_EQ(alphas.front(), 0u);  // just appeared
    EXPECT_LT(alphas[2], alphas[4]);
    EXPECT_EQ(alphas.back(), 255u);  // faded in after 0.35 s
    EXPECT_EQ(m_vertices[0].color & 0xFFFFFFu, 0xFF7F00u);
    // The first triangle: top left, top right, bottom right, 40 units from the light each way.
    EXPECT_FLOAT_EQ(m_vertices[0].x, -30.0f);
    EXPECT_FLOAT_EQ(m_vertices[0].y, 45.0f);
    EXPECT_FLOAT_EQ(m_vertices[1].x, 50.0f);
    EXPECT_FLOAT_EQ(m_vertices[2].y, -35.0f);
    EXPECT_FLOAT_EQ(m_vertices[2].z, 100.0f);

    // Blocked: it fades out over the same time, then is gone.
    app_fake::Get().fTraceHit = 50.0f;
    alphas.clear();
    for (int i = 0; i < 7; ++i) {
        Update::UpdateLight();
        alphas.push_back(g_nLightGlowTriangles ? Alpha(m_vertices[0]) : 0u);
    }
    EXPECT_EQ(alphas.front(), 255u);
    EXPECT_GT(alphas[1], alphas[3]);
    EXPECT_EQ(g_nLightGlowTriangles, 0);
}

TEST_F(LightPassesTest, ASpotFacingTheCameraGlowsFullyAndShowsNoBeam) {
    Light* pSpot = AddLight(Light::kSpot, 0.0f, 0.0f, 200.0f);
    pSpot->transform.SetRotation(0.0f, 180.0f, 0.0f);  // its third axis points back at the camera
    pSpot->fadeTimer = 0.0f;
    pSpot->visible = 1;
    Update::UpdateLight();
    ASSERT_EQ(g_nLightGlowTriangles, 2);
    ASSERT_EQ(g_nLightBeamTriangles, 2);
    EXPECT_EQ(m_vertices[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(Alpha(m_vertices[6]), 0u);  // the beam seen end-on

    // Turned sideways, the glow dims and the beam shows.
    pSpot->transform.SetRotation(0.0f, 90.0f, 0.0f);
    Update::UpdateLight();
    EXPECT_LT(m_vertices[0].color & 0xFF, 10u);
    EXPECT_GT(Alpha(m_vertices[6]), 245u);
}

TEST_F(LightPassesTest, SixHundredLightsNeverWritePastTheBuffer) {
    for (int i = 0; i < 600; ++i) {
        Light* p = AddLight(i % 2 ? Light::kSpot : Light::kOmni, static_cast<float>(i % 20), 0.0f, 300.0f);
        p->visible = 1;
    }
    Update::UpdateLight();
    EXPECT_EQ(g_nLightGlowTriangles + g_nLightBeamTriangles, kLightGlowVertexCount / 3);
    EXPECT_EQ(g_nLightGlowTriangles, 1000);  // the glows fill the buffer before any beam
    for (std::size_t i = kLightGlowVertexCount; i < m_vertices.size(); ++i)
        EXPECT_EQ(m_vertices[i].color, 0xDEADBEEFu) << i;
}

TEST_F(LightPassesTest, FlashControlPointTakesOnlyIndicesOfTheLoadedLevel) {
    g_ControlPointStates.assign(3, ControlPointState{});
    for (int nIndex : {-1, 3, 99}) FlashControlPoint(nIndex);
    for (const ControlPointState& s : g_ControlPointStates) EXPECT_EQ(s.highlightTimer, 0);
    FlashControlPoint(2);
    EXPECT_EQ(g_ControlPointStates[2].highlightTimer, 5);
    SetLevelLoaded(false);
    FlashControlPoint(0);
    EXPECT_EQ(g_ControlPointStates[0].highlightTimer, 0);
    g_ControlPointStates.clear();
}

TEST_F(LightPassesTest, BombSiteEmittersHearOutTo1000UnitsOnlyWhileActive) {
    SoundDesc desc;
    CSoundEmitter active(desc, nullptr, CVector3(), false), idle(desc, nullptr, CVector3(), false);
    BombSite a, b, none;
    a.flag = 1;
    a.pBeep = &active;
    b.flag = 0;
    b.pBeep = &idle;
    g_BombSites = {&a, &b, &none};
    UpdateItemSoundRanges();
    EXPECT_EQ(active.m_fRadius, 1000.0f);
    EXPECT_EQ(idle.m_fRadius, 0.0f);
    g_BombSites.clear();
}

TEST_F(LightPassesTest, SoundRainAndFlagsRunOnlyWithTheirOwners) {
    Update::UpdateSound();
    Update::UpdateRain();
    Update::UpdateFlag();
    Update::UpdateBGM();
    EXPECT_EQ(app_fake::Calls(), (Calls{"UpdateSoundListener", "AnimateFlags"}));
    app_fake::ClearCalls();
    app_fake::Get().bSoundManager = false;
    SetLevelLoaded(false);
    Update::UpdateSound();
    Update::UpdateRain();
    Update::UpdateFlag();
    Update::UpdateBGM();
    EXPECT_TRUE(app_fake::Calls().empty());
}

// The rain steps with the frame time and the camera's eye while its switch is on, and stays as it
// is while it is off.
TEST_F(LightPassesTest, RainStepsOnlyWhileSwitchedOn) {
    ASSERT_EQ(InitRain(nullptr, nullptr), 1);
    g_fFrameTime = 0.1f;
    m_camera.m_vEye = CVector3(1000.0f, 20.0f, -500.0f);
    m_camera.m_vDirection = CVector3(0.0f, 0.0f, 1.0f);
    const auto liveSheets = [] {
        int n = 0;
        for (int i = 0; i < g_pRain->GetCount(); ++i) n += g_pRain->Drop(i).fLife > 0.0f ? 1 : 0;
        return n;
    };
    Update::UpdateRain();
    EXPECT_EQ(liveSheets(), 0);
    EXPECT_EQ(g_pRain->m_fSpawnTimer, 0.0f);
    EXPECT_EQ(g_pScreenRain->m_fSpawnTimer, 0.0f);
    g_bRainEnabled = 1;
    Update::UpdateRain();
    // 0.1 s spawns 0.1 / (0.45 / 800) = 177 sheets around the eye; the screen rain's timer runs.
    EXPECT_EQ(liveSheets(), 177);
    EXPECT_NEAR(g_pRain->Drop(0).vPosition.x, 1000.0f, 400.0f);
    EXPECT_NEAR(g_pRain->Drop(0).vPosition.z, -500.0f, 400.0f);
    EXPECT_FLOAT_EQ(g_pScreenRain->m_fSpawnTimer, 0.1f) << "below the first delay of at least 0.124 s";
    g_bRainEnabled = 0;
    const float fTimer = g_pRain->m_fSpawnTimer;
    Update::UpdateRain();
    EXPECT_EQ(g_pRain->m_fSpawnTimer, fTimer) << "frozen while switched off";
    (void)ReleaseRain();
}

}  // namespace
