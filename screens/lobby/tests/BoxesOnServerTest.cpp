// The boxes as the client's own session and packet handlers fill them, against the local test
// servers on loopback: a refused login in the warning box, and the lobby server's refusal of a
// room that does not exist in the message box. What is checked is what the boxes hold and show.
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "net/handlers/HandlerSet.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/services/LobbyScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/RoomRecords.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"

namespace {

constexpr const char* kServerPassword = "Walk3rSecret";

std::string BoxText(CMessageBox& box) {
    char sz[CGUIWindow::kTextSize];
    (void)box.GetTextControl().GetText(sz);
    return sz;
}

class BoxesOnServerTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        session_fakes::Reset();
        room_fakes::Reset();
        lobby_fakes::Reset();
        ASSERT_EQ(SetupDataFolders(), 1);
        for (const kvcontent::CTextRow& row : kvcontent::TextRows()) {
            const std::string chunk =
                std::string(row.szId) + " = [[" + reinterpret_cast<const char*>(row.szEnglish) + "]]";
            ASSERT_STREQ(RunScriptString(chunk.c_str()), "::PROCESS SUCCESS") << chunk;
        }
        g_LoginRecord = CLoginRecord{};
        g_nLoginMode = 0;
        g_ServerCount = 0;
        g_NetProgramState = CNetProgramState{};
        g_NetProgramState.handlers = &NetPacketHandlers();
        ResetAllSlots(nullptr);
        g_pClientSession = nullptr;
        g_pAuthConnection = nullptr;

        ASSERT_EQ(m_message.Create(nullptr), 1);
        ASSERT_EQ(m_warning.Create(nullptr), 1);
        for (CMessageBox* pBox : {&m_message, static_cast<CMessageBox*>(&m_warning)})
            pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        g_pMessageBox = &m_message;
        g_pWarningDlg = &m_warning;

        int nError = 0;
        ASSERT_TRUE(m_server.Start("127.0.0.1", {}, &nError)) << nError;
        ASSERT_TRUE(
            m_server.Core().AddAccount(kvserver::MakeAccount("walker", kServerPassword, "Walker", 31)));
        g_SessionEndpoints = CSessionEndpoints{};
        g_SessionEndpoints.peerPort = static_cast<short>(m_server.Ports().nPeer);
        g_ChannelType = 1;
        m_pServing = std::make_unique<lobby_test::CServingClock>(m_clock, m_server);
    }
    void TearDown() override {
        m_pServing.reset();
        if (g_pClientSession != nullptr) {
            g_pClientSession->Reset();
            delete g_pClientSession;
            g_pClientSession = nullptr;
        }
        g_pAuthConnection = nullptr;
        m_pAuth.reset();
        g_pMessageBox = nullptr;
        g_pWarningDlg = nullptr;
        g_SessionEndpoints = CSessionEndpoints{};
        g_NetProgramState = CNetProgramState{};
        g_ChannelType = -1;
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        LobbyBoxFixture::TearDown();
    }

    // The main loop's network part beside the server until done() holds; false after 2000 rounds.
    template <class F>
    bool Pump(F done) {
        return lobby_test::PumpBesideServer(m_server, done);
    }
    // The login screen's OK: a new authentication connection with the typed id and password.
    void LogIn(const char* szPassword) {
        g_pAuthConnection = nullptr;
        m_pAuth = std::make_unique<CAuthConnection>();
        g_pAuthConnection = m_pAuth.get();
        std::snprintf(m_pAuth->typedId, sizeof m_pAuth->typedId, "%s", "walker");
        std::snprintf(m_pAuth->typedPassword, sizeof m_pAuth->typedPassword, "%s", szPassword);
        ASSERT_TRUE(m_pAuth->Open("127.0.0.1", static_cast<short>(m_server.Ports().nAuth), m_hMainWnd));
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    platform::testing::FakeClock m_clock{1'000'000'000'000ull};
    kvserver::CLocalServer m_server;
    std::unique_ptr<lobby_test::CServingClock> m_pServing;
    std::unique_ptr<CAuthConnection> m_pAuth;
    CMessageBox m_message;
    CWarningDlg m_warning;
};

TEST_F(BoxesOnServerTest, ARefusedLoginAndARefusedJoinAreShownInTheirBoxes) {
    // A wrong password: the authentication server's -1 in the warning box.
    ASSERT_NO_FATAL_FAILURE(LogIn("not-it"));
    ASSERT_TRUE(Pump([&] { return m_warning.IsVisible() != 0; }));
    EXPECT_EQ(BoxText(m_warning), GetScriptString("m9") + "(-1)");
    EXPECT_EQ(m_warning.IsFocused(), 1);
    EXPECT_EQ(m_message.IsVisible(), 0);
    m_warning.SetStateImmediate(CGUIWindow::kStateHidden);

    // The right one, the listed server's lobby and the room host.
    ASSERT_NO_FATAL_FAILURE(LogIn(kServerPassword));
    ASSERT_TRUE(Pump([] { return g_ServerCount >= 1; }));
    g_pClientSession = new CClientSession();
    ASSERT_TRUE(g_pClientSession->SetServer(g_ServerTable[0].address,
                                            static_cast<short>(m_server.Ports().nLobby), m_hMainWnd));
    ASSERT_TRUE(g_pClientSession->lobby.Open(nullptr, 0));
    ASSERT_TRUE(
        Pump([] { return g_pClientSession->peers.joined != 0 && g_pClientSession->channelType == 1; }));
    EXPECT_EQ(m_message.IsVisible(), 0);

    // A room the server does not have: its refusal 94030 in the message box.
    ASSERT_TRUE(g_pClientSession->requests.SendJoinRoom(4321, "NULL"));
    ASSERT_TRUE(Pump([&] { return m_message.IsVisible() != 0; }));
    EXPECT_EQ(BoxText(m_message), GetScriptString("m18"));
    EXPECT_EQ(m_message.IsFocused(), 1);
    EXPECT_FALSE(m_message.IsWaiting());
    EXPECT_EQ(m_warning.IsVisible(), 0);
}

}  // namespace
