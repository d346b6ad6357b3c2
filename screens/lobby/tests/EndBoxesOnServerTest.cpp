// The exit, quit and warning boxes against the local test servers on loopback: leaving a room as a
// player and as an observer, quitting, the logout's end state with a live session, a refused hello
// whose warning logs out before a new login, and a dropped lobby connection.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/OptionDlg.h"
#include "screens/lobby/QuitDlg.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "ui/manager/UIRows.h"

namespace end_boxes_server_test {

using UI::EUIRow;

class EndBoxesOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        session_fakes::Reset();
        room_fakes::Reset();
        lobby_fakes::Reset();
        fake::ResetConsoleSeams();
        UI::ClearRows();
        ASSERT_EQ(m_message.Create(nullptr), 1);
        ASSERT_EQ(m_warning.Create(nullptr), 1);
        ASSERT_EQ(m_gameExit.Create(nullptr), 1);
        ASSERT_EQ(m_quit.Create(nullptr), 1);
        ASSERT_EQ(m_serverList.Create(nullptr), 1);
        for (CBaseDlg* p : std::initializer_list<CBaseDlg*>{&m_message, &m_warning, &m_gameExit, &m_quit, &m_serverList})
            p->SetStateImmediate(CGUIWindow::kStateHidden);
        for (CBaseDlg* pList : {static_cast<CBaseDlg*>(&m_roomList), static_cast<CBaseDlg*>(&m_userList)}) {
            CRectangle rc(0, 0, 100, 100);
            ASSERT_EQ(pList->Create("LIST", 0xd0, &rc, nullptr, 0, nullptr), 1);
            pList->SetStateImmediate(CGUIWindow::kStateHidden);
        }
        const std::pair<EUIRow, CGUIWindow*> rows[] = {{EUIRow::MessageBox, &m_message},
                                                       {EUIRow::WarningDlg, &m_warning},
                                                       {EUIRow::GameExitDlg, &m_gameExit},
                                                       {EUIRow::QuitDlg, &m_quit},
                                                       {EUIRow::ServerListDlg, &m_serverList},
                                                       {EUIRow::RoomListDlg, &m_roomList},
                                                       {EUIRow::UserListDlg, &m_userList}};
        for (const auto& [key, pWindow] : rows) UI::SetRowWindow(key, pWindow);
        g_pMessageBox = &m_message;
        g_pWarningDlg = &m_warning;
        g_pGameExitDlg = &m_gameExit;
        g_pQuitDlg = &m_quit;
        g_pServerListDlg = &m_serverList;
        g_pRoomListDlg = &m_roomList;
        g_pUserListDlg = &m_userList;
        // The server list draws its pictures on the application object.
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)room_fakes::Renderer().EndScene();
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        m_server.RecordInto(nullptr);
        g_pMessageBox = nullptr;
        g_pWarningDlg = nullptr;
        g_pGameExitDlg = nullptr;
        g_pQuitDlg = nullptr;
        g_pServerListDlg = nullptr;
        g_pRoomListDlg = nullptr;
        g_pUserListDlg = nullptr;
        g_pRoomSettingPanel = nullptr;
        g_pOptionDlg = nullptr;
        UI::ClearRows();
        fake::ResetConsoleSeams();
        CLobbyServerFixture::TearDown();
    }

    // In channel 1; then the authentication connection, which the fixture owns, is put out of the
    // boxes' reach.
    void EnterLobby() {
        ASSERT_NO_FATAL_FAILURE(CLobbyServerFixture::EnterLobby(1));
        g_pAuthConnection = nullptr;
    }
    // A room of the player's own, as its master.
    void EnterOwnRoom() {
        CRoomInfo room;
        std::snprintf(room.title, sizeof room.title, "%s", "exit test");
        room.value3 = 0;  // the create form's choice of 8 places
        ASSERT_TRUE(g_pClientSession->requests.SendCreateRoom(room, false));
        ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.roomNumber >= 0; }));
    }
    // The lines the lobby server received that begin with the opcode's number.
    [[nodiscard]] std::vector<std::string> LinesOf(int nOpcode) const {
        const std::string prefix = std::to_string(nOpcode);
        std::vector<std::string> lines;
        for (const kvserver::ReceivedLine& line : m_traffic.lines) {
            if (line.kind != kvserver::ConnectionKind::kLobby) continue;
            const std::string text = line.text.substr(0, line.text.find_last_not_of(' ') + 1);
            if (text == prefix || text.rfind(prefix + " ", 0) == 0) lines.push_back(text);
        }
        return lines;
    }
    [[nodiscard]] const kvserver::LobbyUser* User() {
        const auto& users = m_server.Core().Users();
        return users.empty() ? nullptr : &users.front();
    }
    [[nodiscard]] static std::string TextOf(CMessageBox& box) {
        char sz[CGUIWindow::kTextSize];
        (void)box.GetTextControl().GetText(sz);
        return sz;
    }

    CMessageBox m_message;
    CWarningDlg m_warning;
    CGameExitDlg m_gameExit;
    CQuitDlg m_quit;
    CServerListDlg m_serverList;
    CRoomListDlg m_roomList;
    CUserListDlg m_userList;
    kvserver::ReceivedTraffic m_traffic;
};

TEST_F(EndBoxesOnServerTest, TheGameExitBoxLeavesTheRoomAsPlayerOrObserver) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(EnterOwnRoom());
    m_server.RecordInto(&m_traffic);
    // The room's panel with choices of its own and the options of a round with the effects on.
    CRoomSettingPanel panel;
    ASSERT_EQ(panel.Create(&m_renderer), 1);
    COptionDlg options;
    ASSERT_EQ(options.Create(&m_renderer), 1);
    options.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pRoomSettingPanel = &panel;
    g_pOptionDlg = &options;
    panel.m_nMapIndex = 3;
    panel.m_nRoundIndex = 5;
    panel.m_nTimeIndex = 6;
    options.EnableShaderControl();
    ASSERT_EQ(options.GetCombo(kOptShader)->SetCurSel(1), 1);

    // A player: the exit request, and the server's answer brings the room list and user list back.
    session_fakes::Reset();
    m_gameExit.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_gameExit.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_EQ(m_gameExit.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(session_fakes::CallsStartingWith("FreePreview EquipGrid").size(), 1u) << "the grid closed first";
    ASSERT_TRUE(Pump([&] { return m_roomList.IsVisible() != 0 && User() != nullptr && User()->nRoom < 0; }));
    EXPECT_EQ(LinesOf(0x7340), (std::vector<std::string>{"29504"}));
    EXPECT_EQ(m_userList.IsVisible(), 1);
    EXPECT_EQ(panel.m_nMapIndex, 0) << "the panel's choices back to the defaults";
    EXPECT_EQ(panel.m_nRoundIndex, 2);
    EXPECT_EQ(panel.m_nTimeIndex, 0);
    EXPECT_EQ(options.GetCombo(kOptShader)->GetCurSel(), 0) << "the round's effects locked again";
    EXPECT_EQ(options.GetControl(kOptShader).IsEnabled(), 0);
    EXPECT_EQ(g_pClientSession->ownSlot.roomNumber, -1);
    EXPECT_TRUE(fake::ConsoleSteps().size() >= 2u) << "the exit reply clears the game";

    // An observer's seat (32 and more): the room entry request with kind 0 for the room instead.
    ASSERT_NO_FATAL_FAILURE(EnterOwnRoom());
    const int nRoom = g_pClientSession->room.roomNumber;
    g_pClientSession->ownSlot.slotIndex = kRoomSlots + 1;
    session_fakes::Reset();
    m_gameExit.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_gameExit.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_EQ(session_fakes::CallsStartingWith("SetState SpawnMapWnd 0").size(), 1u);
    ASSERT_TRUE(Pump([&] { return !LinesOf(0x7330).empty(); }));
    EXPECT_EQ(LinesOf(0x7330), (std::vector<std::string>{"29488 0 " + std::to_string(nRoom) + " NULL"}));
    EXPECT_EQ(LinesOf(0x7340).size(), 1u) << "no second exit request";
}

TEST_F(EndBoxesOnServerTest, TheQuitBoxTellsTheServerAndClosesTheMainWindow) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    m_server.RecordInto(&m_traffic);
    (void)TakeCloses();
    (void)m_quit.SetState(CGUIWindow::kStateShown);
    (void)m_quit.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCancelId, 0, 0);
    (void)m_quit.SetState(CGUIWindow::kStateShown);
    (void)m_quit.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    ASSERT_TRUE(Pump([&] { return !LinesOf(0x6000).empty(); }));
    EXPECT_EQ(LinesOf(0x6000), (std::vector<std::string>{"24576 0"})) << "Cancel sent nothing";
    EXPECT_EQ(TakeCloses(), 1);
}

// The logout from a room with a live session and an authentication connection: every step, in
// one place, and the frames after it, while the hidden screens fade without a session.
TEST_F(EndBoxesOnServerTest, TheLogoutEndsTheSessionAndTheConnection) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(EnterOwnRoom());
    m_server.RecordInto(&m_traffic);
    g_pAuthConnection = NewAuthConnection();
    m_roomList.SetStateImmediate(CGUIWindow::kStateShown);
    m_userList.SetStateImmediate(CGUIWindow::kStateShown);
    fake::ResetConsoleSeams();

    CWarningDlg::Logout();

    EXPECT_EQ(g_pClientSession, nullptr);
    EXPECT_EQ(g_pAuthConnection, nullptr);
    EXPECT_EQ(g_ChannelType, -1);
    EXPECT_EQ(fake::ConsoleSteps(), (std::vector<std::string>{"ClearGameData", "CharData::Clear"}));
    EXPECT_EQ(m_roomList.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(m_userList.GetFadeMode(), CBaseDlg::kFadeOut);
    for (int nFrame = 0; nFrame < 10; ++nFrame) Frame();
    EXPECT_EQ(m_roomList.IsVisible(), 0) << "the fade ended";
    // The quit request went out before the connection closed.
    ASSERT_TRUE(Pump([&] { return !LinesOf(0x6000).empty(); }));
    EXPECT_EQ(LinesOf(0x6000), (std::vector<std::string>{"24576 0"}));

    // A second logout at once: nothing more to send or delete.
    CWarningDlg::Logout();
    EXPECT_EQ(LinesOf(0x6000).size(), 1u);
    EXPECT_EQ(fake::ConsoleSteps().size(), 4u);
}

// A refused hello ends in the warning box; its OK logs out, and the next login gets the server list.
TEST_F(EndBoxesOnServerTest, AWarningLogsOutAndANewLoginFollows) {
    m_server.Core().ReplaceAnswer(0x6100, kvserver::CLineWriter(0, 0x6100).Int(90020).Finish());
    ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
    ASSERT_TRUE(Pump([] { return g_ServerCount >= 1; }));
    g_pClientSession = new CClientSession();
    ASSERT_TRUE(g_pClientSession->SetServer(g_ServerTable[0].address, static_cast<short>(m_server.Ports().nLobby),
                                            m_hMainWnd));
    ASSERT_TRUE(g_pClientSession->lobby.Open(nullptr, 0));
    ASSERT_TRUE(Pump([&] { return m_warning.IsVisible() != 0; }));
    EXPECT_EQ(TextOf(m_warning), GetScriptString("m5"));
    g_pAuthConnection = nullptr;  // the fixture's, out of the logout's reach

    (void)m_warning.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_EQ(g_pClientSession, nullptr);
    EXPECT_EQ(m_warning.GetFadeMode(), CBaseDlg::kFadeOut);

    // The lobby menu bar's new login: the authentication server answers with the list again.
    g_ServerCount = 0;
    m_serverList.SetStateImmediate(CGUIWindow::kStateHidden);
    ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
    ASSERT_TRUE(Pump([&] { return g_ServerCount >= 1 && m_serverList.IsVisible() != 0; }));
    EXPECT_EQ(m_serverList.GetEntry(0).free, 0);
}

// The lobby server drops the connection: the lobby screens go and the warning box gives the reason;
// its OK ends the session, so the player can log in again.
TEST_F(EndBoxesOnServerTest, ADroppedLobbyHidesTheLobbyScreens) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    m_roomList.SetStateImmediate(CGUIWindow::kStateShown);
    m_userList.SetStateImmediate(CGUIWindow::kStateShown);
    m_gameExit.SetStateImmediate(CGUIWindow::kStateShown);
    ASSERT_NE(User(), nullptr);
    m_server.Drop(User()->nConnection);
    ASSERT_TRUE(Pump([&] { return m_warning.IsVisible() != 0; }));
    EXPECT_EQ(TextOf(m_warning).rfind(GetScriptString("m126"), 0), 0u) << TextOf(m_warning);
    for (CBaseDlg* p : std::initializer_list<CBaseDlg*>{&m_roomList, &m_userList, &m_gameExit})
        EXPECT_EQ(p->GetFadeMode(), CBaseDlg::kFadeOut);
    (void)m_warning.OnCommand(16, 9000, 0, 0);  // OK
    EXPECT_EQ(g_pClientSession, nullptr);
}

}  // namespace end_boxes_server_test
