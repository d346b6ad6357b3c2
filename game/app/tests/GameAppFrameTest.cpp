// The frame function on a device of the recording backend, with recording stand-ins for every
// pass and owner: the order of the drawing half and of the update passes in each game state, the
// failures of the scene, the fog and clear colour, stamina, the system message band and the
// status lines; the device hooks around a lost device; and the cleared frame read back from the
// GL backend.
#include "game/app/GameApp.h"

#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/tests/fakes/AppOwnersFake.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "models/renderstate/SharedRenderStates.h"
#include "physics/services/GlueFrame.h"
#include "soldier/chars/SoldierList.h"

namespace {

using Calls = std::vector<std::string>;

// The calls of the list that name a pass, a render target or a loading step, in order.
Calls Passes(const Calls& all) {
    // Calls are kept by whole-name membership here, so entries of the drawing half such as
    // RenderBackground or RenderUI drop out, while the water and rain target calls stay. A new
    // pass has to be added to this table, otherwise the order tests cannot see it.
    static const char* const kNames[] = {"Framemove",
                                         "UpdateCharControl",
                                         "UpdateClient",
                                         "RenderWaterReflectionTarget",
                                         "RenderRainReflectionTarget",
                                         "UpdateOcclusion",
                                         "SceneTreeFrustumTest",
                                         "RenderWaterRefractionTarget",
                                         "UpdateTerrain",
                                         "UpdateChar",
                                         "UpdateCable",
                                         "UpdateDecorations",
                                         "UpdatePhysic",
                                         "UpdateGlbalObj",
                                         "UpdateEffect",
                                         "UpdateCrossHair",
                                         "UpdateUnitSync",
                                         "UpdateLight",
                                         "UpdateSound",
                                         "UpdateRain",
                                         "UpdateFlag",
                                         "UpdateItemSoundRanges",
                                         "MarkOwnUserRecord",
                                         "UpdateBGM"};
    Calls out;
    for (const std::string& call : all) {
        // Some entries carry arguments after a space, so "UpdateTerrain 3000.0" is compared as
        // "UpdateTerrain". With no space, find returns npos and substr keeps the whole entry.
        const std::string name = call.substr(0, call.find(' '));
        if (std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames)) out.push_back(name);
    }
    return out;
}

// Direct3D 8 takes float render states as the raw bits of the float in a DWORD. Copying the bytes
// gives the number back, so 0x3F800000 becomes 1.0, where a cast would convert the integer value
// instead.
float FloatOf(DWORD dw) {
    float f = 0.0f;
    std::memcpy(&f, &dw, sizeof f);
    return f;
}

// Owns one window and its class for the length of a test. The window is destroyed before the class
// is unregistered, because Windows refuses to unregister a class that still has a window.
class CTestWindow {
public:
    CTestWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KorvaneAppTest";
        // Registration fails when the class name is already taken in the process. The flag records
        // who registered it, so the destructor leaves a class alone that this object did not add.
        m_bRegistered = RegisterClassA(&wc) != 0;
        // A popup style has no border or caption, so the client area is the full 320 by 240. The
        // message band test derives its expected coordinates from that width of 320.
        m_hWnd = CreateWindowExA(0, "KorvaneAppTest", "test", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    ~CTestWindow() {
        if (m_hWnd) DestroyWindow(m_hWnd);
        if (m_bRegistered) UnregisterClassA("KorvaneAppTest", nullptr);
    }
    HWND Get() const { return m_hWnd; }

private:
    bool m_bRegistered = false;
    HWND m_hWnd = nullptr;
};

// Gives each test a created application on the recording backend with both logs empty. The globals
// set here belong to the whole process and outlive a test, so SetUp puts them to known values and
// TearDown clears the ones that would leak into the next test. A test that changes a global not
// reset here has to put it back itself.
class GameAppFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_fake::Reset();
        g_bLevelLoaded.store(0);
        g_bLevelLoading.store(0);
        g_fFrameTime = 0.0f;
        g_fStamina = 100.0f;
        g_bShowStatus = 1;
        g_Option = GameOption{};
        // The backend has to be chosen before Create, which makes the device that the tests later
        // inspect.
        platform::d3d::SetBackendForTests("record");
        ASSERT_NE(m_window.Get(), nullptr);
        // The application works on the fixture's own vector, so a test can queue lines before a
        // frame and afterwards see which ones the frame removed.
        m_app.m_pSystemMessages = &m_messages;
        ASSERT_EQ(m_app.Create(nullptr, m_window.Get()), 0);
        // Whatever creation recorded is dropped from both logs, so a test's expected list holds
        // just what its own frames did.
        app_fake::ClearCalls();
        ClearDeviceLog();
    }
    void TearDown() override {
        (void)m_app.ReleaseDevice();
        // The override is lifted after the device has been released, so the device is not left
        // behind under a different backend setting.
        platform::d3d::SetBackendForTests(nullptr);
        g_bLevelLoaded.store(0);
        g_bLevelLoading.store(0);
        // The pointer is cleared before Reset, because Reset destroys the soldiers made by NewChar
        // and this global may point to one of them.
        g_pLocalChar = nullptr;
        app_fake::Reset();
    }
    void ClearDeviceLog() {
        if (platform::d3d::CCallLog* pLog = platform::d3d::GetMutableCallLog(m_app.m_pd3dDevice.get()))
            pLog->Clear();
    }
    // The last value the frame gave render state nState; false when it set none.
    bool LastRenderState(D3DRENDERSTATETYPE nState, DWORD* pdwValue) {
        // The loop runs to the end of the log instead of stopping at the first match, so a later
        // write replaces an earlier one, as it does on a device. When nothing matches, the output
        // value is left untouched, which is why callers assert the result before they read it.
        const platform::d3d::CCallLog* pLog = platform::d3d::GetCallLog(m_app.m_pd3dDevice.get());
        bool bFound = false;
        for (const platform::d3d::CCallRecord& call : pLog->Calls())
            if (std::strcmp(call.szMethod, "SetRenderState") == 0 && call.a == static_cast<DWORD>(nState)) {
                *pdwValue = call.b;
                bFound = true;
            }
        return bFound;
    }

    // Declared ahead of the application, so it is built first and destroyed after it. The device
    // is created on this window's handle.
    CTestWindow m_window;
    CGameApp m_app;
    std::vector<std::string> m_messages;
};

// The device objects store the device's capabilities for the passes and models, with vertex
// blending taken away.
TEST_F(GameAppFrameTest, TheDeviceObjectsStoreTheSharedCapabilitiesWithoutVertexBlending) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_app.m_pd3dDevice->GetDeviceCaps(&caps), D3D_OK);
    // Guards the comparisons below: if the device reported zero here, a store that had never been
    // filled would match it as well.
    ASSERT_NE(caps.MaxSimultaneousTextures, 0u);
    EXPECT_EQ(GetVertexShaderVersion(), caps.VertexShaderVersion);
    EXPECT_EQ(GetPixelShaderVersion(), caps.PixelShaderVersion);
    EXPECT_EQ(GetMaxSimultaneousTextures(), caps.MaxSimultaneousTextures);
    EXPECT_EQ(GetMaxActiveLights(), caps.MaxActiveLights);
    EXPECT_EQ(GetMaxVertexBlendMatrices(), 0u);
}

// Starts from the fixture's defaults, with no level loaded. The three passes expected first are
// therefore the ones that run in a frame whatever the level state, except while a level is
// loading.
TEST_F(GameAppFrameTest, WithoutALevelOnlyTheClientOcclusionTargetsAndMusicRun) {
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    EXPECT_EQ(Passes(app_fake::Calls()), (Calls{"UpdateClient", "UpdateOcclusion", "UpdateBGM"}));

    // The enabled targets take their places around the occlusion pass.
    app_fake::ClearCalls();
    // All the switches are turned on together to fix the order: both reflection targets come
    // before the occlusion pass and the refraction target after it.
    g_bWaterEnable = true;
    app_fake::Get().bWaterReflectionTarget = true;
    app_fake::Get().bWaterRefractionTarget = true;
    g_Option.m_nWaterEffect = 1;
    app_fake::Get().bRainReflectionOn = true;
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    EXPECT_EQ(Passes(app_fake::Calls()),
              (Calls{"UpdateClient", "RenderWaterReflectionTarget", "RenderRainReflectionTarget",
                     "UpdateOcclusion", "RenderWaterRefractionTarget", "UpdateBGM"}));
}

// Starts from a row with everything on and then turns off one condition per row. The map's water
// and the option remove both targets, while a missing target removes only its own pass.
TEST_F(GameAppFrameTest, EachWaterTargetNeedsTheMapsWaterItsTargetAndTheShaderWaterOption) {
    const struct {
        const char* szCase;
        bool bMapWater, bReflection, bRefraction, bOption;
        Calls expected;
    } cases[] = {
        {"all on",
         true,
         true,
         true,
         true,
         {"UpdateClient", "RenderWaterReflectionTarget", "UpdateOcclusion", "RenderWaterRefractionTarget",
          "UpdateBGM"}},
        {"no water on the map", false, true, true, true, {"UpdateClient", "UpdateOcclusion", "UpdateBGM"}},
        {"shader water off", true, true, true, false, {"UpdateClient", "UpdateOcclusion", "UpdateBGM"}},
        {"no reflection target",
         true,
         false,
         true,
         true,
         {"UpdateClient", "UpdateOcclusion", "RenderWaterRefractionTarget", "UpdateBGM"}},
        {"no refraction target",
         true,
         true,
         false,
         true,
         {"UpdateClient", "RenderWaterReflectionTarget", "UpdateOcclusion", "UpdateBGM"}},
    };
    for (const auto& c : cases) {
        // The log accumulates over frames, so without this each row would also see the passes of
        // the rows before it.
        app_fake::ClearCalls();
        g_bWaterEnable = c.bMapWater ? 1 : 0;
        app_fake::Get().bWaterReflectionTarget = c.bReflection;
        app_fake::Get().bWaterRefractionTarget = c.bRefraction;
        g_Option.m_nWaterEffect = c.bOption ? 1 : 0;
        ASSERT_EQ(m_app.OnRenderFrame(), 0) << c.szCase;
        EXPECT_EQ(Passes(app_fake::Calls()), c.expected) << c.szCase;
    }
}

// The update order is compared as a whole list, so a pass that is added, dropped or moved fails
// the test. The scene tree and the session are reported as present for this list.
TEST_F(GameAppFrameTest, WithALevelEveryPassRunsInItsFixedOrder) {
    g_bLevelLoaded.store(1);
    app_fake::Get().bSceneTree = true;
    app_fake::Get().bSession = true;
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    EXPECT_EQ(Passes(app_fake::Calls()), (Calls{"Framemove",
                                                "UpdateCharControl",
                                                "UpdateClient",
                                                "UpdateOcclusion",
                                                "SceneTreeFrustumTest",
                                                "UpdateTerrain",
                                                "UpdateChar",
                                                "UpdateCable",
                                                "UpdateDecorations",
                                                "UpdatePhysic",
                                                "UpdateGlbalObj",
                                                "UpdateEffect",
                                                "UpdateCrossHair",
                                                "UpdateUnitSync",
                                                "UpdateLight",
                                                "UpdateSound",
                                                "UpdateRain",
                                                "UpdateFlag",
                                                "UpdateItemSoundRanges",
                                                "MarkOwnUserRecord",
                                                "UpdateBGM"}));
    // The drawing half came first; the scene is drawn by the scene pass alone while the
    // post-processing master switch is off, and by the chain alone (which draws the scene into its
    // own target) while it is on.
    const struct {
        std::int16_t bPostProcess;
        const char* szScene;
    } cases[] = {{0, "RenderScene"}, {1, "RenderChain"}};
    for (const auto& c : cases) {
        app_fake::ClearCalls();
        g_bPostProcessAvailable = c.bPostProcess;
        ASSERT_EQ(m_app.OnRenderFrame(), 0);
        const Calls all = app_fake::Calls();
        // Everything recorded before the first Framemove counts as drawing. If Framemove never
        // ran, find returns the end and the comparison gets the whole log, which then fails on the
        // update passes in it.
        const Calls drawing(all.begin(), std::find(all.begin(), all.end(), "Framemove"));
        EXPECT_EQ(drawing, (Calls{"RenderBackground", c.szScene, "RenderCrossHair", "RenderControlPoints",
                                  "RenderEngageGauges", "RenderUI", "BeginText", "EndText"}))
            << "master switch " << c.bPostProcess;
    }
    // The fixture does not reset this switch, so it is put back here for the tests that follow.
    g_bPostProcessAvailable = 0;
}

TEST_F(GameAppFrameTest, WhileLoadingOnlyTheBackgroundAndTheUiAreDrawn) {
    g_bLevelLoading.store(1);
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    // The log is compared without the Passes filter, so this also proves that none of the client,
    // occlusion and music passes, which run without a level, run while one is loading.
    EXPECT_EQ(app_fake::Calls(), (Calls{"RenderBackground", "RenderUI"}));
}

TEST_F(GameAppFrameTest, AFailedSceneBeginShowsItsBoxAndAFailedEndRunsNoUpdate) {
    // Catches the message box, so the test can read its caption and text instead of waiting for
    // someone to close a real one.
    platform::testing::MessageBoxRecorder boxes;
    // The scene is already begun: the frame's own begin fails.
    ASSERT_EQ(m_app.BeginScene(), 0);
    const HRESULT hr = m_app.OnRenderFrame();
    EXPECT_LT(hr, 0);
    ASSERT_EQ(boxes.Entries().size(), 1u);
    EXPECT_EQ(boxes.Entries()[0].caption, "BeginScene Failed!");
    EXPECT_EQ(boxes.Entries()[0].text, "BeginScene Failed!");
    EXPECT_TRUE(app_fake::Calls().empty());
    // Closes the scene that the test opened itself. The frame below has to begin its own scene,
    // which would fail again if this one were still open.
    ASSERT_EQ(m_app.EndScene(), 0);

    // The scene ends early inside the frame: its own end fails, and nothing is updated.
    g_bLevelLoaded.store(1);
    // The callback runs from inside RenderUI, so the scene is closed while the frame is still
    // drawing and the frame's own EndScene is the call that fails. The level is marked as loaded
    // so that a full set of update passes would appear if the frame went on.
    app_fake::Get().onRenderUI = [this] { (void)m_app.EndScene(); };
    EXPECT_LT(m_app.OnRenderFrame(), 0);
    EXPECT_TRUE(Passes(app_fake::Calls()).empty());
}

// Follows the fog distances and colours from the options and the water state to the render states
// on the device. The order of the parts matters: the last detail value and the water's clear
// colour carry over into the later checks.
TEST_F(GameAppFrameTest, FogEndFollowsWorldDetailAndUnderWaterTheDeepColourStays) {
    g_fFogNear = 100.0f;
    g_fFogFar = 2000.0f;
    app_fake::Get().fogColor = CVector3(1.0f, 0.5f, 0.0f);
    const struct {
        int16_t nDetail;
        // World detail scales the far distance by 0.5, 0.75 or 1, so 2000 becomes 1000, 1500 or
        // 2000. The near distance stays at 100 in each row.
        float fEnd;
    } cases[] = {{0, 1000.0f}, {1, 1500.0f}, {2, 2000.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nDetail);
        g_Option.m_nWorldDetail = c.nDetail;
        // Without this, a fog state set by the row before could answer for a frame that set none.
        ClearDeviceLog();
        ASSERT_EQ(m_app.OnRenderFrame(), 0);
        DWORD dw = 0;
        ASSERT_TRUE(LastRenderState(D3DRS_FOGEND, &dw));
        EXPECT_FLOAT_EQ(FloatOf(dw), c.fEnd);
        ASSERT_TRUE(LastRenderState(D3DRS_FOGSTART, &dw));
        EXPECT_FLOAT_EQ(FloatOf(dw), 100.0f);
        ASSERT_TRUE(LastRenderState(D3DRS_FOGCOLOR, &dw));
        // The colour is packed as opaque ARGB with fractions cut off: 0.5 * 255 is 127.5 and
        // becomes 0x7F, not 0x80.
        EXPECT_EQ(dw, 0xFFFF7F00u);
    }
    // Above water the fog colour is not copied to the clear colour, which still has its initial
    // value after three frames.
    EXPECT_EQ(m_app.m_dwClearColor, CGameApp::kConstructionColor);

    g_bUnderWater = 1;
    // The components are given as byte fractions so the packed result is easy to read: 20 is 0x14
    // and 36 is 0x24, giving 0xFF001424.
    app_fake::Get().waterDeepColor = CVector3(0.0f, 20.0f / 255.0f, 36.0f / 255.0f);
    ClearDeviceLog();
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    EXPECT_EQ(m_app.m_dwClearColor, 0xFF001424u);
    DWORD dw = 0;
    ASSERT_TRUE(LastRenderState(D3DRS_FOGSTART, &dw));
    EXPECT_FLOAT_EQ(FloatOf(dw), 0.0f);
    ASSERT_TRUE(LastRenderState(D3DRS_FOGEND, &dw));
    // The detail is still 2 from the last row, so the level's own fog would end at 2000. Under
    // water the level's near and far distances are both replaced.
    EXPECT_FLOAT_EQ(FloatOf(dw), 750.0f);
    ASSERT_TRUE(LastRenderState(D3DRS_FOGCOLOR, &dw));
    EXPECT_EQ(dw, 0xFF001424u);

    // Out of the water the level's fog comes back, but the clear colour stays the water's.
    g_bUnderWater = 0;
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    EXPECT_EQ(m_app.m_dwClearColor, 0xFF001424u);

    // The terrain's visible distance takes the same factor, times the terrain detail factor.
    g_bLevelLoaded.store(1);
    g_Option.m_nWorldDetail = 0;
    g_fTerrainDetailFactor = 3.0f;
    app_fake::ClearCalls();
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    // The level's far distance of 2000 is halved by detail 0 and then multiplied by the factor of
    // 3, which gives 3000.0.
    EXPECT_EQ(app_fake::CallsStartingWith("UpdateTerrain"), (Calls{"UpdateTerrain 3000.0"}));
    // Neither SetUp nor Reset touches this factor, so it goes back to 1 for the next test.
    g_fTerrainDetailFactor = 1.0f;
}

TEST_F(GameAppFrameTest, TheUnitsDetailFollowsTheZoomAndTheirNameTagsThePageDownToggle) {
    g_bLevelLoaded.store(1);
    g_fTerrainDetailFactor = 3.0f;  // zoomed to a third of the normal field of view
    g_bShowStatus = 0;
    // Each frame writes the scale and the HUD flag anew from the current globals. The second frame
    // below shows that they also return to their normal values.
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    EXPECT_EQ(g_fLodScale, 3.0f);
    EXPECT_EQ(g_bShowHud, 0);
    EXPECT_EQ(g_bMainScenePass, 1);
    g_fTerrainDetailFactor = 1.0f;
    g_bShowStatus = 1;
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    EXPECT_EQ(g_fLodScale, 1.0f);
    EXPECT_EQ(g_bShowHud, 1);
}

TEST_F(GameAppFrameTest, StaminaRefillsInTenSecondsAndSprintingEmptiesItInSixAndTwoThirds) {
    g_fStamina = 0.0f;
    // 100 steps of 0.1 seconds make ten seconds, at 10 points a second. A null flag means that
    // nobody is sprinting, so the gauge refills.
    for (int i = 0; i < 100; ++i) CGameApp::StepStamina(0.1f, nullptr);
    EXPECT_NEAR(g_fStamina, 100.0f, 1e-3f);
    // Half a second more would add 5 points. The exact comparison shows that the gauge is held at
    // 100.
    CGameApp::StepStamina(0.5f, nullptr);
    EXPECT_EQ(g_fStamina, 100.0f);

    std::int16_t bSprint = 1;
    int nSteps = 0;
    // StepStamina clears the flag through the pointer once the gauge is empty, and that ends the
    // loop. The step limit keeps the test from running forever if the flag is never cleared.
    while (bSprint && nSteps < 1000) {
        CGameApp::StepStamina(0.01f, &bSprint);
        ++nSteps;
    }
    // Sprinting costs 15 points a second, so 100 points last 100 / 15 = 6.67 seconds, or about 667
    // steps. The tolerance allows for one step of 0.01 seconds either way.
    EXPECT_NEAR(nSteps * 0.01f, 6.67f, 0.011f);
    EXPECT_EQ(g_fStamina, 0.0f);
    EXPECT_FALSE(bSprint);

    // In the frame: the local soldier's sprint flag spends the gauge.
    g_bLevelLoaded.store(1);
    CChar* pChar = app_fake::NewChar(0);
    pChar->m_bSprint = 1;
    // The frame takes the sprint flag from this global. The soldier itself belongs to the fakes
    // and lives until the next Reset.
    g_pLocalChar = pChar;
    g_fStamina = 50.0f;
    g_fFrameTime = 1.0f;
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    // One second of sprinting takes 15 from the 50 points set above.
    EXPECT_FLOAT_EQ(g_fStamina, 35.0f);
}

// With half a second per frame, frame i draws the line at an age of i * 0.5 seconds. Up to 4
// seconds the alpha is 1, and after that it is 5 minus the age, so 4.5 seconds gives 0.50. The
// line is still drawn once at 5.0 seconds with alpha 0, and the next line starts in the frame
// after that.
TEST_F(GameAppFrameTest, TheMessageBandShowsALineFourSecondsFadesItInTheFifthThenTheNext) {
    m_messages = {"first", "second"};
    g_fFrameTime = 0.5f;
    std::vector<std::string> shown;
    for (int i = 0; i < 12; ++i) {
        app_fake::ClearCalls();
        ASSERT_EQ(m_app.OnRenderFrame(), 0);
        const Calls band = app_fake::CallsStartingWith("DrawSystemMessage");
        ASSERT_EQ(band.size(), 1u) << i;
        shown.push_back(band[0]);
    }
    // w = 320 / 1024: the band spans 4.7 to 21.9.
    EXPECT_EQ(shown[0], "DrawSystemMessage 4.7 21.9 1.00 first");
    EXPECT_EQ(shown[8], "DrawSystemMessage 4.7 21.9 1.00 first");   // at 4.0 s
    EXPECT_EQ(shown[9], "DrawSystemMessage 4.7 21.9 0.50 first");   // at 4.5 s
    EXPECT_EQ(shown[10], "DrawSystemMessage 4.7 21.9 0.00 first");  // at 5.0 s
    EXPECT_EQ(shown[11], "DrawSystemMessage 4.7 21.9 1.00 second");
    // A line leaves the queue when its time is over, not when it is first drawn, so the second one
    // is still in the vector while it is on screen.
    EXPECT_EQ(m_messages, (std::vector<std::string>{"second"}));
}

// While the round result window is up no band crosses it: a line that comes meanwhile (the room
// master's change as the game ends) waits with its time standing, and shows whole afterwards.
TEST_F(GameAppFrameTest, TheMessageBandWaitsWhileTheResultWindowIsUp) {
    m_messages = {"Demo1 is now the room master."};
    g_fFrameTime = 0.5f;
    app_fake::Get().bResultWindowShown = true;
    // Twelve frames of half a second make 6 seconds, more than the 5 seconds a line lasts. If its
    // time ran on behind the window, the line would be gone by the end of the loop.
    for (int i = 0; i < 12; ++i) {
        app_fake::ClearCalls();
        ASSERT_EQ(m_app.OnRenderFrame(), 0);
        EXPECT_TRUE(app_fake::CallsStartingWith("DrawSystemMessage").empty()) << i;
    }
    EXPECT_EQ(m_messages.size(), 1u) << "the line was spent while nobody could read it";
    app_fake::Get().bResultWindowShown = false;
    app_fake::ClearCalls();
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    const Calls band = app_fake::CallsStartingWith("DrawSystemMessage");
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0], "DrawSystemMessage 4.7 21.9 1.00 Demo1 is now the room master.");
}

// The build line lies over the level bar, which the result window covers: it is left out while the
// window is up, and back once it has gone.
TEST_F(GameAppFrameTest, TheBuildLineIsLeftOutWhileTheResultWindowCoversTheLevelBar) {
    app_fake::Get().bLevelPanelShown = true;
    app_fake::Get().bResultWindowShown = true;
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    // Other text may still be drawn while the window is up, so the loop looks for the build line
    // in each entry instead of expecting an empty list.
    for (const std::string& line : app_fake::CallsStartingWith("DrawTextAt"))
        EXPECT_EQ(line.find("Last Build("), std::string::npos) << line;
    app_fake::Get().bResultWindowShown = false;
    app_fake::ClearCalls();
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    const Calls lines = app_fake::CallsStartingWith("DrawTextAt 360 750 Last Build(");
    EXPECT_EQ(lines.size(), 1u);
}

// First draws both lines with the flag on, as the fixture sets it, so that the empty lists after
// it is turned off really come from the flag.
TEST_F(GameAppFrameTest, TheStatusFlagOffDrawsNeitherTheBuildLineNorTheDebugText) {
    app_fake::Get().bLevelPanelShown = true;
    app_fake::Get().bSession = true;
    app_fake::Get().nPing = 80;
    SetDebugText(&m_app, 2, "debug %d", 7);
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    const Calls lines = app_fake::CallsStartingWith("DrawTextAt");
    ASSERT_EQ(lines.size(), 2u);
    // A search limited to position 0 tests for a prefix. The text after "Build(" is not compared
    // at this point.
    EXPECT_EQ(lines[0].rfind("DrawTextAt 360 750 Last Build(", 0), 0u) << lines[0];
    // The status line shows half of the measured time: a ping of 80 appears as 40.
    EXPECT_NE(lines[0].find(") KVPoint :0 Ping :40"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "DrawTextAt 5 65 debug 7");

    g_bShowStatus = 0;
    app_fake::ClearCalls();
    ASSERT_EQ(m_app.OnRenderFrame(), 0);
    EXPECT_TRUE(app_fake::CallsStartingWith("DrawTextAt").empty());
    // No text batch is even opened when there is nothing to write, so a frame with the flag off
    // has no BeginText entry.
    EXPECT_TRUE(app_fake::CallsStartingWith("BeginText").empty());
}

TEST_F(GameAppFrameTest, DeviceHooksReleaseAndRestoreAroundALostDevice) {
    // The first RunFrame meets the lost device and the second one the device that can be used
    // again. The hooks of both frames are collected in one list, where the release half has to
    // come before the restore half. Both halves go through the owners in the same order.
    platform::d3d::SimulateDeviceLost(m_app.m_pd3dDevice.get());
    (void)m_app.RunFrame();
    platform::d3d::RestoreLostDevice(m_app.m_pd3dDevice.get());
    (void)m_app.RunFrame();
    // Keeps just the hook calls, because the two frames also record ordinary drawing and update
    // entries.
    const Calls hooks = [] {
        Calls out;
        for (const std::string& call : app_fake::Calls())
            if (call.find("Restore") != std::string::npos || call.find("Release") != std::string::npos ||
                call.find("Invalidate") != std::string::npos || call.rfind("EquipGrid::", 0) == 0)
                out.push_back(call);
        return out;
    }();
    // The equipment grid comes last in each hook (its preview's buffers go and come back there).
    EXPECT_EQ(hooks,
              (Calls{"ReleaseSoldierBuffers", "InvalidateLevelDeviceObjects", "InvalidateRenderPasses",
                     "PostProcess::InvalidateDeviceObjects", "EquipGrid::InvalidateInstanceDeviceObjects",
                     "RestoreSoldierBuffers", "RestoreLevelDeviceObjects", "RestoreRenderPasses",
                     "PostProcess::RestoreDeviceObjects", "EquipGrid::RestoreInstanceDeviceObjects"}));
    // Both managers live through the loss and the return of the device. They are freed only when
    // the device objects are destroyed, which the explicit call below checks.
    EXPECT_NE(m_app.m_pTextureManager, nullptr);
    EXPECT_NE(m_app.m_pClanMarkManager, nullptr);
    ASSERT_EQ(m_app.OnDestroyDeviceObjects(), 0);
    EXPECT_EQ(m_app.m_pTextureManager, nullptr);
    EXPECT_EQ(m_app.m_pClanMarkManager, nullptr);
}

// Does not use the fixture, since that selects the recording backend, which this test replaces
// with the GL one to read real pixels.
TEST(GameAppGlFrame, AFrameWithoutALevelClearsToTheConstructionColour) {
    app_fake::Reset();
    g_bLevelLoaded.store(0);
    g_bLevelLoading.store(0);
    platform::d3d::SetBackendForTests("gl");
    {
        // The inner scope ends before the backend override is lifted, so the surface, the
        // application and the window are gone by then, destroyed in that order.
        CTestWindow window;
        CGameApp app;
        ASSERT_EQ(app.Create(nullptr, window.Get()), 0);
        ASSERT_EQ(app.OnRenderFrame(), 0);
        CSurface target;
        ASSERT_EQ(app.GetRenderTarget(&target), 0);
        std::vector<uint32_t> argb;
        UINT w = 0, h = 0;
        ASSERT_TRUE(platform::d3d::ReadSurfacePixels(target.m_pSurface, argb, w, h));
        ASSERT_FALSE(argb.empty());
        EXPECT_EQ(argb[0], 0xFFA0A0A0u);
        // A second sample from the middle of the buffer shows that the clear reached beyond the
        // first pixel.
        EXPECT_EQ(argb[argb.size() / 2], 0xFFA0A0A0u);
        (void)app.ReleaseDevice();
    }
    platform::d3d::SetBackendForTests(nullptr);
    app_fake::Reset();
}

}  // namespace
