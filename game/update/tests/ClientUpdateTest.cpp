// The client update on recording owners: who controls the camera, the cursor, the zoom and its
// sensitivities, the view kick, the frustum, and the dead zone's countdown.
#include "game/update/tests/UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <kv/win32/Cursor.h>

#include <cmath>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/UpdatePasses.h"
#include "game/loading/EngineData.h"
#include "game/options/GameOption.h"
#include "game/update/ClientUpdate.h"
#include "game/update/SupplyState.h"
#include "game/world/tests/fakes/InGameWindowsFake.h"
#include "soldier/chars/CharSupply.h"
#include "soldier/chars/SoldierList.h"

extern float g_fIdleTime;

namespace {

using Calls = std::vector<std::string>;

// The system's display count back to 0 (shown), as at start.
void ResetSystemCursor() {
    int n = ShowCursor(TRUE);
    while (n > 0) n = ShowCursor(FALSE);
    while (n < 0) n = ShowCursor(TRUE);
    g_nCursorDisplayCount = 0;
}

class ClientUpdateTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        // A projection, so the frustum has planes to build.
        CMatrix4 proj;
        proj.m[0][0] = proj.m[1][1] = 1.0f;
        proj.m[2][2] = 1.0f;
        proj.m[2][3] = 1.0f;
        proj.m[3][2] = -1.0f;
        proj.m[3][3] = 0.0f;
        m_app.m_matProj = proj;
        g_Frustum = CFrustum{};
    }
    static bool FrustumBuilt() {
        return g_Frustum.planes[0].a != 0.0f || g_Frustum.planes[0].b != 0.0f ||
               g_Frustum.planes[0].c != 0.0f || g_Frustum.planes[0].d != 0.0f;
    }
};

TEST_F(ClientUpdateTest, NothingRunsBeforeTheEngineData) {
    g_bEngineDataLoaded.store(0);
    m_app.m_fElapsedTime = 0.5f;
    Update::UpdateClient();
    EXPECT_EQ(g_fIdleTime, 0.0f);
    EXPECT_FALSE(FrustumBuilt());
    EXPECT_TRUE(app_fake::Calls().empty());

    g_bEngineDataLoaded.store(1);
    Update::UpdateClient();
    EXPECT_EQ(g_fIdleTime, 0.5f);
    EXPECT_TRUE(FrustumBuilt());
}

TEST_F(ClientUpdateTest, TheCameraOwnerTable) {
    struct Case {
        const char* name;
        bool bOwn, bInView, bRiding;
        std::vector<int> windows;
        Calls expected;
        bool bPlaced = true;  // the camera's eye already away from its target
    } cases[] = {
        {"no soldier: free flight", false, false, false, {}, {}},
        {"a window that may stay open while playing", false, false, false, {5000, 40999}, {}},
        {"own soldier riding", true, true, true, {}, {"UpdateCameraForPhysicUnit"}},
        {"own soldier on foot", true, true, false, {}, {"UpdateLocalCharCamera", "SendCharState"}},
        {"a watched soldier", false, true, false, {}, {"UpdateWatchedCharCamera"}},
        {"a watched soldier riding", false, true, true, {}, {"UpdateCameraForPhysicUnit"}},
        {"a blocking window", true, true, false, {5000, 777}, {}},
        // Before the first view (its eye still on its target) the camera goes to the soldier's eyes
        // without input, so the window does not stand over a view of nothing.
        {"a blocking window before the first view",
         true,
         true,
         false,
         {5000, 777},
         {"PlaceCameraAtCharEyes"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_fake::Reset();
        g_pLocalChar = nullptr;
        g_Frustum = CFrustum{};
        app_fake::Get().shownWindows = c.windows;
        if (c.bInView) {
            CChar* pChar = app_fake::NewChar(3);
            pChar->m_nStance = c.bRiding ? 3 : 0;
            g_pLocalChar = pChar;
            if (c.bOwn) app_fake::SetOwnChar(pChar);
        }
        g_pCamera->m_vTarget = CVector3();
        g_pCamera->m_vEye = c.bPlaced ? CVector3(0.0f, 0.0f, -1.0f) : CVector3();
        ResetSystemCursor();
        Update::UpdateClient();
        Calls steps;
        for (const std::string& call : app_fake::Calls())
            if (call != "ShowCursor") steps.push_back(call);
        EXPECT_EQ(steps, c.expected);
        EXPECT_TRUE(FrustumBuilt());
        const bool bBlocking = !c.windows.empty() && c.windows.back() == 777;
        EXPECT_EQ(IsBlockingWindowOpen(), bBlocking ? 1 : -1);
        // The cursor is hidden for play (count 0 goes to -1); a blocking window leaves a shown
        // cursor alone and shows a hidden one.
        if (bBlocking) {
            EXPECT_EQ(g_nCursorDisplayCount, 0);
            (void)ShowCursor(FALSE);
            g_nCursorDisplayCount = -1;
            Update::UpdateClient();
            EXPECT_EQ(g_nCursorDisplayCount, 0);
        } else if (c.bOwn || !c.bInView) {
            EXPECT_EQ(g_nCursorDisplayCount, -1);
        }
    }
}

TEST_F(ClientUpdateTest, ZoomTakesTwoNinthsOfASecondInAndOneNinthOutAndTheSensitivitiesFollow) {
    CChar* pChar = app_fake::NewChar(0);
    g_pLocalChar = pChar;
    app_fake::SetOwnChar(pChar);
    g_Option.m_fMouseSensitive = 0.7f;
    g_fFrameTime = 1.0f / 90.0f;
    g_bZoomed = true;
    int nFrames = 0;
    while (g_fFieldOfView > 20.0f && nFrames < 100) {
        Update::UpdateClient();
        ++nFrames;
    }
    EXPECT_EQ(nFrames, 20);  // 2/9 s
    EXPECT_FLOAT_EQ(g_fFieldOfView, 20.0f);
    EXPECT_NEAR(g_fTerrainDetailFactor, 3.0f, 1e-5f);
    EXPECT_NEAR(m_camera.m_fYawSensitivity, 0.7f * (20.0f / 60.0f) * 0.16f, 1e-6f);
    EXPECT_NEAR(m_camera.m_fPitchSensitivity, (20.0f / 60.0f) * 0.7f * 0.25f, 1e-6f);
    // The camera keeps 60 degrees once the view is set up.
    EXPECT_NEAR(m_camera.m_fFov, 1.0472f, 1e-5f);

    g_bZoomed = false;
    nFrames = 0;
    while (g_fFieldOfView < 60.0f && nFrames < 100) {
        Update::UpdateClient();
        ++nFrames;
    }
    EXPECT_EQ(nFrames, 10);  // 1/9 s
    EXPECT_NEAR(m_camera.m_fYawSensitivity, 0.7f * 0.16f, 1e-6f);
}

TEST_F(ClientUpdateTest, TheViewKickDrainsAtThreeHundredSixtyDegreesASecond) {
    CChar* pChar = app_fake::NewChar(0);
    g_pLocalChar = pChar;
    app_fake::SetOwnChar(pChar);
    m_camera.m_fViewKick = 27.0f;
    g_fFrameTime = 0.05f;
    Update::UpdateClient();
    EXPECT_NEAR(m_camera.m_fViewKick, 9.0f, 1e-4f);
    EXPECT_NEAR(m_camera.m_fRecoilAngle, 18.0f, 1e-4f);
    Update::UpdateClient();
    EXPECT_EQ(m_camera.m_fViewKick, 0.0f);
    EXPECT_NEAR(m_camera.m_fRecoilAngle, 27.0f, 1e-4f);
}

class DeadZoneTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        ASSERT_TRUE(InitScript());
        (void)RunScriptString("m408 = 'Dead zone' m408_1 = 's'");
        SetLevelLoaded(true);
        m_pChar = app_fake::NewChar(0);
        app_fake::Get().bSession = true;
        g_fFrameTime = 0.1f;
    }
    void Step(int nFrames) {
        for (int i = 0; i < nFrames; ++i) Update::CheckDeadZone(m_pChar);
    }
    CChar* m_pChar = nullptr;
};

TEST_F(DeadZoneTest, TheCountdownRunsFromTenToOneAndCommand157GoesOutOnceInTheEleventhSecond) {
    for (bool bOutsideGrid : {false, true}) {
        SCOPED_TRACE(bOutsideGrid ? "outside the terrain grid" : "a dead-zone cell");
        app_fake::ClearCalls();
        window_fakes::Reset();
        g_DeadZone = DeadZoneState{};
        // Outside the grid the terrain answers the dead-zone bit as well.
        app_fake::Get().nTerrainProperty = bOutsideGrid ? 8 : 8 | 1;
        Step(105);  // 10.5 s
        const Calls lines = WindowCalls("HudWnd::AddMessageLine");
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines.front(), "HudWnd::AddMessageLine Dead zone (10s) 255 64 64");
        EXPECT_EQ(lines.back(), "HudWnd::AddMessageLine Dead zone (1s) 255 64 64");
        // The warning picture comes up once, with the first line.
        EXPECT_EQ(WindowCalls("HudWnd::SetAnnouncement"), (Calls{"HudWnd::SetAnnouncement 0"}));
        EXPECT_EQ(app_fake::CallsStartingWith("PlaySound3D"), (Calls{"PlaySound3D 151"}));
        EXPECT_EQ(app_fake::CallsStartingWith("PlaySound2D"), (Calls{"PlaySound2D 128 loop"}));
        EXPECT_TRUE(app_fake::CallsStartingWith("SendGameCommand").empty());
        Step(10);
        EXPECT_EQ(app_fake::CallsStartingWith("SendGameCommand"), (Calls{"SendGameCommand 157 0 5"}));
        Step(50);
        EXPECT_EQ(app_fake::CallsStartingWith("SendGameCommand").size(), 1u);

        // Leaving stops the warning and resets the count; coming back starts again at 10.
        app_fake::Get().nTerrainProperty = 0;
        Step(1);
        EXPECT_EQ(app_fake::PlayingSounds(), 0);
        EXPECT_EQ(g_DeadZone.seconds, 0);
        app_fake::ClearCalls();
        window_fakes::Reset();
        app_fake::Get().nTerrainProperty = 8;
        Step(10);
        EXPECT_EQ(WindowCalls("HudWnd::AddMessageLine"),
                  (Calls{"HudWnd::AddMessageLine Dead zone (10s) 255 64 64"}));
        app_fake::Get().nTerrainProperty = 0;
        Step(1);
    }
}

TEST_F(DeadZoneTest, BelowTheTerrainCommand157GoesOutAtMostOnceASecond) {
    app_fake::Get().fTerrainHeight = 10.0f;
    m_pChar->m_vPos = CVector3(0.0f, 8.5f, 0.0f);
    g_fFrameTime = 1.0f / 60.0f;
    Step(150);  // 2.5 s below the ground
    EXPECT_EQ(app_fake::CallsStartingWith("SendGameCommand").size(), 3u);
    // One unit below is still standing on it.
    app_fake::ClearCalls();
    m_pChar->m_vPos = CVector3(0.0f, 9.0f, 0.0f);
    Step(120);
    EXPECT_TRUE(app_fake::CallsStartingWith("SendGameCommand").empty());
    // Without a session nothing is sent; a dead soldier is not checked.
    app_fake::Get().bSession = false;
    m_pChar->m_vPos = CVector3(0.0f, 0.0f, 0.0f);
    Step(120);
    EXPECT_TRUE(app_fake::CallsStartingWith("SendGameCommand").empty());
}

TEST_F(ClientUpdateTest, SupplyTimersRunOutAndStartTheirCountdowns) {
    using namespace SoldierSupply;
    CChar* pChar = app_fake::NewChar(0);
    g_SupplyState.flag = true;
    g_SupplyState.duration = 4.0f;
    g_bAmmoSupplying = g_bHealing = 1;
    pChar->m_nStance = 3;  // riding: the ammunition timer runs at three quarters
    g_fFrameTime = 1.0f;
    for (int i = 0; i < 5; ++i) UpdateSupplyTimers(pChar);
    // The first timer has no countdown; a countdown starts at its length and already falls in the
    // step that starts it.
    EXPECT_FALSE(g_SupplyState.flag);
    EXPECT_FALSE(g_bHealing);
    EXPECT_FLOAT_EQ(g_fHealCooldown, 1.0f);
    EXPECT_TRUE(g_bAmmoSupplying);
    EXPECT_FLOAT_EQ(g_fAmmoSupplyTime, 3.75f);
    for (int i = 0; i < 2; ++i) UpdateSupplyTimers(pChar);
    EXPECT_FALSE(g_bAmmoSupplying);
    EXPECT_FLOAT_EQ(g_fAmmoSupplyCooldown, 19.0f);
    EXPECT_FLOAT_EQ(g_fHealCooldown, 0.0f);
}

}  // namespace
