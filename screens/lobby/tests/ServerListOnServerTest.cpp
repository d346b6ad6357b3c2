// The server list as the client's own session and packet handlers fill and use it, against the
// local test servers on loopback: the authentication answer's server on the list, and the pick of
// it, a channel and the connect button taking the account into that channel of the lobby server.
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "net/handlers/HandlerSet.h"
#include "net/services/LobbyScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/RoomRecords.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"

namespace {

class ServerListOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        g_bLobbyConnectStarted = false;
        g_dwLastServerConnectTime = 0;
        g_ChannelType = -1;
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        g_SessionEndpoints.lobbyPort = static_cast<short>(m_server.Ports().nLobby);
        ASSERT_EQ(m_screen.Create(nullptr), 1);
        m_screen.SetStateImmediate(CGUIWindow::kStateHidden);
        ASSERT_EQ(m_warning.Create(nullptr), 1);
        m_warning.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pServerListDlg = &m_screen;
        g_pWarningDlg = &m_warning;
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)room_fakes::Renderer().EndScene();
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        g_pServerListDlg = nullptr;
        g_pWarningDlg = nullptr;
        CLobbyServerFixture::TearDown();
        g_bLobbyConnectStarted = false;
        g_dwLastServerConnectTime = 0;
    }

    CServerListDlg m_screen;
    CWarningDlg m_warning;
};

TEST_F(ServerListOnServerTest, TheAnsweredServerTakesTheAccountIntoTheChosenChannel) {
    // The login screen's OK: the authentication answer fills and shows the list.
    ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
    ASSERT_TRUE(Pump([&] { return m_screen.IsVisible() != 0; }));
    const CServerListEntry& e = m_screen.GetEntry(0);
    ASSERT_EQ(e.free, 0);
    EXPECT_STREQ(e.name, "Local");
    EXPECT_EQ(e.index, 21);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(m_screen.GetEntry(1).free, 1) << "the server answers one server";
    CServerListDlg::CEntryTexts texts;
    ASSERT_TRUE(m_screen.GetEntryTexts(0, texts));
    ASSERT_NE(texts.szStatus, nullptr);
    EXPECT_EQ(std::string(texts.szStatus), GetScriptString("m883")) << "a special server";
    EXPECT_EQ(texts.statusColour[1], 255);

    // The server, channel 2 and the connect button.
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstServerId, 0, 0);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstChannelId + 1, 0, 0);
    EXPECT_EQ(g_ChannelType, 2);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kConnectId, 0, 0);
    ASSERT_NE(g_pClientSession, nullptr) << "the lobby connection opened";
    EXPECT_TRUE(g_bLobbyConnectStarted);
    EXPECT_EQ(g_pClientSession->serverIndex, 21);
    EXPECT_EQ(g_pClientSession->specialServer, 1);
    // The hello, the lobby login and the channel request run; the server holds the account there.
    const auto inChannelTwo = [&] {
        const auto& users = m_server.Core().Users();
        return std::any_of(users.begin(), users.end(), [](const kvserver::LobbyUser& u) { return u.nChannel == 2; });
    };
    ASSERT_TRUE(Pump(inChannelTwo));
    EXPECT_EQ(m_server.Core().Users().size(), 1u);
    EXPECT_EQ(m_warning.IsVisible(), 0);
}

}  // namespace
