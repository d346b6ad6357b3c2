// Real pixels (gl backend on llvmpipe, offscreen SDL): the status panels of a soldier riding the
// demo gun and the round-2 banner over a grey frame, drawn from the generated atlases and fonts and
// left as test-output/screens/hud-panels.png for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/services/GUISkin.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "screens/ingame/GameReadyWnd.h"
#include "screens/ingame/HudIndicators.h"
#include "screens/ingame/HudPanelState.h"
#include "screens/ingame/HudWnd.h"
#include "ui/font/GUIText.h"
#include "ui/panels/PanelFolder.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kHudFrameSize = 1024;
constexpr std::uint32_t kHudGrey = 0xFF606060u;

class HudPanelsPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\HudMain.dds", "Texture\\UI\\Temp\\HudSecond.dds",
                     "Texture\\UI\\Temp\\ReadyPanels.dds", "Texture\\UI\\Temp\\Level.dds",
                     "Data\\Dodum13.fnt", "Data\\Dodum13_b.fnt", "Data\\HYHeadLineM13.fnt",
                     "Data\\MS PGothic13.fnt", "Texture\\UI\\Temp\\direction_alpha.dds"}));
        // The demo map's overview picture, where the UI textures are looked up.
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteDemoMinimap(m_tree, "Texture/UI/Temp/RadarMap.dds"));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        const std::string script =
            "tex12 = 'UI\\\\Temp\\\\HudMain.dds' tex18 = 'UI\\\\Temp\\\\HudSecond.dds' "
            "tex6 = 'UI\\\\Temp\\\\ReadyPanels.dds' " +
            screen_pixels::TextRowsScript();
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        m_fSavedFrameTime = g_fFrameTime;
        ASSERT_NO_FATAL_FAILURE(m_device.Open(m_renderer, "KvHudPanelsPixel", kHudFrameSize));
        panels_test::GameRenderer() = &m_renderer;
        // The application keeps the back buffer's size here; the windows scale their layout by it.
        m_renderer.m_d3dsdBackBuffer.Width = kHudFrameSize;
        m_renderer.m_d3dsdBackBuffer.Height = kHudFrameSize;
    }
    void TearDown() override {
        g_pClientSession = nullptr;
        (void)g_GameReadyWnd.SetState(CGUIWindow::kStateHidden);
        m_device.Close(false);
        panels_test::GameRenderer() = nullptr;
        g_fFrameTime = m_fSavedFrameTime;
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        toolkit_test::ManagerResetTest::TearDown();
    }
    CBaseTexture* Load(const char* szName) {
        const panels::CTextureFolderScope folder;
        CBaseTexture* pTexture = GUI::GetTexture(GUI::LoadTexture(&m_renderer, szName));
        EXPECT_NE(pTexture, nullptr) << szName;
        return pTexture;
    }
    static std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, float x, float y) {
        return px.at(static_cast<std::size_t>(y) * kHudFrameSize + static_cast<std::size_t>(x)) | 0xFF000000u;
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    CRenderer m_renderer;
    screen_pixels::CScreenDevice m_device;
    CClientSession m_session;
    float m_fSavedFrameTime = 0.0f;
};

TEST_F(HudPanelsPixelTest, ARidingSoldiersPanelsAndTheRoundBanner) {
    CHudAtlases atlases;
    atlases.pMain = Load("UI\\Temp\\HudMain.dds");
    atlases.pSecond = Load("UI\\Temp\\HudSecond.dds");
    atlases.pLevels = Load("UI/Temp/Level.dds");
    ASSERT_EQ(g_GameReadyWnd.Create(&m_renderer), 1);
    g_pClientSession = &m_session;
    m_session.room.ruleA = 1;  // five rounds
    m_session.room.optionA = 2;
    LobbyScreens::ShowReadyBanner(true);

    CHudSoldierView soldier;
    soldier.bSession = soldier.bHasWeapon = true;
    soldier.nLoaded = 27;
    soldier.nReserve = 4;
    soldier.nHealth = 700;
    soldier.fStamina = 50.0f;
    soldier.nBranch = 1;
    CHudVehicleView vehicle;
    vehicle.bSession = vehicle.bHasUnit = vehicle.bHasSeat = true;
    vehicle.fHealth = 0.75f;
    vehicle.bSeatOccupied[0] = vehicle.bSeatOccupied[2] = true;
    vehicle.nSeatExp[2] = 5000;
    std::strcpy(vehicle.szSeatName[0], "Driver");
    std::strcpy(vehicle.szSeatName[2], "Gunner");
    vehicle.seatWeapons[0] = {'F', 12, 40, 0.5f};
    vehicle.seatWeapons[1] = {'H', 150, 30000, 1.0f};
    CHudRoundView round;
    round.bSession = true;
    round.nScores[0] = 35;
    round.nScores[1] = 120;
    round.nWins[1] = 1;
    round.nRounds = 5;
    round.nRound = 2;

    const float sx = 1.0f, sy = static_cast<float>(kHudFrameSize) / 768.0f;
    g_fFrameTime = 1.0f;  // the banner's slides are over
    EXPECT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, kHudGrey, 1.0f, 0), D3D_OK);
    EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
    toolkit_test::SetInterfacePassStates(m_renderer);
    (void)GUI::BeginText(&m_renderer);
    CHudWnd::DrawRoundInfo(&m_renderer, 359.0f, 21.0f, sx, sy, atlases, round);
    CHudWnd::DrawVehiclePanel(&m_renderer, 33.0f, 479.0f, sx, sy, atlases, vehicle);
    CHudWnd::DrawSeatWeapons(&m_renderer, 33.0f, 403.0f, sx, sy, atlases, vehicle);
    CHudWnd::DrawWeaponPanel(&m_renderer, 33.0f, 648.0f, sx, sy, atlases, soldier);
    GUI::EndText(&m_renderer);
    (void)g_GameReadyWnd.Render(&m_renderer);
    EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
    (void)m_renderer.SetTexture(0, nullptr);
    std::vector<std::uint32_t> px;
    UINT w = 0, h = 0;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(m_renderer.m_pd3dDevice.get(), px, w, h));
    ASSERT_EQ(px.size(), std::size_t{kHudFrameSize} * kHudFrameSize);
    m_device.Save(px, "screens", "hud-panels.png");

    // The panels cover their places and leave the middle of the frame grey.
    EXPECT_NE(PixelAt(px, 33.0f + 100.0f, (648.0f + 50.0f) * sy), kHudGrey) << "the weapon panel";
    EXPECT_NE(PixelAt(px, 33.0f + 100.0f, (479.0f + 60.0f) * sy), kHudGrey) << "the vehicle panel";
    EXPECT_NE(PixelAt(px, 359.0f + 20.0f, (21.0f + 26.0f) * sy), kHudGrey) << "the round panel";
    EXPECT_NE(PixelAt(px, 337.0f + 20.0f, (338.0f + 30.0f) * sy), kHudGrey) << "the won picture";
    // The round number is a digit drawn over the frame: a fair part of its 47 x 75 place covered, not
    // all of it.
    int nDigit = 0, nPlace = 0;
    for (float y = 262.0f; y < 262.0f + 75.0f; y += 1.0f)
        for (float x = 630.0f; x < 630.0f + 47.0f; x += 1.0f, ++nPlace)
            nDigit += PixelAt(px, x, y * sy) != kHudGrey ? 1 : 0;
    EXPECT_GT(nDigit, nPlace / 10) << "the round number";
    EXPECT_LT(nDigit, nPlace * 3 / 4) << "the round number is a box, not a digit";
    EXPECT_EQ(PixelAt(px, 900.0f, 600.0f), kHudGrey);
    // The first health segment is drawn, the ninth is not (700 of 1000: six of nine).
    const float fGaugeY = (648.0f + 67.0f + 3.0f + 4.0f) * sy;
    EXPECT_NE(PixelAt(px, 33.0f + 77.0f + 36.0f + 7.0f, fGaugeY),
              PixelAt(px, 33.0f + 77.0f + 36.0f + 87.0f, fGaugeY));
}

// The radar over the demo map's overview picture at headings 0 and 90 degrees: the round mask
// leaves the corners of its square at the background, and the north letter turns a quarter to
// the left when the viewer looks east. Both frames go to test-output for a reader.
TEST_F(HudPanelsPixelTest, TheRadarTurnsTheMapAndMasksItRound) {
    ingame::CHudRadarTextures textures;
    textures.pMap = Load("UI\\Temp\\RadarMap.dds");
    textures.pMask = Load("UI\\Temp\\direction_alpha.dds");
    ASSERT_NE(textures.pMap, nullptr);
    ASSERT_NE(textures.pMask, nullptr);
    ingame::CHudRadarView view;
    view.bViewed = true;
    view.box = {0.0f, 0.0f, 1024.0f, 1024.0f};
    view.fViewedX = view.fViewedZ = 512.0f;
    view.bViewedRides = true;  // no own arrow over the picture
    auto frame = [&](float fHeading, const char* szFile) {
        view.fHeading = fHeading;
        EXPECT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, kHudGrey, 1.0f, 0), D3D_OK);
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        toolkit_test::SetInterfacePassStates(m_renderer);
        CHudWnd::DrawRadar(&m_renderer, 896.0f, 128.0f, 1.0f, 1.0f, 256.0f, 256.0f, view, textures, nullptr);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        (void)m_renderer.SetTexture(0, nullptr);
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(m_renderer.m_pd3dDevice.get(), px, w, h));
        const std::string path = platform::testing::TestOutputPath("screens", szFile);
        EXPECT_TRUE(platform::testing::WritePixelsPng(path, kHudFrameSize, kHudFrameSize, px)) << path;
        return px;
    };
    const std::vector<std::uint32_t> north = frame(0.0f, "hud-radar-0.png");
    const std::vector<std::uint32_t> east = frame(3.14159265f / 2.0f, "hud-radar-90.png");
    ASSERT_EQ(north.size(), std::size_t{kHudFrameSize} * kHudFrameSize);
    ASSERT_EQ(east.size(), north.size());
    auto brightness = [](std::uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    for (const auto& px : {north, east}) {
        EXPECT_EQ(PixelAt(px, 896.0f - 126.0f, 2.0f), kHudGrey) << "top-left corner of the radar square";
        EXPECT_EQ(PixelAt(px, 896.0f + 126.0f, 254.0f), kHudGrey) << "bottom-right corner";
        EXPECT_NE(PixelAt(px, 896.0f + 20.0f, 128.0f + 20.0f), kHudGrey) << "the map inside the round";
    }
    // The N's left stroke, 64 map pixels north of the viewer: up when looking north, to the left
    // when looking east.
    const float fUpX = 896.0f - 8.0f, fUpY = 128.0f - 64.0f;
    const float fLeftX = 896.0f - 64.0f, fLeftY = 128.0f + 8.0f;
    EXPECT_GT(brightness(PixelAt(north, fUpX, fUpY)), brightness(PixelAt(north, fLeftX, fLeftY)) + 120);
    EXPECT_GT(brightness(PixelAt(east, fLeftX, fLeftY)), brightness(PixelAt(east, fUpX, fUpY)) + 120);
}

}  // namespace

// The weapon bar's open slot over grey beside the last minute of a mission: the slot's frame holds
// its number and nothing else a player could read (no row of the clock's digits across its top),
// and the last-minute clock still shows its digits in their green on its dark background.
TEST_F(HudPanelsPixelTest, TheOpenWeaponSlotShowsNoDigitsAndTheLastMinuteClockDoes) {
    CHudAtlases atlases;
    atlases.pMain = Load("UI\\Temp\\HudMain.dds");
    atlases.pSecond = Load("UI\\Temp\\HudSecond.dds");
    CHudWeaponBar bar;
    bar.bVisible = true;
    bar.fTime = 3.0f;
    bar.nSelection = 0;
    bar.fOpen[0] = 1.0f;
    bar.bSlotUsed[0] = true;
    bar.nIconId[0] = -1;  // no weapon picture: the frame alone
    CHudMissionState mission;
    mission.nCounter = 45;
    mission.dwTick = timeGetTime() - 500;

    const float sx = 1.0f, sy = 1.0f;
    g_fFrameTime = 0.0f;
    EXPECT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, kHudGrey, 1.0f, 0), D3D_OK);
    EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
    toolkit_test::SetInterfacePassStates(m_renderer);
    (void)GUI::BeginText(&m_renderer);
    CHudWnd::DrawWeaponBar(&m_renderer, 879.0f, 324.0f, sx, sy, atlases, &bar);
    CHudWnd::DrawMissionPanel(&m_renderer, 406.0f, 467.0f, sx, sy, atlases, &mission);
    GUI::EndText(&m_renderer);
    EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
    (void)m_renderer.SetTexture(0, nullptr);
    std::vector<std::uint32_t> px;
    UINT w = 0, h = 0;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(m_renderer.m_pd3dDevice.get(), px, w, h));
    ASSERT_EQ(px.size(), std::size_t{kHudFrameSize} * kHudFrameSize);
    m_device.Save(px, "screens", "hud-weapon-bar.png");

    // The clock's digits' green (0x60E0A0, a bright green well above red and blue).
    const auto digitGreen = [](std::uint32_t c) {
        const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                  b = static_cast<int>(c & 0xFF);
        return g > 170 && g > r + 60 && g > b + 25;
    };
    const auto count = [&px](float x0, float y0, float x1, float y1, const auto& is) {
        int n = 0;
        for (float y = y0; y < y1; y += 1.0f)
            for (float x = x0; x < x1; x += 1.0f) n += is(PixelAt(px, x, y)) ? 1 : 0;
        return n;
    };
    // The open slot's frame: 268 x 121 from (879 - 134, 324); its number sits in its top left
    // corner (24 x 15 from 6, 6). Right of the number, across the frame's top, no digits.
    const float fLeft = 879.0f - 134.0f, fTop = 324.0f;
    EXPECT_NE(PixelAt(px, fLeft + 1.0f, fTop + 60.0f), kHudGrey) << "the slot's frame";
    EXPECT_EQ(count(fLeft + 40.0f, fTop, fLeft + 268.0f, fTop + 30.0f, digitGreen), 0)
        << "digits across the open slot's frame";
    // The last-minute clock: the seconds (44) and hundredths after the minutes' zeros, in green.
    EXPECT_GT(count(438.0f, 79.0f, 594.0f, 104.0f, digitGreen), 150) << "the last-minute clock's digits";
}
