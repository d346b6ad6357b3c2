// The room list as the client's own session and packet handlers fill and use it, against the local
// test servers on loopback: every request as the lobby server received it (paging, the filter,
// joining, the right-click menu, quick join, the channel switch), the answers that show a room or
// blink the page buttons, and a second player's channel chat arriving in the list.
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/script/Script.h"
#include "game/services/GUISkin.h"
#include "game/services/UIManager.h"
#include "net/keys/SessionKeys.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/RoomRecords.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/RoomPasswordDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "tools/kvserver/tests/WireClient.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using kvserver::testing::CWireClient;

constexpr int kOpEnterChannel = 0x7001, kOpRoomList = 0x7200, kOpJoin = 0x7310, kOpQuickJoin = 0x7320,
              kOpEntry = 0x7330;
constexpr const char* kMasterPassword = "Mast3rSecret";

class RoomListOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        g_bLobbyConnectStarted = false;
        g_dwLastServerConnectTime = 0;
        g_ChannelType = -1;
        // Printable glyphs 5 pixels wide: the right-click menu lays itself out with them. Their
        // installation goes when they are made, before the server's.
        const std::string strDir = platform::fs::GetThreadDirectory();
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 5, 13, 1});
        ASSERT_NO_FATAL_FAILURE(toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs)));
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(strDir);
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        kvserver::Account master = kvserver::MakeAccount("master", kMasterPassword, "Master", 41);
        master.nGrade = 5;
        ASSERT_TRUE(m_server.Core().AddAccount(master));
        for (const char* sz : {"alice", "bob"})
            ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount(sz, std::string("pw-") + sz, sz, 50 + sz[0])));
        m_server.RecordInto(&m_traffic);
        g_SessionEndpoints.lobbyPort = static_cast<short>(m_server.Ports().nLobby);
        ASSERT_EQ(m_serverList.Create(nullptr), 1);
        m_serverList.SetStateImmediate(CGUIWindow::kStateHidden);
        ASSERT_EQ(m_screen.Create(nullptr), 1);
        m_screen.SetStateImmediate(CGUIWindow::kStateHidden);
        ASSERT_EQ(UI::MoveWindowTo(&m_screen, 209, 59), 1);
        g_pServerListDlg = &m_serverList;
        g_pRoomListDlg = &m_screen;
        g_pRoomPasswordDlg = &m_password;
        session_fakes::Calls().clear();
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)room_fakes::Renderer().EndScene();
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        m_wires.clear();
        g_pServerListDlg = nullptr;
        g_pRoomListDlg = nullptr;
        g_pRoomPasswordDlg = nullptr;
        m_server.RecordInto(nullptr);
        CLobbyServerFixture::TearDown();
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        g_bLobbyConnectStarted = false;
        g_dwLastServerConnectTime = 0;
        g_LoginRecord = CLoginRecord{};
    }

    // Logged in with the account, the server picked and channel type 2 (tab 1) connected; the room
    // list shown by the lobby login's answer and the account in that channel.
    void EnterChannel(const char* szAccount, const char* szPassword) {
        ASSERT_NO_FATAL_FAILURE(LogIn(szPassword, szAccount));
        ASSERT_TRUE(Pump([&] { return m_serverList.IsVisible() != 0; }));
        (void)m_serverList.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstServerId, 0, 0);
        (void)m_serverList.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstChannelId + 1, 0, 0);
        (void)m_serverList.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kConnectId, 0, 0);
        ASSERT_NE(g_pClientSession, nullptr);
        ASSERT_TRUE(Pump([&] { return m_screen.GetState() == CGUIWindow::kStateShown && InChannel(2); }));
        EXPECT_EQ(m_serverList.GetFadeMode(), CBaseDlg::kFadeOut) << "the lists replace the server list";
    }
    bool InChannel(int nChannel) {
        const auto& users = m_server.Core().Users();
        return std::any_of(users.begin(), users.end(),
                           [&](const kvserver::LobbyUser& u) { return u.nConnection >= 0 && u.nChannel == nChannel; });
    }
    // A second player, logged in and in channel type 2.
    CWireClient& Player(const std::string& strName) {
        std::string answer;
        {
            CWireClient auth(m_server, m_server.Ports().nAuth);
            (void)auth.NextOf(0x1200);
            auth.Send("4352 0 " + strName + " pw-" + strName + " NULL Nick 0 20 NULL");
            answer = auth.NextOf(0x1100);
        }
        auto wire = std::make_unique<CWireClient>(m_server, m_server.Ports().nLobby);
        wire->Send(std::string("24832 ") + kHelloToken + " 1");
        (void)wire->NextOf(0x6100);
        wire->Send(kvserver::testing::LoginLine(strName, 50 + strName[0], answer));
        (void)wire->NextOf(0x6200);
        wire->Send("28673 2");
        (void)wire->NextOf(0x7001);
        m_wires.push_back(std::move(wire));
        return *m_wires.back();
    }
    // A room made by a second player: the title, locked with a password or open.
    void MakeRoom(CWireClient& wire, const char* szTitle, const char* szPassword) {
        wire.Send(std::string("29440 ") + szTitle + (szPassword != nullptr ? " 1 " : " 0 ") +
                  (szPassword != nullptr ? szPassword : "NULL") + " 2 1 0 0 0");
        EXPECT_EQ(kvserver::testing::Tokens(wire.NextOf(0x7300)).at(2), "1");
    }
    // The fields of every request of the opcode the lobby server received, in order.
    std::vector<std::string> Requests(int nOpcode) const {
        const std::string head = std::to_string(nOpcode) + " ";
        std::vector<std::string> out;
        for (const kvserver::ReceivedLine& line : m_traffic.lines) {
            if (line.kind != kvserver::ConnectionKind::kLobby) continue;
            if (line.text.rfind(head, 0) != 0 && line.text != std::to_string(nOpcode)) continue;
            std::string fields = line.text.size() > head.size() ? line.text.substr(head.size()) : "";
            fields.erase(fields.find_last_not_of(" \r\n") + 1);
            out.push_back(fields);
        }
        return out;
    }
    // The request of the opcode that follows the first nBefore, once the server has it.
    std::string NextRequest(int nOpcode, std::size_t nBefore) {
        EXPECT_TRUE(Pump([&] { return Requests(nOpcode).size() > nBefore; })) << nOpcode;
        const std::vector<std::string> all = Requests(nOpcode);
        return all.size() > nBefore ? all[nBefore] : "(none)";
    }
    // The request of the opcode that a click on the button sends.
    std::string ClickSends(int nId, int nOpcode) {
        const std::size_t nBefore = Requests(nOpcode).size();
        Click(nId);
        return NextRequest(nOpcode, nBefore);
    }
    void Click(int nId) { (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0); }
    // The client's connection as the server numbers it: the first logged-in user's.
    int ClientConnection() {
        for (const kvserver::LobbyUser& u : m_server.Core().Users())
            if (u.nConnection >= 0) return u.nConnection;
        return -1;
    }
    // A page of the listed rooms pushed to the client as the server's answer, in answer order.
    void PushPage(const std::vector<int>& numbers) {
        kvserver::CLineWriter w(0, kOpRoomList);
        w.Int(static_cast<int64_t>(numbers.size())).Int(0).Int(0);
        for (int n : numbers) {
            w.Int(n).Int(0).Int(1).Int(0).Text("room").Int(0).Int(16).Int(4).Int(0).Int(3).Int(2).Int(0).Int(0);
            w.Int(4).Int(1).Int(0).Int(0).Int(0).Text("0");
        }
        m_server.PushLine(m_nConnection, w.Finish());
        ASSERT_TRUE(Pump([&] { return g_RoomListRows[0].roomNumber == (numbers.empty() ? -1 : numbers[0]); }));
    }
    // Rooms listed on page 0 until row r holds a room.
    void ListRooms(int nRows) {
        ASSERT_NE(g_pClientSession, nullptr);
        ASSERT_TRUE(g_pClientSession->requests.RequestRoomList(0, 0, 0));
        ASSERT_TRUE(Pump([&] {
            for (int i = 0; i < nRows; ++i)
                if (g_RoomListRows[i].roomNumber < 0) return false;
            return true;
        }));
    }

    kvserver::ReceivedTraffic m_traffic;
    std::vector<std::unique_ptr<CWireClient>> m_wires;
    CServerListDlg m_serverList;
    CRoomListDlg m_screen;
    CRoomPasswordDlg m_password;
    int m_nConnection = -1;
};

TEST_F(RoomListOnServerTest, PagesGoByNumberAndWaitingRoomsByTheRoomToGoOnFrom) {
    ASSERT_NO_FATAL_FAILURE(EnterChannel("walker", kPassword));
    CClientSession& session = *g_pClientSession;
    // Without the filter the page number travels.
    session.roomListPage = 3;
    EXPECT_EQ(ClickSends(CRoomListDlg::kPreviousPageId, kOpRoomList), "2 0 1");
    EXPECT_EQ(session.roomListBackwards, 1);
    session.roomListPage = 3;
    EXPECT_EQ(ClickSends(CRoomListDlg::kNextPageId, kOpRoomList), "4 0 0");
    EXPECT_EQ(session.roomListBackwards, 0);
    session.roomListPage = 0;
    EXPECT_EQ(ClickSends(CRoomListDlg::kPreviousPageId, kOpRoomList), "0 0 1") << "never below page 0";

    // The waiting rooms: 311 turns the filter on from page 0 and gives way to 310.
    session.roomListPage = 2;
    EXPECT_EQ(ClickSends(CRoomListDlg::kWaitingRoomsId, kOpRoomList), "0 1 0");
    EXPECT_EQ(session.roomListOrdered, 1);
    EXPECT_EQ(session.roomListPage, 0);
    EXPECT_EQ(m_screen.GetButton(CRoomListDlg::kWaitingRoomsId).GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.GetButton(CRoomListDlg::kAllRoomsId).GetState(), CGUIWindow::kStateShown);
    // A page of the server's rooms 12, (an empty row), 7 and 20: back from the smallest, on past the
    // largest.
    m_nConnection = ClientConnection();
    ASSERT_NO_FATAL_FAILURE(PushPage({12, -1, 7, 20}));
    ASSERT_EQ(g_RoomListRows[2].roomNumber, 7);
    EXPECT_EQ(ClickSends(CRoomListDlg::kPreviousPageId, kOpRoomList), "7 1 1");
    // The server's own answer (no waiting rooms) emptied the page: the same page again.
    ASSERT_NO_FATAL_FAILURE(PushPage({12, -1, 7, 20}));
    EXPECT_EQ(ClickSends(CRoomListDlg::kNextPageId, kOpRoomList), "21 1 0");
    // An empty page goes back from the empty first row.
    ASSERT_NO_FATAL_FAILURE(PushPage({}));
    EXPECT_EQ(ClickSends(CRoomListDlg::kPreviousPageId, kOpRoomList), "-1 1 1");
    // 310 turns it off again.
    EXPECT_EQ(ClickSends(CRoomListDlg::kAllRoomsId, kOpRoomList), "0 0 0");
    EXPECT_EQ(session.roomListOrdered, 0);
    EXPECT_EQ(m_screen.GetButton(CRoomListDlg::kWaitingRoomsId).GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(m_screen.GetButton(CRoomListDlg::kAllRoomsId).GetState(), CGUIWindow::kStateHidden);
}

TEST_F(RoomListOnServerTest, ADoubleClickJoinsAnOpenRoomAndALockedOneAsksForItsPassword) {
    ASSERT_NO_FATAL_FAILURE(EnterChannel("walker", kPassword));
    CWireClient& alice = Player("alice");
    CWireClient& bob = Player("bob");
    MakeRoom(alice, "Open", nullptr);
    MakeRoom(bob, "Locked", "pw");
    ASSERT_NO_FATAL_FAILURE(ListRooms(2));
    const int nOpen = g_RoomListRows[0].locked == 0 ? 0 : 1;
    const int nLocked = 1 - nOpen;
    ASSERT_EQ(g_RoomListRows[nLocked].locked, 1);

    // A single click and a double click on an empty row send nothing.
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kFirstRowId + nOpen, 0, 0);
    (void)m_screen.OnCommand(CGUIWindow::kCommandDoubleClicked, CRoomListDlg::kFirstRowId + 5, 0, 0);
    // The locked room opens the password box for that row.
    (void)m_screen.OnCommand(CGUIWindow::kCommandDoubleClicked, CRoomListDlg::kFirstRowId + nLocked, 0, 0);
    EXPECT_EQ(m_password.GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(m_password.m_byMode, CRoomPasswordDlg::kModeJoin);
    EXPECT_EQ(m_password.m_nRowIndex, nLocked);
    // A room that is gone is refused, and the page buttons blink.
    g_RoomListRows[nOpen + 2].roomNumber = 99;
    (void)m_screen.OnCommand(CGUIWindow::kCommandDoubleClicked, CRoomListDlg::kFirstRowId + nOpen + 2, 0, 0);
    EXPECT_EQ(NextRequest(kOpJoin, 0), "99 NULL");
    ASSERT_TRUE(Pump([&] { return m_screen.GetBlinkTime() > 0.0f; }));
    EXPECT_FLOAT_EQ(m_screen.GetBlinkTime(), CRoomListDlg::kBlinkSeconds);
    // The open room is joined with "NULL" for its password, and the answer shows the room.
    const int nRoom = g_RoomListRows[nOpen].roomNumber;
    (void)m_screen.OnCommand(CGUIWindow::kCommandDoubleClicked, CRoomListDlg::kFirstRowId + nOpen, 0, 0);
    EXPECT_EQ(NextRequest(kOpJoin, 1), std::to_string(nRoom) + " NULL");
    EXPECT_EQ(Requests(kOpJoin).size(), 2u) << "the single click and the empty row sent nothing";
    ASSERT_TRUE(Pump([&] { return g_pClientSession->ownSlot.roomNumber == nRoom; }));
}

TEST_F(RoomListOnServerTest, QuickJoinIsAnsweredWithTheRoom) {
    ASSERT_NO_FATAL_FAILURE(EnterChannel("walker", kPassword));
    CWireClient& alice = Player("alice");
    MakeRoom(alice, "Open", nullptr);
    EXPECT_EQ(ClickSends(CRoomListDlg::kQuickJoinId, kOpQuickJoin), "");
    ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.roomNumber >= 0; }));
}

// The menu belongs to accounts of class 5 or more, over an occupied row; its choice names the room
// the menu was opened for, even when the page changed while it waited.
TEST_F(RoomListOnServerTest, TheRightClickMenuWatchesTheRoomItWasOpenedFor) {
    ASSERT_NO_FATAL_FAILURE(EnterChannel("master", kMasterPassword));
    ASSERT_EQ(g_pClientSession->accountGrade, 5);
    CWireClient& alice = Player("alice");
    MakeRoom(alice, "Open", nullptr);
    ASSERT_NO_FATAL_FAILURE(ListRooms(1));
    const int nRoom = g_RoomListRows[0].roomNumber;
    CRectangle rcRow;
    (void)m_screen.GetRow(0).GetWindowRect(&rcRow);
    CRectangle rcEmpty;
    (void)m_screen.GetRow(6).GetWindowRect(&rcEmpty);
    const int x = rcRow.left + 40, y = rcRow.top + 10;

    // Over an empty row nothing opens.
    ui_fake::ScriptMainLoop({ui_fake::LoopEnd()}, [](UINT, WPARAM, LPARAM) {});
    EXPECT_EQ(m_screen.MsgProc(WM_RBUTTONDOWN, 0, toolkit_test::MouseAt(rcEmpty.left + 40, rcEmpty.top + 10)), 0);
    EXPECT_EQ(ui_fake::MainLoopPasses(), 0);

    // Entry 1 ("m191") while the row is refilled with another room during the wait. The menu's
    // second row lies 8 + (13 + 6) + 5 pixels below the pointer.
    const LPARAM entry = toolkit_test::MouseAt(x + 10, y + 8 + 19 + 5);
    ui_fake::ScriptMainLoop({{WM_MOUSEMOVE, 0, entry}, {WM_LBUTTONDOWN, 0, entry}}, [&](UINT msg, WPARAM w, LPARAM l) {
        g_RoomListRows[0].roomNumber = 321;
        Dispatch(msg, w, l);
    });
    (void)m_screen.MsgProc(WM_RBUTTONDOWN, 0, toolkit_test::MouseAt(x, y));
    EXPECT_EQ(NextRequest(kOpEntry, 0), "1 " + std::to_string(nRoom) + " NULL");

    // Below class 5 the menu does not open.
    g_pClientSession->accountGrade = 4;
    g_RoomListRows[0].roomNumber = nRoom;
    ui_fake::ScriptMainLoop({ui_fake::LoopEnd()}, [](UINT, WPARAM, LPARAM) {});
    (void)m_screen.MsgProc(WM_RBUTTONDOWN, 0, toolkit_test::MouseAt(x, y));
    EXPECT_EQ(ui_fake::MainLoopPasses(), 0);
    EXPECT_EQ(Requests(kOpEntry).size(), 1u);
}

TEST_F(RoomListOnServerTest, AChannelTabSwitchesTwoSecondsAfterItsClick) {
    ASSERT_NO_FATAL_FAILURE(EnterChannel("walker", kPassword));
    const std::size_t nEntered = Requests(kOpEnterChannel).size();
    ASSERT_EQ(m_screen.m_nChannelTab, 1);
    g_pClientSession->roomListOrdered = 1;
    g_pClientSession->roomListPage = 4;
    (void)m_screen.Render(nullptr);
    EXPECT_EQ(Requests(kOpEnterChannel).size(), nEntered) << "the chosen channel is not entered again";

    // Tab 0: the other two hide, it stays alone, locked, and nothing goes out for 2000 ms.
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kFirstChannelTabId, 0, 0);
    EXPECT_EQ(m_screen.m_ChannelTabs[1].GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.m_ChannelTabs[2].GetState(), CGUIWindow::kStateHidden);
    EXPECT_TRUE(m_screen.m_ChannelTabs[0].IsLocked());
    m_clock.AdvanceMs(2000);
    (void)m_screen.Render(nullptr);
    ASSERT_TRUE(Pump([] { return true; }));
    EXPECT_EQ(Requests(kOpEnterChannel).size(), nEntered);
    m_clock.AdvanceMs(1);
    (void)m_screen.Render(nullptr);
    EXPECT_EQ(NextRequest(kOpEnterChannel, nEntered), "1");
    EXPECT_EQ(m_screen.m_nChannelTab, 0);
    EXPECT_FALSE(m_screen.m_ChannelTabs[0].IsLocked());
    char szTitle[CGUIWindow::kTextSize];
    (void)m_screen.GetText(szTitle);
    EXPECT_EQ(std::string(szTitle), "ROOMLIST / " + GetScriptString("m944") + " ");
    EXPECT_EQ(g_pClientSession->roomListOrdered, 0);
    EXPECT_EQ(g_pClientSession->roomListPage, 0);
    EXPECT_EQ(m_serverList.GetChosenChannel(), 0);

    // Hiding the screen cancels a pending switch; a texture reload starts none.
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kFirstChannelTabId + 2, 0, 0);
    (void)m_screen.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.m_nRequestedTab, 0);
    (void)m_screen.SetState(CGUIWindow::kStateShown);
    m_screen.LoadTextures(nullptr);
    m_clock.AdvanceMs(5000);
    (void)m_screen.Render(nullptr);
    ASSERT_TRUE(Pump([] { return true; }));
    EXPECT_EQ(Requests(kOpEnterChannel).size(), nEntered + 1);

    // With a reconnect key the channel request carries -1.
    g_LoginRecord.reconnectKey = 42;
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kFirstChannelTabId + 2, 0, 0);
    m_clock.AdvanceMs(2001);
    (void)m_screen.Render(nullptr);
    EXPECT_EQ(NextRequest(kOpEnterChannel, nEntered + 1), "-1");
}

TEST_F(RoomListOnServerTest, ASecondPlayersChannelChatArrivesInTheList) {
    ASSERT_NO_FATAL_FAILURE(EnterChannel("walker", kPassword));
    const int nBefore = m_screen.GetChatList().GetCount();
    CWireClient& alice = Player("alice");
    alice.Send("29696 3 -1 NULL alice\x1D>>\x1Dhello");
    ASSERT_TRUE(Pump([&] { return m_screen.GetChatList().GetCount() > nBefore; }));
    const std::string line = m_screen.GetChatList().GetLineText(m_screen.GetChatList().GetCount() - 1);
    EXPECT_NE(line.find("hello"), std::string::npos) << line;
}

}  // namespace
