// The server list screen over the scripted main loop and a fake clock: which servers it takes, what
// each shows, picking a server and a channel, the connection (once per two seconds, refused while a
// lobby connection is under way) and the logout of the close button.
#include <kv/testing/FakeClock.h>
#include <kv/testing/LoopbackPeers.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "render/services/OverlayServices.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/toolkit/WindowManager.h"

namespace {

// A message number in the application's own WM_USER range.
// PickingAServerTurnsToItsChannelsUnlessItIsFull scripts it ahead of the Enter key, and its
// callback takes it as the cue to inspect the open box instead of passing it on to the windows.
constexpr UINT kServerListLook = WM_USER + 41;

// Every text id the screen reads, defined as its own name, so a test sees which one was used.
constexpr const char* kServerListTextIds[] = {
    "m158",   "m159",   "m160",   "m161",   "m162",   "m163",   "m164",   "m165",   "m166",   "m167",
    "m181",   "m181_3", "m690",   "m691",   "m709",   "m883",   "m927",   "m928",   "m929",   "m930",
    "m931",   "m932",   "m933",   "m934",   "m934_1", "m934_2", "m934_3", "m935",   "m935_1", "m935_2",
    "m935_3", "m936",   "m937",   "m938",   "m938_1", "m938_2", "m938_3", "m942_3", "m943",   "m943_1",
    "m967",   "m967_1", "tex16",  "tex34",  "tex35",  "tex38"};

// Works for a screen, a box or a text control alike, since it needs only the window base. GetText
// is given no length, so the buffer has to be kTextSize long.
std::string ServerListTextOf(CGUIWindow& w) {
    char sz[CGUIWindow::kTextSize];
    (void)w.GetText(sz);
    return sz;
}

// Holds the server list with the three screens it affects and puts them behind the global pointers
// through which the session code and the screens find each other. A loopback TCP server takes the
// lobby's place, and the fake clock drives the connect guard. The tests click through OnCommand or
// a dispatched double click, then read the screens and globals back. Because those globals outlive
// a test, SetUp gives them known values and TearDown clears them again.
class ServerListDlgTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        std::string script;
        // Each id becomes one assignment followed by a blank, such as m158 = 'm158', so a single
        // script run defines them all. An id missing from the table would not show up as its own
        // name in the checks below.
        for (const char* szId : kServerListTextIds) script += std::string(szId) + " = '" + szId + "' ";
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        ASSERT_EQ(m_screen.Create(&m_renderer), 1);
        ASSERT_EQ(m_warning.Create(&m_renderer), 1);
        (void)m_warning.SetStateImmediate(CGUIWindow::kStateHidden);
        // The globals point at members of this fixture, so they are valid only until TearDown sets
        // them back to null.
        g_pServerListDlg = &m_screen;
        g_pWarningDlg = &m_warning;
        g_pRoomListDlg = &m_roomList;
        g_pUserListDlg = &m_userList;
        m_screen.SetStateImmediate(CGUIWindow::kStateShown);
        (void)m_screen.SetState(CGUIWindow::kStateShown);
        // The listener must be up before its port is read below, or connections would be aimed at
        // no real lobby.
        ASSERT_TRUE(m_lobby.IsListening());
        m_savedLobbyPort = g_SessionEndpoints.lobbyPort;
        // The port field is a signed short, so a port above 32767 is stored as a negative number:
        // 50000 becomes -15536. Comparisons with it need the same cast, as the double-click test
        // does.
        g_SessionEndpoints.lobbyPort = static_cast<short>(m_lobby.Port());
        // With the last connection at 0 and the clock starting at 100000 ms, the two-second guard
        // has long run out, so a test's first connection is not held back.
        g_dwLastServerConnectTime = 0;
        g_bLobbyConnectStarted = false;
        // Chosen channels are stored as 1 to 3, so -1 cannot be mistaken for one of them.
        g_ChannelType = -1;
        // The close-button test compares the whole list of recorded steps, so nothing recorded
        // earlier may remain in it.
        fake::ResetConsoleSeams();
        // The sprites go through the application object (GetGameRenderer), a device of its own.
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)room_fakes::Renderer().EndScene();
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        // Tests that connect leave their session in the global, and it is released here. The close
        // button's test arrives with a null pointer, since the click has already deleted its
        // session.
        if (g_pClientSession != nullptr) {
            g_pClientSession->Reset();
            delete g_pClientSession;
            g_pClientSession = nullptr;
        }
        DeleteAuthConnection();
        // The screens are destroyed with the fixture, so a pointer left here would dangle into the
        // next test.
        g_pServerListDlg = nullptr;
        g_pWarningDlg = nullptr;
        g_pRoomListDlg = nullptr;
        g_pUserListDlg = nullptr;
        g_SessionEndpoints.lobbyPort = m_savedLobbyPort;
        g_bLobbyConnectStarted = false;
        g_ChannelType = -1;
        g_dwLastServerConnectTime = 0;
        fake::ResetConsoleSeams();
        // The base is taken down last, the reverse of SetUp, which starts with it.
        LobbyBoxFixture::TearDown();
    }

    // One server in the first entry, picked, and channel c chosen.
    void PickFirstServerAndChannel(int nIndex, int nChannel, const char* szAddress = "127.0.0.1") {
        // Emptying the list first makes the new server land in entry 0, the one that
        // kFirstServerId clicks. Its load of 100 and status of 0 keep it clear of the full-server
        // box, so the click turns the page.
        m_screen.ResetServers();
        m_screen.AddServer(nIndex, "Local", szAddress, 1, 100, 0);
        (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstServerId, 0, 0);
        // A failed ASSERT leaves only this helper, not the calling test: the channel click is
        // skipped and the test runs on with no channel chosen.
        ASSERT_EQ(m_screen.GetPage(), CServerListDlg::kChannelPage);
        (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstChannelId + nChannel, 0, 0);
    }
    // A double click at the middle of channel button c, through the window manager.
    void DoubleClickChannel(int c) {
        CRectangle rc;
        (void)m_screen.GetChannelButton(c).GetWindowRect(&rc);
        // The click is aimed by position, so the button must be on the page shown at that moment;
        // a channel button can be hit only after a server was picked.
        Dispatch(WM_LBUTTONDBLCLK, 0, toolkit_test::MouseAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    }

    // Declared before the screens, so the fake time is in place when they are constructed and is
    // still there when they are destroyed.
    platform::testing::FakeClock m_clock{100'000'000'000ull};  // 100 s: clear of the guard's start
    platform::testing::CTestTcpServer m_lobby;
    short m_savedLobbyPort = 0;
    CServerListDlg m_screen;
    CWarningDlg m_warning;
    CRoomListDlg m_roomList;
    CUserListDlg m_userList;
};

TEST_F(ServerListDlgTest, TheFirstTenServersAreTakenWithinTheirFields) {
    // The servers go in through the session's service calls but are read back from m_screen, so
    // this also checks that the calls reach the screen behind g_pServerListDlg.
    SessionScreens::ResetServers();
    // Eleven servers are offered and the last is dropped. Each field gets a different value, so a
    // swap would be noticed: server 4 has index 104, name S4, value 4, load 1004 and status 1.
    for (int i = 0; i < 11; ++i)
        SessionScreens::AddServer(100 + i, ("S" + std::to_string(i)).c_str(), "10.0.0.1", static_cast<int16_t>(i),
                                  static_cast<int16_t>(1000 + i), static_cast<int16_t>(i % 3));
    for (int i = 0; i < CServerListDlg::kEntryCount; ++i) {
        SCOPED_TRACE(i);
        const CServerListEntry& e = m_screen.GetEntry(i);
        EXPECT_EQ(e.free, i < 10 ? 0 : 1);
        if (i >= 10) continue;
        EXPECT_EQ(e.index, 100 + i);
        EXPECT_EQ(std::string(e.name), "S" + std::to_string(i));
        EXPECT_EQ(e.value, i) << "the record's load is the entry's value";
        EXPECT_EQ(e.load, 1000 + i) << "the record's limit is the entry's load";
        EXPECT_EQ(e.status, i % 3);
        EXPECT_TRUE(m_screen.GetServerButton(i).IsEnabled());
    }
    // Texts from a list file: a long name is cut on a character boundary, a long address refuses.
    m_screen.ResetServers();
    // Since emptying the list leaves buttons enabled, a click can still arrive for a free entry.
    // The handler has to check the entry itself, which the click on button 3 below tries out.
    EXPECT_TRUE(m_screen.GetServerButton(0).IsEnabled()) << "buttons keep their state";
    // The name is 128 bytes: 126 single-byte characters and one of two bytes. Cutting at 127 would
    // keep half of the last character, so all of it is dropped and 126 bytes remain.
    const std::string name = std::string(126, 'n') + "\xB0\xA1";
    m_screen.AddServer(1, name.c_str(), std::string(67, '1').c_str(), 0, 0, 0);
    m_screen.AddServer(1, name.c_str(), nullptr, 0, 0, 0);
    EXPECT_EQ(m_screen.GetEntry(0).free, 1) << "no address that would name another server";
    // One character shorter than the refused address, 66 is still accepted whole. The two refused
    // calls used up no entry, so this server lands in entry 0.
    m_screen.AddServer(2, name.c_str(), std::string(66, '1').c_str(), 0, 0, 0);
    EXPECT_EQ(std::string(m_screen.GetEntry(0).name), std::string(126, 'n'));
    EXPECT_EQ(std::string(m_screen.GetEntry(0).address), std::string(66, '1'));
    // A button whose entry went free does nothing.
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstServerId + 3, 0, 0);
    EXPECT_EQ(m_screen.GetPage(), CServerListDlg::kServerPage);
    // Ids past the made buttons and entries are checked before use.
    for (int nId : {CServerListDlg::kFirstServerId + 19, CServerListDlg::kFirstServerId + 20, 253, 254})
        EXPECT_EQ(m_screen.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0), 0);
    EXPECT_EQ(m_screen.GetPage(), CServerListDlg::kServerPage);
}

TEST_F(ServerListDlgTest, EachServerShowsItsStatusAndLoad) {
    struct Row {
        int nIndex, nStatus, nLoad;
        const char* szStatus;  // null: no status text
        int statusColour[3];
        const char* szLoad;
        int loadColour[3];
    };
    // The loads sit on both sides of each limit: up to 499 gives m164, 500 to 1499 m165, 1500 to
    // 2199 m166, and 2200 upwards m167. Indexes 21 and 30 against 1 and 31 mark the range whose
    // status 0 reads m883 instead of m158; index 21 with status 1 shows that other statuses ignore
    // the range.
    const Row rows[] = {
        {1, 0, 499, "m158", {191, 128, 64}, "m164", {191, 191, 191}},
        {21, 0, 500, "m883", {0, 255, 0}, "m165", {0, 255, 0}},
        {30, 0, 1499, "m883", {0, 255, 0}, "m165", {0, 255, 0}},
        {31, 0, 1500, "m158", {191, 128, 64}, "m166", {255, 100, 0}},
        {21, 1, 2199, "m159", {191, 128, 64}, "m166", {255, 100, 0}},
        {2, 2, 2200, "m160", {0, 255, 0}, "m167", {255, 0, 0}},
        {3, 3, 3451, "m162", {191, 128, 64}, "m167", {255, 0, 0}},
        {4, 4, 0, "m161", {191, 128, 64}, "m164", {191, 191, 191}},
        {5, 5, 0, "m163", {191, 128, 64}, "m164", {191, 191, 191}},
        {6, 7, 0, nullptr, {}, "m164", {191, 191, 191}},
        {7, -1, 0, nullptr, {}, "m164", {191, 191, 191}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.nIndex) + " status " + std::to_string(row.nStatus));
        m_screen.ResetServers();
        m_screen.AddServer(row.nIndex, "S", "127.0.0.1", 0, row.nLoad, row.nStatus);
        CServerListDlg::CEntryTexts texts;
        ASSERT_TRUE(m_screen.GetEntryTexts(0, texts));
        // Statuses 7 and -1 have no text. Their colour is not compared, so the empty braces in
        // those rows are not an expected black.
        if (row.szStatus == nullptr) {
            EXPECT_EQ(texts.szStatus, nullptr);
        } else {
            ASSERT_NE(texts.szStatus, nullptr);
            EXPECT_STREQ(texts.szStatus, row.szStatus);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(texts.statusColour[k], row.statusColour[k]);
        }
        EXPECT_STREQ(texts.szLoad, row.szLoad);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(texts.loadColour[k], row.loadColour[k]);
        // Only one server was added after the reset, so entry 1 is free.
        EXPECT_FALSE(m_screen.GetEntryTexts(1, texts)) << "a free entry shows nothing";
        Frame();  // drawn without a fault
    }
}

TEST_F(ServerListDlgTest, PickingAServerTurnsToItsChannelsUnlessItIsFull) {
    struct Row {
        const char* label;
        int nLoad, nStatus;
        int nPage;
        const char* szTitle;  // the screen's title afterwards
        bool bConfirm;        // the full-server box was shown
    };
    // A load of 3450 is the highest that still opens the channels; 3451 brings the box and stays
    // on the server page. The title gains the status text and then m943_1, and status 7, which has
    // no text, leaves only m943_1.
    const Row rows[] = {
        {"load 3450", 3450, 0, CServerListDlg::kChannelPage, "SERVERLIST / m158 m943_1", false},
        {"load 3451", 3451, 0, CServerListDlg::kServerPage, "SERVERLIST", true},
        {"status 1", 0, 1, CServerListDlg::kChannelPage, "SERVERLIST / m159 m943_1", false},
        {"status 2", 0, 2, CServerListDlg::kChannelPage, "SERVERLIST / m160 m943_1", false},
        {"status 7", 0, 7, CServerListDlg::kChannelPage, "SERVERLIST / m943_1", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        (void)m_screen.CGUIWindow::SetText("SERVERLIST");
        (void)m_screen.SetState(CGUIWindow::kStateShown);
        m_screen.ResetServers();
        m_screen.AddServer(1, "Other", "127.0.0.1", 0, 0, 0);
        // The server to pick goes into the second entry, so a handler that always took the first
        // would be caught by the title and the chosen entry.
        m_screen.AddServer(2, "Picked", "127.0.0.1", 0, row.nLoad, row.nStatus);
        // The box, if one comes, is looked at and answered with Enter.
        std::string seenText, seenTitle;
        // Both flags start at the opposite of what is expected, so a box that was never found
        // fails the checks instead of passing them by default.
        bool bPicture = false, bCancel = true;
        // The box runs a main loop of its own inside the click, so its input has to be scripted
        // beforehand. The look comes first, because Enter closes the box.
        ui_fake::ScriptMainLoop({{kServerListLook, 0, 0}, lobby_test::KeyDown(VK_RETURN)},
                                [&](UINT msg, WPARAM wParam, LPARAM lParam) {
                                    if (msg != kServerListLook) return Dispatch(msg, wParam, lParam);
                                    // The test has no pointer to the box, so it searches the
                                    // global window list for one of that type.
                                    for (CGUIWindow* pWindow : GUI::g_GUIWindowList)
                                        if (auto* pBox = dynamic_cast<CConfirmBox*>(pWindow)) {
                                            seenText = ServerListTextOf(pBox->GetTextControl());
                                            seenTitle = ServerListTextOf(*pBox);
                                            // The picture and the Cancel button can be fetched
                                            // from the box either way; being among its children is
                                            // what tells whether this box uses them.
                                            bPicture = pBox->FindChild(&pBox->GetPicture()) >= 0;
                                            bCancel = pBox->FindChild(&pBox->GetCancelButton()) >= 0;
                                        }
                                });
        (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstServerId + 1, 0, 0);
        EXPECT_EQ(m_screen.GetPage(), row.nPage);
        EXPECT_EQ(ServerListTextOf(m_screen), row.szTitle);
        // Loop passes are counted only when a box ran its loop, so zero passes means that the
        // click returned without asking.
        EXPECT_EQ(ui_fake::MainLoopPasses() > 0, row.bConfirm);
        if (row.bConfirm) {
            EXPECT_EQ(seenText, "m690");
            EXPECT_EQ(seenTitle, "m691");
            EXPECT_TRUE(bPicture) << "flags 0x30 show the picture";
            EXPECT_FALSE(bCancel) << "and OK alone";
        }
        const bool bChannels = row.nPage == CServerListDlg::kChannelPage;
        if (bChannels) {
            // The chosen server is the entry's position, not its index: the picked server has
            // index 2 but sits in entry 1.
            EXPECT_EQ(m_screen.GetChosenServer(), 1);
            EXPECT_EQ(m_screen.GetChosenChannel(), -1);
        }
        for (int i = 0; i < CServerListDlg::kShownServers; ++i)
            EXPECT_EQ(m_screen.GetServerButton(i).IsVisible() != 0, !bChannels) << i;
        for (int c = 0; c < CServerListDlg::kChannelCount; ++c)
            EXPECT_EQ(m_screen.GetChannelButton(c).IsVisible() != 0, bChannels) << c;
        EXPECT_FALSE(m_screen.GetConnectButton().IsVisible());
        EXPECT_EQ(m_screen.GetPicture().IsVisible() != 0, !bChannels);
        const char* lines[5] = {};
        if (bChannels) {
            // Before a channel is chosen the page has three lines; choosing one makes it five, as
            // the next test checks.
            ASSERT_EQ(m_screen.GetChannelPageLines(lines), 3);
            EXPECT_STREQ(lines[0], "m931");
        }
        Frame();
        // The callback refers to this round's local variables, so it is replaced before they go
        // out of scope.
        ui_fake::ScriptMainLoop({}, nullptr);
    }
}

TEST_F(ServerListDlgTest, AChannelIsChosenForTheScreenTheSessionAndTheRoomList) {
    struct Row {
        int c;
        const char* lines[5];
    };
    // Each line is a label and a value joined by a colon. The first channel differs in its third
    // line, m709 with m181_3, and the last has an empty value after m937, where the blank still
    // follows the colon.
    const Row rows[] = {
        {0, {"m934 : m934_1", "m935 : m935_1", "m709 : m181_3", "m937 : m967", "m938 : m938_1"}},
        {1, {"m934 : m934_2", "m935 : m935_2", "m936 : m181", "m937 : m967_1", "m938 : m938_2"}},
        {2, {"m934 : m934_3", "m935 : m935_3", "m936 : m181", "m937 : ", "m938 : m938_3"}},
    };
    // The session must exist before the pick, because choosing a channel also writes channelKind
    // into it. TearDown deletes it.
    g_pClientSession = new CClientSession();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.c);
        PickFirstServerAndChannel(1, row.c);
        EXPECT_EQ(m_screen.GetChosenChannel(), row.c);
        // The global and the session count channels from 1 while the screens count from 0: button
        // 1 gives 2 here, but tab 1 in the room list.
        EXPECT_EQ(g_ChannelType, row.c + 1);
        EXPECT_EQ(g_pClientSession->channelKind, row.c + 1);
        EXPECT_EQ(m_roomList.m_nChannelTab, row.c);
        EXPECT_EQ(m_roomList.m_nRequestedTab, row.c);
        for (int n = 0; n < CServerListDlg::kChannelCount; ++n) {
            // Just one button may be pressed. From the second round on this also checks that the
            // earlier choice is released: when channel 1 is picked, button 0 must be back to
            // normal.
            const int nState = n == row.c ? CPictureButton::kButtonPressed : CPictureButton::kButtonNormal;
            EXPECT_EQ(m_screen.GetChannelButton(n).GetButtonState(), nState) << n;
            EXPECT_EQ(m_roomList.m_ChannelTabs[n].GetButtonState(), nState) << n;
        }
        EXPECT_TRUE(m_screen.GetConnectButton().IsVisible());
        const char* lines[5] = {};
        ASSERT_EQ(m_screen.GetChannelPageLines(lines), 5);
        for (int n = 0; n < 5; ++n) EXPECT_STREQ(lines[n], row.lines[n]) << n;
        Frame();
    }
}

TEST_F(ServerListDlgTest, ADoubleClickOnTheChosenChannelConnectsOncePerTwoSeconds) {
    g_LoginRecord = CLoginRecord{};
    std::snprintf(g_LoginRecord.accountId, sizeof g_LoginRecord.accountId, "%s", "player1");
    // Index 23 lies within 21 to 30, which marks the session as a special server, and channel 1 is
    // the only one whose double click may connect.
    PickFirstServerAndChannel(23, 1);
    DoubleClickChannel(2);
    EXPECT_EQ(g_pClientSession, nullptr) << "another channel's picture does nothing";
    DoubleClickChannel(1);
    ASSERT_NE(g_pClientSession, nullptr);
    EXPECT_TRUE(g_bLobbyConnectStarted);
    EXPECT_EQ(g_pClientSession->serverIndex, 23);
    EXPECT_EQ(g_pClientSession->specialServer, 1) << "indexes 21 to 30";
    EXPECT_EQ(g_pClientSession->serverStatus, 0);
    EXPECT_STREQ(g_pClientSession->ownSlot.profile.account, "player1");
    EXPECT_STREQ(g_pClientSession->serverHost, "127.0.0.1");
    EXPECT_EQ(g_pClientSession->serverPort, static_cast<short>(m_lobby.Port()));
    EXPECT_TRUE(m_screen.IsVisible()) << "shown until the lobby's answer";
    EXPECT_EQ(m_screen.GetFadeMode(), CBaseDlg::kFadeIn);
    EXPECT_TRUE(OverlayServices::IsServerListShown());
    // A second double click within two seconds is ignored: the session stays the same object.
    g_pClientSession->pingMs = 77;
    // At 1999 ms after the first connection the guard still holds; the single millisecond added
    // later makes it 2000, the first moment that connects again.
    m_clock.AdvanceMs(1999);
    DoubleClickChannel(1);
    ASSERT_NE(g_pClientSession, nullptr);
    // The value 77 marks the old session. Comparing pointers would prove less, since a new session
    // could be allocated at the address of the deleted one.
    EXPECT_EQ(g_pClientSession->pingMs, 77);
    // From two seconds on it connects again, with a new session.
    m_clock.AdvanceMs(1);
    DoubleClickChannel(1);
    ASSERT_NE(g_pClientSession, nullptr);
    EXPECT_EQ(g_pClientSession->pingMs, 0);
    // The flag was already set by the first connection, with a session present, and the second
    // still went through. AConnectionThatCannotStartShowsTheWarning sets it with no session and
    // expects a refusal.
    EXPECT_TRUE(g_bLobbyConnectStarted);
}

TEST_F(ServerListDlgTest, TheConnectButtonTitlesTheRoomListAndHidesTheScreen) {
    const char* titles[] = {"ROOMLIST /  m927", "ROOMLIST /  m928", "ROOMLIST /  m929"};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        // The previous round's connection left the flag set, and each round is meant to start with
        // none under way.
        g_bLobbyConnectStarted = false;
        (void)m_screen.SetState(CGUIWindow::kStateShown);
        PickFirstServerAndChannel(5, c);
        // From the second round on the last connection was made at the current fake time, so
        // without this step the guard would swallow the click.
        m_clock.AdvanceMs(CServerListDlg::kConnectGuardMs);
        (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kConnectId, 0, 0);
        ASSERT_NE(g_pClientSession, nullptr);
        EXPECT_EQ(g_pClientSession->specialServer, 0);
        EXPECT_EQ(ServerListTextOf(m_roomList), titles[c]);
        // Unlike a double click, which leaves the screen up while the lobby answers, the button
        // fades it out even when the connection has started.
        EXPECT_EQ(m_screen.GetFadeMode(), CBaseDlg::kFadeOut) << "hidden after the attempt";
        // Within the guard the button does nothing.
        g_pClientSession->pingMs = 5;
        (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kConnectId, 0, 0);
        EXPECT_EQ(g_pClientSession->pingMs, 5);
    }
}

TEST_F(ServerListDlgTest, AConnectionThatCannotStartShowsTheWarning) {
    const uint16_t nClosed = platform::testing::FindClosedTcpPort();
    struct Row {
        const char* label;
        bool bStarted;  // g_bLobbyConnectStarted before the click
        short nPort;
    };
    // In the first row the lobby is listening, so only the flag can cause the refusal; in the
    // second the flag is clear and only the closed port can.
    const Row rows[] = {
        {"a lobby connection under way", true, static_cast<short>(m_lobby.Port())},
        {"nobody listening", false, static_cast<short>(nClosed)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        (void)m_warning.SetStateImmediate(CGUIWindow::kStateHidden);
        (void)m_warning.SetText("");
        (void)m_screen.SetState(CGUIWindow::kStateShown);
        g_SessionEndpoints.lobbyPort = row.nPort;
        PickFirstServerAndChannel(21, 0);
        // Set after the pick and just before the double click, so that nothing but the connection
        // attempt sees it.
        g_bLobbyConnectStarted = row.bStarted;
        m_clock.AdvanceMs(CServerListDlg::kConnectGuardMs);
        DoubleClickChannel(0);
        EXPECT_EQ(g_pClientSession, nullptr) << "the new session is deleted";
        // The warning box was hidden and its text emptied at the start of the round, so the text
        // and the visibility checked here come from this attempt and not from the row before.
        EXPECT_EQ(ServerListTextOf(m_warning.GetTextControl()), "m943");
        EXPECT_TRUE(m_warning.IsVisible());
        EXPECT_EQ(m_screen.GetFadeMode(), CBaseDlg::kFadeOut);
    }
}

TEST_F(ServerListDlgTest, TheCloseButtonLogsOut) {
    PickFirstServerAndChannel(1, 2);
    // The session and the connection are put in place by hand, without connecting, so the click
    // has both to delete and null.
    g_pClientSession = new CClientSession();
    g_pAuthConnection = NewAuthConnection();
    // Both lists are shown at once, so that the fade-out checked below is the work of the close
    // button.
    m_roomList.SetStateImmediate(CGUIWindow::kStateShown);
    m_userList.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCloseButtonId, 0, 0);
    EXPECT_EQ(g_pClientSession, nullptr);
    EXPECT_EQ(g_pAuthConnection, nullptr);
    // The whole list is compared, so the order counts as well: the game data is cleared before the
    // character data, and nothing else is recorded.
    EXPECT_EQ(fake::ConsoleSteps(), (std::vector<std::string>{"ClearGameData", "CharData::Clear"}));
    EXPECT_EQ(m_screen.GetPage(), CServerListDlg::kServerPage);
    EXPECT_EQ(m_screen.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(m_roomList.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(m_userList.GetFadeMode(), CBaseDlg::kFadeOut);
    // The logout began on the channel page, so the server buttons had to be brought back and the
    // connect button hidden again for the next login.
    for (int i = 0; i < CServerListDlg::kShownServers; ++i) EXPECT_TRUE(m_screen.GetServerButton(i).IsVisible());
    EXPECT_FALSE(m_screen.GetConnectButton().IsVisible());
    // Without a session or connection the button still logs out what there is.
    fake::ResetConsoleSeams();
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCloseButtonId, 0, 0);
    // Both pointers are null by now, yet the two clearing steps are recorded once more: they do
    // not depend on a session or a connection.
    EXPECT_EQ(fake::ConsoleSteps().size(), 2u);
}

}  // namespace
