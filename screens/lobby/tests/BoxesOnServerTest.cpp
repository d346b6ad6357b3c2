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

std::string BoxText(CMessageBox& box) {
    char sz[CGUIWindow::kTextSize];
    (void)box.GetTextControl().GetText(sz);
    return sz;
}

class BoxesOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        session_fakes::Reset();
        room_fakes::Reset();
        lobby_fakes::Reset();
        ASSERT_EQ(m_message.Create(nullptr), 1);
        ASSERT_EQ(m_warning.Create(nullptr), 1);
        for (CMessageBox* pBox : {&m_message, static_cast<CMessageBox*>(&m_warning)})
            pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        g_pMessageBox = &m_message;
        g_pWarningDlg = &m_warning;
        g_ChannelType = 1;
    }
    void TearDown() override {
        g_pMessageBox = nullptr;
        g_pWarningDlg = nullptr;
        CLobbyServerFixture::TearDown();
    }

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
    ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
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
