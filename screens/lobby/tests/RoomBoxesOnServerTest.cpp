// The room password, invitation and invite boxes as the client's own session sends their requests
// to the local test servers on loopback, with rooms made by other players speaking the wire
// themselves. What is checked is what the server received, and what the replies made of the boxes.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/keys/SessionKeys.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/InvitationDlg.h"
#include "screens/lobby/InviteDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/RoomPasswordDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/tests/WireClient.h"
#include "ui/console/Console.h"
#include "ui/toolkit/WindowManager.h"

namespace {

using kvserver::testing::CWireClient;
using kvserver::testing::Tokens;

constexpr int kJoinOpcode = 0x7310;
constexpr int kEntryOpcode = 0x7330;
constexpr int kInviteOpcode = 0x7350;

std::string LineResultOf(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    return t.size() >= 3 ? t[2] : "";
}

std::string ShownTextOf(CGUIWindow& w) {
    char sz[CGUIWindow::kTextSize];
    (void)w.GetText(sz);
    return sz;
}

class RoomBoxesOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        session_fakes::Reset();
        room_fakes::Reset();
        lobby_fakes::Reset();
        for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
        ASSERT_EQ(m_message.Create(nullptr), 1);
        ASSERT_EQ(m_password.Create(nullptr), 1);
        ASSERT_EQ(m_invitation.Create(nullptr), 1);
        ASSERT_EQ(m_invite.Create(nullptr), 1);
        // Away from the point (0, 0) that a key message's lParam of 0 names.
        (void)m_invite.MoveWindow(396, 270, 430, 271);
        for (CBaseDlg* pBox : std::initializer_list<CBaseDlg*>{&m_message, &m_password, &m_invitation, &m_invite})
            pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        g_pMessageBox = &m_message;
        g_pRoomPasswordDlg = &m_password;
        g_pInvitationDlg = &m_invitation;
        g_pInviteDlg = &m_invite;
        g_pConsole = &m_console;
        g_ChannelType = 1;
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("alice", "pw-alice", "Alice", 11)));
        m_server.RecordInto(&m_traffic);
    }
    void TearDown() override {
        m_server.RecordInto(nullptr);
        g_pConsole = nullptr;
        g_pMessageBox = nullptr;
        g_pRoomPasswordDlg = nullptr;
        g_pInvitationDlg = nullptr;
        g_pInviteDlg = nullptr;
        m_partners.clear();
        for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
        CLobbyServerFixture::TearDown();
    }

    // The login screen, the server list and the lobby of channel 1, as the handlers drive them.
    void EnterLobby() {
        ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
        ASSERT_TRUE(Pump([] { return g_ServerCount >= 1; }));
        g_pClientSession = new CClientSession();
        ASSERT_TRUE(g_pClientSession->SetServer(g_ServerTable[0].address,
                                                static_cast<short>(m_server.Ports().nLobby), m_hMainWnd));
        ASSERT_TRUE(g_pClientSession->lobby.Open(nullptr, 0));
        ASSERT_TRUE(
            Pump([] { return g_pClientSession->peers.joined != 0 && g_pClientSession->channelType == 1; }));
    }

    // Another player in the lobby of channel 1, speaking the request lines itself.
    CWireClient& Partner(const std::string& strName, int nNumber) {
        std::string strAnswer;
        {
            CWireClient auth(m_server, m_server.Ports().nAuth);
            EXPECT_EQ(LineResultOf(auth.NextOf(0x1200)), "1");
            auth.Send("4352 0 " + strName + " pw-" + strName + " NULL Nick 0 20 NULL");
            strAnswer = auth.NextOf(0x1100);
        }
        m_partners.push_back(std::make_unique<CWireClient>(m_server, m_server.Ports().nLobby));
        CWireClient& p = *m_partners.back();
        p.Send(std::string("24832 ") + kHelloToken + " 1");
        EXPECT_EQ(LineResultOf(p.NextOf(0x6100)), "1");
        p.Send(kvserver::testing::LoginLine(strName, nNumber, strAnswer));
        EXPECT_EQ(LineResultOf(p.NextOf(0x6200)), "1");
        p.Send("28673 1");
        EXPECT_EQ(LineResultOf(p.NextOf(0x7001)), "1");
        return p;
    }

    // Alice's room (her line 0x7300 as written), its number; -1 when the server refused it.
    int AliceOpens(const std::string& strCreateLine) {
        if (m_pAlice == nullptr) m_pAlice = &Partner("alice", 11);
        m_pAlice->Send(strCreateLine);
        const std::vector<std::string> created = Tokens(m_pAlice->NextOf(0x7300));
        return created.size() >= 5 && created[2] == "1" ? std::stoi(created[4]) : -1;
    }

    // The client's page 0 as the room list asks for it, until the room shows in its row.
    void LoadPageWith(int nRoom) {
        ASSERT_TRUE(g_pClientSession->requests.RequestRoomList(0, 0, 0));
        ASSERT_TRUE(Pump([&] { return g_RoomListRows[nRoom].roomNumber == nRoom; }));
    }

    // The lines of the opcode the server received from the client's lobby connection, in order.
    std::vector<std::string> Received(int nOpcode) {
        std::vector<std::string> out;
        for (const kvserver::ReceivedLine& line : m_traffic.lines) {
            const std::vector<std::string> t = Tokens(line.text);
            if (line.kind == kvserver::ConnectionKind::kLobby && line.nConnection == ClientConnection() &&
                !t.empty() && t[0] == std::to_string(nOpcode))
                out.push_back(line.text);
        }
        return out;
    }
    // The server's number of the client's lobby connection.
    int ClientConnection() {
        for (const kvserver::LobbyUser& u : m_server.Core().Users()) {
            const kvserver::Account* pAccount = u.nConnection >= 0 ? m_server.Core().AccountOf(u) : nullptr;
            if (pAccount != nullptr && pAccount->strName == "walker") return u.nConnection;
        }
        return -1;
    }
    // Lets the server and the client run a few rounds, for lines that must not come.
    void PumpAWhile() {
        int n = 0;
        (void)Pump([&] { return ++n > 30; });
    }
    // A click of the box's button, as its control reports it.
    static void Click(CBaseDlg& box, int nId) { (void)box.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0); }
    bool ConsoleHas(const char* szLine) {
        for (int i = 0; i < m_console.GetLineCount(); ++i)
            if (std::string(m_console.GetLine(i)) == szLine) return true;
        return false;
    }

    CMessageBox m_message;
    CRoomPasswordDlg m_password;
    CInvitationDlg m_invitation;
    CInviteDlg m_invite;
    CConsole m_console;
    kvserver::ReceivedTraffic m_traffic;
    std::vector<std::unique_ptr<CWireClient>> m_partners;
    CWireClient* m_pAlice = nullptr;
};

TEST_F(RoomBoxesOnServerTest, TheLockedRoomIsJoinedWithItsPasswordAndOnlyOnce) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    const int nDen = AliceOpens("29440 Den 1 secret 0 2 0 0 0");
    ASSERT_GE(nDen, 0);
    ASSERT_LT(nDen, kRoomListRows);
    ASSERT_NO_FATAL_FAILURE(LoadPageWith(nDen));
    ASSERT_EQ(g_RoomListRows[nDen].locked, 1);

    m_password.Open(nDen, CRoomPasswordDlg::kModeJoin);
    EXPECT_EQ(m_password.IsVisible(), 1);
    EXPECT_EQ(m_password.GetRoomNumber(), nDen);
    EXPECT_EQ(m_password.GetRoomLocked(), 1);

    // OK with nothing typed: the confirmation box with "m232" is answered, nothing is sent.
    std::string strAsked;
    ui_fake::ScriptMainLoop({{WM_USER, 0, 0}, lobby_test::KeyDown(VK_RETURN)}, [&](UINT msg, WPARAM w, LPARAM l) {
        if (msg != WM_USER) return Dispatch(msg, w, l);
        std::vector<CGUIWindow*> shown;
        (void)GUI::GetVisibleWindows(shown);
        for (CGUIWindow* pWindow : shown)
            if (auto* pConfirm = dynamic_cast<CConfirmBox*>(pWindow)) strAsked = ShownTextOf(pConfirm->GetTextControl());
    });
    Click(m_password, CBaseDlg::kOkId);
    EXPECT_EQ(strAsked, GetScriptString("m232"));
    EXPECT_EQ(m_password.m_nRowIndex, nDen) << "the row is kept for the next OK";
    EXPECT_EQ(m_password.IsVisible(), 1);
    ui_fake::ScriptMainLoop({}, nullptr);

    // A wrong password: the server's refusal 94100 in the message box, and the join replies hide the box.
    (void)m_password.GetPasswordInput().SetEditText("wrong");
    Click(m_password, CBaseDlg::kOkId);
    EXPECT_EQ(m_password.m_nRowIndex, -1);
    ASSERT_TRUE(Pump([&] { return m_message.IsVisible() != 0; }));
    EXPECT_EQ(ShownTextOf(m_message.GetTextControl()), GetScriptString("m15"));
    EXPECT_EQ(m_password.GetFadeMode(), CBaseDlg::kFadeOut) << "the refusal hides the box";
    ASSERT_EQ(Received(kJoinOpcode).size(), 1u);
    EXPECT_EQ(Tokens(Received(kJoinOpcode)[0]), (std::vector<std::string>{"29456", std::to_string(nDen), "wrong"}));

    // OK again after the refused join, without a row: nothing goes out.
    Click(m_password, CBaseDlg::kOkId);
    PumpAWhile();
    EXPECT_EQ(Received(kJoinOpcode).size(), 1u);

    // Opened again with the right password: the room, shown through the room lobby's seam.
    m_message.SetStateImmediate(CGUIWindow::kStateHidden);
    m_password.Open(nDen, CRoomPasswordDlg::kModeJoin);
    (void)m_password.GetPasswordInput().SetEditText("secret");
    Click(m_password, CBaseDlg::kOkId);
    ASSERT_TRUE(Pump([&] { return g_pClientSession->ownSlot.roomNumber == nDen; }));
    ASSERT_EQ(Received(kJoinOpcode).size(), 2u);
    EXPECT_EQ(Tokens(Received(kJoinOpcode)[1]), (std::vector<std::string>{"29456", std::to_string(nDen), "secret"}));
    EXPECT_EQ(m_message.IsVisible(), 0);
    EXPECT_FALSE(ConsoleHas("JoinRoom Packet Send Fail!"));
}

TEST_F(RoomBoxesOnServerTest, TheRoomShownWhenTheBoxOpenedIsTheOneEnteredThoughThePageChanged) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    const int nDen = AliceOpens("29440 Den 1 secret 0 2 0 0 0");
    ASSERT_EQ(nDen, 0) << "the first room of the server";
    ASSERT_NO_FATAL_FAILURE(LoadPageWith(nDen));

    // The observer entry of the room in row 0 ...
    m_password.Open(0, CRoomPasswordDlg::kModeObserve);
    // ... then page 1 arrives, with room 8 in row 0.
    kvserver::CLineWriter page(0, 0x7200);
    page.Int(1).Int(1).Int(0).Int(8);
    page.Int(0).Int(0).Int(0).Text("Other").Int(1).Int(8).Int(8).Int(2).Int(3).Int(2).Int(0).Int(2).Int(4).Int(0);
    page.Int(0).Int(0).Int(0).Text("0");
    m_server.PushLine(ClientConnection(), page.Finish());
    ASSERT_TRUE(Pump([] { return g_RoomListRows[0].roomNumber == 8; }));

    (void)m_password.GetPasswordInput().SetEditText("secret");
    Click(m_password, CBaseDlg::kOkId);
    ASSERT_TRUE(Pump([&] { return !Received(kEntryOpcode).empty(); }));
    EXPECT_EQ(Tokens(Received(kEntryOpcode)[0]), (std::vector<std::string>{"29488", "1", "0", "secret"}));
    EXPECT_TRUE(Received(kJoinOpcode).empty());
    EXPECT_EQ(m_password.m_nRowIndex, -1);

    // A row that was empty when the box opened has no room to enter: nothing goes out.
    m_password.Open(5, CRoomPasswordDlg::kModeJoin);
    (void)m_password.GetPasswordInput().SetEditText("secret");
    Click(m_password, CBaseDlg::kOkId);
    PumpAWhile();
    EXPECT_TRUE(Received(kJoinOpcode).empty());
    EXPECT_EQ(Received(kEntryOpcode).size(), 1u);
}

TEST_F(RoomBoxesOnServerTest, APasswordTheBuilderRefusesIsLoggedAndNotSent) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    const int nDen = AliceOpens("29440 Den 1 secret 0 2 0 0 0");
    ASSERT_NO_FATAL_FAILURE(LoadPageWith(nDen));
    m_password.Open(nDen, CRoomPasswordDlg::kModeJoin);
    // The input holds 18 characters when typed; a text set by code is not cut, so the builder's
    // own limit shows.
    (void)m_password.GetPasswordInput().SetEditText(std::string(100, 'p').c_str());
    Click(m_password, CBaseDlg::kOkId);
    PumpAWhile();
    EXPECT_TRUE(Received(kJoinOpcode).empty());
    EXPECT_TRUE(ConsoleHas("JoinRoom Packet Send Fail!"));
    EXPECT_EQ(m_password.m_nRowIndex, -1);
    EXPECT_EQ(m_password.IsVisible(), 1) << "nothing else changes";
    EXPECT_EQ(m_message.IsVisible(), 0);
}

TEST_F(RoomBoxesOnServerTest, AnInvitationFromTheWireIsShownAndItsOkJoinsWithTheStoredPassword) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    const int nDen = AliceOpens("29440 Den 1 secret 0 2 0 0 0");
    ASSERT_GE(nDen, 0);

    // The server does not relay invitations: the line the client would get, pushed to it.
    kvserver::CLineWriter invitation(0, kInviteOpcode);
    invitation.Int(1).Int(0);                                               // result, kind 0
    invitation.Int(0).Int(77).Int(12345).Text("Alice").Int(0).Int(0).Int(0).Text("NULL");
    invitation.Int(0).Int(0).Int(900).Text("come").Int(nDen).Text("secret");  // icons, exp, text, room
    m_server.PushLine(ClientConnection(), invitation.Finish());
    ASSERT_TRUE(Pump([&] { return m_invitation.IsVisible() != 0; }));
    EXPECT_EQ(ShownTextOf(m_invitation), GetScriptString("m875"));
    EXPECT_EQ(ShownTextOf(m_invitation.GetTextControl()), "Alice" + GetScriptString("m22"));
    EXPECT_EQ(m_invitation.m_nRoomNumber, nDen);
    EXPECT_STREQ(m_invitation.m_szPassword, "secret");
    EXPECT_EQ(m_invitation.GetIcon1().IsVisible(), 1);
    EXPECT_EQ(m_invitation.GetIcon2().IsVisible(), 0);

    Click(m_invitation, CBaseDlg::kOkId);
    EXPECT_EQ(m_invitation.m_szPassword[0], '\0');
    EXPECT_EQ(std::count(std::begin(m_invitation.m_szPassword), std::end(m_invitation.m_szPassword), '\0'),
              CInvitationDlg::kPasswordBytes)
        << "every byte of the stored password is wiped";
    EXPECT_EQ(m_invitation.GetFadeMode(), CBaseDlg::kFadeOut);
    ASSERT_TRUE(Pump([&] { return g_pClientSession->ownSlot.roomNumber == nDen; }));
    ASSERT_EQ(Received(kJoinOpcode).size(), 1u);
    EXPECT_EQ(Tokens(Received(kJoinOpcode)[0]), (std::vector<std::string>{"29456", std::to_string(nDen), "secret"}));
}

TEST_F(RoomBoxesOnServerTest, TheInviteBoxSendsTheNicknameOrNullWithTheTextAndCloses) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    m_invite.Open("Bring a friend");
    EXPECT_STREQ(m_invite.m_szMessage, "Bring a friend");
    (void)m_invite.GetNicknameInput().SetEditText("Alice");
    Click(m_invite, CBaseDlg::kOkId);
    EXPECT_EQ(m_invite.GetFadeMode(), CBaseDlg::kFadeOut);

    m_invite.SetStateImmediate(CGUIWindow::kStateHidden);
    m_invite.Open("again");
    (void)m_invite.GetNicknameInput().SetEditText("");
    Dispatch(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_invite.GetFadeMode(), CBaseDlg::kFadeOut);

    ASSERT_TRUE(Pump([&] { return Received(kInviteOpcode).size() >= 2; }));
    // Blanks travel as 0x1D inside a text.
    std::string strText = GetScriptString("m350");
    std::replace(strText.begin(), strText.end(), ' ', '\x1D');
    const std::vector<std::string> lines = Received(kInviteOpcode);
    EXPECT_EQ(Tokens(lines[0]), (std::vector<std::string>{"29520", "Alice", strText}));
    EXPECT_EQ(Tokens(lines[1]), (std::vector<std::string>{"29520", "NULL", strText}));
    PumpAWhile();
    EXPECT_EQ(Received(kInviteOpcode).size(), 2u);
}

}  // namespace
