// The user list as the client's own session and handlers fill it against the local test servers:
// the page requests its buttons send (as the server received them), and the players of channel 2,
// the session's own first and then a second account's, as the server's pages list them.
#include <kv/win32/Message.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/keys/SessionKeys.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/tests/WireClient.h"
#include "ui/panels/Levels.h"

using kvserver::testing::CWireClient;
using kvserver::testing::Tokens;

namespace {

constexpr int kUserListOpcode = 0x7100;

class UserListOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        g_ChannelType = 2;
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        g_ChannelType = 2;
        g_SessionEndpoints.lobbyPort = static_cast<short>(m_server.Ports().nLobby);
        kvserver::Account alice = kvserver::MakeAccount("alice", "pw-alice", "Alice", 11);
        alice.nExp = UI::GetLevelThreshold(3);
        ASSERT_TRUE(m_server.Core().AddAccount(alice));
        ASSERT_EQ(m_dlg.Create(nullptr), 1);
        (void)m_dlg.MoveWindow(757, 59, 256, 659);
        m_dlg.SetStateImmediate(CGUIWindow::kStateShown);
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)room_fakes::Renderer().EndScene();
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        m_server.RecordInto(nullptr);
        m_partners.clear();
        CLobbyServerFixture::TearDown();
        for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
    }

    // The login screen's OK, the answered server and its lobby, in channel 2.
    void EnterChannelTwo() {
        ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
        ASSERT_TRUE(Pump([] { return g_ServerCount >= 1; }));
        g_pClientSession = new CClientSession();
        ASSERT_TRUE(g_pClientSession->SetServer(g_ServerTable[0].address,
                                                static_cast<short>(m_server.Ports().nLobby), m_hMainWnd));
        ASSERT_TRUE(g_pClientSession->lobby.Open(nullptr, 0));
        ASSERT_TRUE(
            Pump([&] { return UserInChannelTwo() != nullptr && g_pClientSession->channelType == 2; }));
    }
    const kvserver::LobbyUser* UserInChannelTwo() {
        for (const kvserver::LobbyUser& u : m_server.Core().Users())
            if (u.nConnection >= 0 && u.nChannel == 2) return &u;
        return nullptr;
    }
    // Another account logged in on channel 2, speaking the request lines itself.
    void PartnerInChannelTwo(const std::string& strName) {
        std::string strAnswer;
        {
            CWireClient auth(m_server, m_server.Ports().nAuth);
            (void)auth.NextOf(0x1200);
            auth.Send("4352 0 " + strName + " pw-" + strName + " NULL Nick 0 20 NULL");
            strAnswer = auth.NextOf(0x1100);
            ASSERT_EQ(Tokens(strAnswer).at(2), "1");
        }
        m_partners.push_back(std::make_unique<CWireClient>(m_server, m_server.Ports().nLobby));
        CWireClient& p = *m_partners.back();
        p.Send(std::string("24832 ") + kHelloToken + " 1");
        ASSERT_EQ(Tokens(p.NextOf(0x6100)).at(2), "1");
        p.Send(kvserver::testing::LoginLine(strName, 11, strAnswer));
        ASSERT_EQ(Tokens(p.NextOf(0x6200)).at(2), "1");
        p.Send("28673 2");
        ASSERT_EQ(Tokens(p.NextOf(0x7001)).at(2), "1");
    }
    void Click(int nId) { (void)m_dlg.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0); }
    // The pages the server was asked for since the last call: once nExpected came (or the pump
    // gave up), a while longer for any that must not come.
    std::vector<std::string> TakePageRequests(std::size_t nExpected) {
        std::vector<std::string> pages;
        const auto collect = [&] {
            pages.clear();
            for (const kvserver::ReceivedLine& line : m_traffic.lines) {
                const std::vector<std::string> t = Tokens(line.text);
                if (t.size() >= 2 && t[0] == std::to_string(kUserListOpcode)) pages.push_back(t[1]);
            }
            return pages.size() >= nExpected;
        };
        (void)Pump(collect);
        int n = 0;
        (void)Pump([&] { return ++n > 50; });
        (void)collect();
        m_traffic.lines.clear();
        return pages;
    }
    // A user-list answer of one user on the page, as the server would send it.
    void PushPage(int nPage) {
        const kvserver::LobbyUser* pUser = UserInChannelTwo();
        ASSERT_NE(pUser, nullptr);
        kvserver::CLineWriter w(1, kUserListOpcode);
        w.Int(1)
            .Int(nPage)
            .Int(0)
            .Int(77)
            .Int(78)
            .Text("Ghost")
            .Int(0)
            .Text("")
            .Int(0)
            .Int(0)
            .Int(0)
            .Int(0)
            .Int(0);
        m_server.PushLine(pUser->nConnection, w.Finish());
        ASSERT_TRUE(Pump([&] { return g_pClientSession->userListPage == nPage; }));
    }
    const CRoomPlayerSlot* RecordNamed(const char* szNick) {
        for (const CRoomPlayerSlot& r : g_UserListRows)
            if (r.profile.playerId >= 0 && std::strcmp(r.profile.nickname, szNick) == 0) return &r;
        return nullptr;
    }
    int ShownRows() {
        int n = 0;
        for (int i = 0; i < CUserListDlg::kRows; ++i) n += m_dlg.GetRow(i).IsVisible();
        return n;
    }

    CUserListDlg m_dlg;
    kvserver::ReceivedTraffic m_traffic;
    std::vector<std::unique_ptr<CWireClient>> m_partners;
};

TEST_F(UserListOnServerTest, ThePageButtonsAskForCheckedPages) {
    ASSERT_NO_FATAL_FAILURE(EnterChannelTwo());
    m_server.RecordInto(&m_traffic);
    EXPECT_TRUE(TakePageRequests(0).empty());

    ASSERT_EQ(g_pClientSession->userListPage, 0);
    Click(CUserListDlg::kPreviousPageId);
    EXPECT_EQ(TakePageRequests(1), std::vector<std::string>{"0"}) << "before page 0 is page 0";

    ASSERT_NO_FATAL_FAILURE(PushPage(3));
    Click(CUserListDlg::kNextPageId);
    Click(CUserListDlg::kPreviousPageId);
    EXPECT_EQ(TakePageRequests(2), (std::vector<std::string>{"4", "2"}));

    // The server does not answer a page that far out: the page stays the pushed one.
    ASSERT_NO_FATAL_FAILURE(PushPage(INT_MAX));
    Click(CUserListDlg::kPreviousPageId);
    Click(CUserListDlg::kNextPageId);
    EXPECT_EQ(TakePageRequests(2), (std::vector<std::string>{"2147483646", "0"}))
        << "no page after the largest";

    Click(CUserListDlg::kMiddleButtonId);
    Click(CBaseDlg::kTitleButtonId);
    EXPECT_TRUE(TakePageRequests(0).empty());

    // Without a session the buttons send nothing, and nothing fails.
    CClientSession* pSession = g_pClientSession;
    g_pClientSession = nullptr;
    Click(CUserListDlg::kPreviousPageId);
    Click(CUserListDlg::kNextPageId);
    g_pClientSession = pSession;
    EXPECT_TRUE(TakePageRequests(0).empty());
}

TEST_F(UserListOnServerTest, TheChannelsPlayersAppearPageByPage) {
    ASSERT_NO_FATAL_FAILURE(EnterChannelTwo());
    const CRoomPlayerSlot& own = g_pClientSession->ownSlot;
    ASSERT_STREQ(own.profile.nickname, "Walker");

    Click(CUserListDlg::kPreviousPageId);  // page 0 again
    ASSERT_TRUE(Pump([&] { return RecordNamed("Walker") != nullptr; }));
    (void)m_dlg.Render(&room_fakes::Renderer());
    EXPECT_EQ(ShownRows(), 1);
    const CRoomPlayerSlot* pWalker = RecordNamed("Walker");
    ASSERT_NE(pWalker, nullptr);
    EXPECT_EQ(pWalker->profile.idNumber, own.profile.idNumber) << "the own row";
    EXPECT_EQ(CUserListDlg::LevelOf(*pWalker), UI::GetLevelFromExp(own.exp));

    // A second account enters channel 2; the next page answer lists it beside the own row.
    ASSERT_NO_FATAL_FAILURE(PartnerInChannelTwo("alice"));
    (void)m_dlg.Render(&room_fakes::Renderer());
    EXPECT_EQ(ShownRows(), 1) << "nothing changes before a page is asked for";
    Click(CUserListDlg::kPreviousPageId);
    ASSERT_TRUE(Pump([&] { return RecordNamed("Alice") != nullptr && RecordNamed("Walker") != nullptr; }));
    (void)m_dlg.Render(&room_fakes::Renderer());
    EXPECT_EQ(ShownRows(), 2);
    EXPECT_EQ(CUserListDlg::LevelOf(*RecordNamed("Alice")), 3);
    EXPECT_EQ(m_dlg.GetRow(2).IsVisible(), 0);
}

}  // namespace
