/*
 * Puts a client and a local server side by side for a lobby test. SetUp clears the session globals
 * before the server starts; LogIn opens the authentication connection, and EnterLobby goes on from
 * there to a joined channel. Client code reaches both connections through raw globals, so the
 * fixture keeps g_pAuthConnection in step with m_pAuth and deletes g_pClientSession itself.
 */
#include "screens/lobby/tests/LobbyServerSupport.h"

#include <kv/fs/CurrentDir.h>

#include <cstdio>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "net/handlers/HandlerSet.h"
#include "net/services/LobbyScreens.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/RoomRecords.h"
#include "net/session/SessionEndpoints.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvserver/Accounts.h"

namespace lobby_test {

void CLobbyServerFixture::SetUp() {
    LobbyBoxFixture::SetUp();
    m_strSavedDir = platform::fs::GetThreadDirectory();
    ASSERT_EQ(SetupDataFolders(), 1);
    for (const kvcontent::CTextRow& row : kvcontent::TextRows()) {
        // Each row runs as its own assignment, such as m156 = [[OK]]. Long brackets keep quotes
        // and backslashes literal, but a text containing ]] would end the string early.
        const std::string chunk = std::string(row.szId) + " = [[" + reinterpret_cast<const char*>(row.szEnglish) + "]]";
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

    int nError = 0;
    ASSERT_TRUE(m_server.Start("127.0.0.1", {}, &nError)) << nError;
    ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("walker", kPassword, "Walker", 31)));
    g_SessionEndpoints = CSessionEndpoints{};
    // The cast keeps the 16 bits of the port: 50000 is stored as -15536.
    g_SessionEndpoints.peerPort = static_cast<short>(m_server.Ports().nPeer);
    m_pServing = std::make_unique<CServingClock>(m_clock, m_server);
}

void CLobbyServerFixture::TearDown() {
    m_pServing.reset();
    if (g_pClientSession != nullptr) {
        g_pClientSession->Reset();
        delete g_pClientSession;
        g_pClientSession = nullptr;
    }
    // Cleared before its owner, so a socket message arriving meanwhile finds null in
    // LobbyMainProc, not a dying connection.
    g_pAuthConnection = nullptr;
    m_pAuth.reset();
    g_SessionEndpoints = CSessionEndpoints{};
    g_NetProgramState = CNetProgramState{};
    g_ChannelType = -1;
    // The server's user list stays in the rows otherwise, and a later test's user list would draw
    // them with the game renderer outside its frame.
    ResetAllSlots(nullptr);
    for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
    (void)g_DataManager.finalize();
    platform::fs::SetThreadDirectory(m_strSavedDir);
    LobbyBoxFixture::TearDown();
}

void CLobbyServerFixture::LogIn(const char* szPassword, const char* szAccount) {
    // A second LogIn destroys the earlier connection in the next assignment, so the global must
    // not point at it then.
    g_pAuthConnection = nullptr;
    m_pAuth = std::make_unique<CAuthConnection>();
    g_pAuthConnection = m_pAuth.get();
    std::snprintf(m_pAuth->typedId, sizeof m_pAuth->typedId, "%s", szAccount);
    std::snprintf(m_pAuth->typedPassword, sizeof m_pAuth->typedPassword, "%s", szPassword);
    ASSERT_TRUE(m_pAuth->Open("127.0.0.1", static_cast<short>(m_server.Ports().nAuth), m_hMainWnd));
}

void CLobbyServerFixture::EnterLobby(int nChannel) {
    g_ChannelType = nChannel;
    // A failed ASSERT inside LogIn returns only from LogIn; this check stops EnterLobby as well.
    ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
    // The first row of g_ServerTable is read below, so the list must have arrived.
    ASSERT_TRUE(Pump([] { return g_ServerCount >= 1; }));
    g_pClientSession = new CClientSession();
    g_pClientSession->channelKind = nChannel;
    ASSERT_TRUE(g_pClientSession->SetServer(g_ServerTable[0].address, static_cast<short>(m_server.Ports().nLobby),
                                            m_hMainWnd));
    ASSERT_TRUE(g_pClientSession->lobby.Open(nullptr, 0));
    ASSERT_TRUE(Pump([nChannel] {
        return g_pClientSession->peers.joined != 0 && g_pClientSession->channelType == nChannel;
    }));
}

}  // namespace lobby_test
