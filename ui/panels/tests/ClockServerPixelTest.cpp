// The lobby's level bar and round clock as the local test servers feed them, in real pixels (gl
// backend on llvmpipe, offscreen SDL): the client logs in with its own session classes, enters a
// channel, and the server's answer to its ping sets the clock; the frame is drawn from the
// generated atlases and fonts and left as test-output/lobby/level-bar-clock.png for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/GlRenderer.h"
#include "net/handlers/LobbyHandlers.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/tests/ServerBesideClient.h"
#include "net/session/SessionEndpoints.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/toolkit/ImageList.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include "net/services/LobbyScreens.h"

// The ping handler's calls of the lobby screens. The clock's two are the client's own answers
// (ui/panels/PanelCalls.cpp, whose object library also holds answers the session's recorders give
// in this program); the slower state interval belongs to a loaded level, which this test never has.
void LobbyScreens::SetGameTimer(int nSeconds, int, int) {
    CGameTimerPanel::GetInstance()->SetRemaining(nSeconds);
}
void LobbyScreens::ClearGameTimer() {
    CGameTimerPanel::GetInstance()->ClearRemaining();
}
void LobbyScreens::SetSendStateInterval(float) {
    ADD_FAILURE() << "no level is loaded: the ping never slows the state sending";
}
// The login answer's last step: the room and user lists of the lobby (counted here).
static int g_nLobbyListsShown = 0;
void LobbyScreens::ShowLobbyLists() {
    ++g_nLobbyListsShown;
}

namespace {

constexpr UINT kClockFrameSize = 1024;
constexpr std::uint32_t kClockClear = 0xFF182028u;
constexpr const char* kClockWindowClass = "KvClockServerWindow";
// An hour, two minutes and three seconds of play when the ping is answered: the server's answer
// is the play time left of its allowance, which the clock shows.
constexpr int kPlaySeconds = 3723;

LRESULT ClockServerProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == kAuthSocketMessage && g_pAuthConnection != nullptr) {
        g_pAuthConnection->OnSocketEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// The client's handlers of the lobby login (the own slot's experience) and of the ping answer: the
// level bar and the clock are what this test follows.
constexpr CServerPacketBinding kPingHandlerRows[] = {{0x6200, &HandleLogin}, {0x6400, &HandlePing}};
const CPacketHandlerSet kPingHandlers{kPingHandlerRows, 2, nullptr, 0};

class ClockServerPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\Level.dds",
                     "Texture\\UI\\Temp\\RoundClock.dds", "Texture\\UI\\Temp\\LevelBar.dds",
                     "Texture\\UI\\Temp\\15.dds", "Data\\Dodum13.fnt", "Data\\Dodum13_b.fnt",
                     "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt"}));
        (void)g_DataManager.finalize();
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        const std::string script = "tex1 = 'UI\\\\Temp\\\\Interface.dds' tex2 = 'UI\\\\Temp\\\\LevelBar.dds' "
                                   "tex13 = 'UI\\\\Temp\\\\RoundClock.dds' " +
                                   screen_pixels::TextRowsScript();
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");

        session_fakes::Reset();
        g_LoginRecord = CLoginRecord{};
        g_nLoginMode = 0;
        g_pClientSession = nullptr;
        m_pSavedHandlers = g_NetProgramState.handlers;
        g_NetProgramState.handlers = &kPingHandlers;
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ClockServerProc;
        wc.lpszClassName = kClockWindowClass;
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, kClockWindowClass, "clock", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        int nError = 0;
        ASSERT_TRUE(m_server.Start("127.0.0.1", {}, &nError)) << nError;
        kvserver::Account account = kvserver::MakeAccount("demo1", m_strPassword, "Demo1", 1);
        account.nExp = 60000;
        ASSERT_TRUE(m_server.Core().AddAccount(account));
        // The lobby login joins the room host at the lobby server's address: the peer port is the
        // server's, and the clock's pauses let the server answer that blocking join.
        g_SessionEndpoints = CSessionEndpoints{};
        g_SessionEndpoints.peerPort = static_cast<short>(m_server.Ports().nPeer);
        m_pServing = std::make_unique<kvserver_test::CServingClock>(m_clock, m_server);

        // The panels draw on the gl device.
        ASSERT_NO_FATAL_FAILURE(m_device.Open(m_renderer, "KvClockServerPixel", kClockFrameSize));
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        panels_test::GameRenderer() = &m_renderer;
        g_fUIAlpha = 1.0f;
        CGameTimerPanel::DestroyInstance();
    }
    void TearDown() override {
        if (g_pClientSession != nullptr) {
            g_pClientSession->Reset();
            delete g_pClientSession;
            g_pClientSession = nullptr;
        }
        g_pAuthConnection = nullptr;
        m_pAuth.reset();
        m_pServing.reset();
        g_SessionEndpoints = CSessionEndpoints{};
        CGameTimerPanel::DestroyInstance();
        CImageList::DestroyInstance();
        (void)g_LevelPanel.SetState(CGUIWindow::kStateHidden);
        m_device.Close(false);
        panels_test::GameRenderer() = nullptr;
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA(kClockWindowClass, nullptr);
        g_NetProgramState.handlers = m_pSavedHandlers;
        (void)g_DataManager.finalize();
    }
    template <class F>
    bool PumpUntil(F done) {
        return kvserver_test::PumpBesideServer(m_server, done);
    }
    const kvserver::LobbyUser* LoggedIn() {
        for (const kvserver::LobbyUser& u : m_server.Core().Users())
            if (u.nConnection >= 0) return &u;
        return nullptr;
    }
    // The level bar and the lobby clock, as the room list draws them below its own frame.
    std::vector<std::uint32_t> Draw() {
        return m_device.DrawAndRead(kClockClear, [](CRenderer& r) { CGameTimerPanel::GetInstance()->Render(&r); });
    }
    // Pixels of the rectangle that are not the clear colour.
    int PaintedIn(const std::vector<std::uint32_t>& px, int x0, int y0, int x1, int y1) const {
        return m_device.PaintedIn(px, kClockClear, x0, y0, x1, y1);
    }

    platform::testing::TempInstallTree m_tree;
    platform::testing::FakeClock m_clock{1'000'000'000'000ull};
    HWND m_hWnd = nullptr;
    const std::string m_strPassword = kvserver::RandomPassword();
    kvserver::CLocalServer m_server;
    std::unique_ptr<kvserver_test::CServingClock> m_pServing;
    std::unique_ptr<CAuthConnection> m_pAuth;
    const CPacketHandlerSet* m_pSavedHandlers = nullptr;
    CRenderer m_renderer;
    screen_pixels::CScreenDevice m_device;
};

TEST_F(ClockServerPixelTest, TheServersPingSetsTheClockBesideTheLevelBar) {
    // The login screen's account and password, then the lobby of the listed server, channel 1.
    m_pAuth = std::make_unique<CAuthConnection>();
    g_pAuthConnection = m_pAuth.get();
    std::snprintf(m_pAuth->typedId, sizeof m_pAuth->typedId, "%s", "demo1");
    std::snprintf(m_pAuth->typedPassword, sizeof m_pAuth->typedPassword, "%s", m_strPassword.c_str());
    ASSERT_TRUE(m_pAuth->Open("127.0.0.1", static_cast<short>(m_server.Ports().nAuth), m_hWnd));
    ASSERT_TRUE(PumpUntil([] { return !session_fakes::CallsStartingWith("ShowServerList").empty(); }));
    g_pClientSession = new CClientSession();
    CClientSession& session = *g_pClientSession;
    ASSERT_TRUE(session.SetServer("127.0.0.1", static_cast<short>(m_server.Ports().nLobby), m_hWnd));
    ASSERT_TRUE(session.lobby.Open(nullptr, 0));
    ASSERT_TRUE(PumpUntil([&] { return session.lobby.connected != 0; }));
    ASSERT_TRUE(session.requests.SendLogin(g_LoginRecord.accountNumber, -1, g_LoginRecord.accountId,
                                           g_LoginRecord.nickname, g_LoginRecord.profileValue, 0, 0,
                                           g_LoginRecord.accountFlags, -1, 0, 0, "NULL", -1));
    g_nLobbyListsShown = 0;
    ASSERT_TRUE(PumpUntil([&] { return LoggedIn() != nullptr && g_nLobbyListsShown == 1; }));
    ASSERT_TRUE(session.requests.SendEnterChannel(1));
    ASSERT_TRUE(PumpUntil([&] { return LoggedIn()->nChannel == 1; }));
    ASSERT_STREQ(session.ownSlot.profile.nickname, "Demo1");
    EXPECT_EQ(session.ownSlot.exp, 60000) << "the account's experience reached the own slot";
    std::snprintf(session.serverName, sizeof session.serverName, "%s", "Local");

    // The bottom bar as the UI manager makes it, and the clock's image list as the lobby starts it.
    ASSERT_EQ(g_LevelPanel.Create(&m_renderer), 1);
    ASSERT_EQ(g_LevelPanel.MoveWindow(0, 723, 1024, 768), 1);
    (void)g_LevelPanel.SetState(CGUIWindow::kStateShown);
    CImageList* pImages = CImageList::GetInstance();
    pImages->Initialize(&m_renderer, m_hWnd);
    SetCurrentDataFolder(2);
    pImages->LoadImage(GetScriptString("tex13").c_str(), 512, 512);
    SetCurrentDataFolder(0);
    const std::vector<std::uint32_t> before = Draw();
    EXPECT_EQ(PaintedIn(before, 600, 0, 1024, 80), 0) << "no clock before the server's answer";
    EXPECT_GT(PaintedIn(before, 0, 723, 1024, 768), 20000) << "the level bar fills the bottom";

    // A player under eighteen sees the rating banner at the top of the screen, 512 x 32 at (208, 19),
    // where the clock later covers it; the bar itself does not change.
    const int nAge = g_nAgeValue;
    g_nAgeValue = 15;
    const std::vector<std::uint32_t> young = Draw();
    g_nAgeValue = nAge;
    m_device.Save(young, "lobby", "level-bar-banner.png");
    const auto Changed = [&](int x0, int y0, int x1, int y1) { return m_device.ChangedIn(young, before, x0, y0, x1, y1); };
    EXPECT_GT(Changed(208, 19, 720, 51), 512 * 32 * 3 / 4) << "the banner covers its place";
    EXPECT_EQ(Changed(0, 0, 200, 768) + Changed(0, 60, 1024, 768), 0) << "and nothing beside or below it";

    // An hour, two minutes and three seconds later the ping's answer carries the play time left.
    m_clock.AdvanceMs(static_cast<std::uint64_t>(kPlaySeconds) * 1000);
    CGameTimerPanel* pClock = CGameTimerPanel::GetInstance();
    ASSERT_TRUE(session.requests.SendPing());
    ASSERT_TRUE(PumpUntil([&] { return pClock->IsActive(); }));
    const int nLeft = kvserver::ServerSettings{}.nPlaySeconds - kPlaySeconds;
    ASSERT_GT(nLeft, 3600);
    EXPECT_EQ(pClock->GetRemaining(), static_cast<unsigned>(nLeft));
    EXPECT_EQ(pClock->GetHours(), static_cast<float>(nLeft / 3600));
    EXPECT_EQ(pClock->GetMinutes(), static_cast<float>(nLeft / 60 % 60));
    const std::vector<std::uint32_t> after = Draw();
    m_device.Save(after, "lobby", "level-bar-clock.png");
    ASSERT_EQ(pClock->GetFramePictureCount(), 6) << "two plates and four digits";
    EXPECT_GT(PaintedIn(after, 600, 0, 1024, 80), 2000) << "the clock's plates and digits";
    EXPECT_EQ(PaintedIn(after, 0, 723, 1024, 768), PaintedIn(before, 0, 723, 1024, 768));
}

}  // namespace
