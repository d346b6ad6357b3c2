// A typed line through the local test servers on loopback: the client authenticates, logs in to
// the lobby and enters channel 1 with its own session classes; what it types in the room list
// reaches the server as a chat request, and the server's relay comes back through the client's
// chat handler to the chat box on screen.
#include <kv/testing/FakeClock.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "game/leveldata/LevelFlags.h"
#include "net/handlers/LobbyHandlers.h"
#include "net/services/BattleNotice.h"
#include "net/services/LobbyScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "ui/panels/ChatInput.h"
#include "ui/panels/tests/ChatTestSupport.h"
#include "ui/panels/tests/fakes/ChatScreensFake.h"

// The chat handler's own lines of the lobby screens: the room list's plain chat line and the
// announcement, recorded with the chat input's screens.
void LobbyScreens::AddRoomListChat(const char* szText) {
    chat_fakes::Calls().push_back(std::string("RoomListLine ") + szText);
}
void LobbyScreens::ShowAnnouncement(const char* szTitle, const char* szText) {
    chat_fakes::Calls().push_back(std::string("Announcement ") + szTitle + "|" + szText);
}
// The session's notice handler beside the chat's: a notice in a battle is recorded too.
void LobbyScreens::ShowBattleNotice(const char* szText) {
    chat_fakes::Calls().push_back(std::string("BattleNotice ") + szText);
}

namespace {

constexpr const char* kChatWindowClass = "KvChatServerWindow";

LRESULT ChatServerProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == kAuthSocketMessage && g_pAuthConnection != nullptr) {
        g_pAuthConnection->OnSocketEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// The client's handlers of the lobby chat alone: the relayed line is what this test follows.
constexpr CServerPacketBinding kChatHandlerRows[] = {{0x7400, &HandleChat}};
const CPacketHandlerSet kChatHandlers{kChatHandlerRows, 1, nullptr, 0};

class ChatServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(chat_test::LoadEnglishTexts());
        chat_fakes::Reset();
        session_fakes::Reset();
        g_bLevelLoaded = 0;
        g_LoginRecord = CLoginRecord{};
        g_nLoginMode = 0;
        g_pClientSession = nullptr;
        std::memset(g_WhisperNames, 0, sizeof g_WhisperNames);
        m_pSavedHandlers = g_NetProgramState.handlers;
        g_NetProgramState.handlers = &kChatHandlers;

        WNDCLASSA wc{};
        wc.lpfnWndProc = &ChatServerProc;
        wc.lpszClassName = kChatWindowClass;
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, kChatWindowClass, "chat", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        int nError = 0;
        ASSERT_TRUE(m_server.Start("127.0.0.1", {}, &nError)) << nError;
        m_server.RecordInto(&m_traffic);
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("demo1", m_strPassword, "Demo1", 1)));
    }
    void TearDown() override {
        if (g_pClientSession != nullptr) {
            g_pClientSession->Reset();
            delete g_pClientSession;
            g_pClientSession = nullptr;
        }
        g_pAuthConnection = nullptr;
        m_pAuth.reset();
        m_server.RecordInto(nullptr);
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA(kChatWindowClass, nullptr);
        g_NetProgramState.handlers = m_pSavedHandlers;
        chat_fakes::DropScreens();
    }
    // Pumps the window's messages, the lobby connection and the servers until done() holds (false
    // after 3000 rounds).
    template <class F>
    bool PumpUntil(F done) {
        MSG msg{};
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            m_server.Step(1);
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            if (g_pClientSession != nullptr) g_pClientSession->lobby.Poll();
        }
        return done();
    }
    const kvserver::LobbyUser* LoggedIn() {
        for (const kvserver::LobbyUser& u : m_server.Core().Users())
            if (u.nConnection >= 0) return &u;
        return nullptr;
    }
    // The chat request lines the lobby server received.
    std::vector<std::string> ChatRequests() const {
        std::vector<std::string> out;
        for (const kvserver::ReceivedLine& line : m_traffic.lines)
            if (line.kind == kvserver::ConnectionKind::kLobby && line.text.rfind("29696 ", 0) == 0)
                out.push_back(line.text.substr(0, line.text.find_last_not_of(" \r\n") + 1));
        return out;
    }

    platform::testing::FakeClock m_clock;
    HWND m_hWnd = nullptr;
    const std::string m_strPassword = kvserver::RandomPassword();
    kvserver::CLocalServer m_server;
    kvserver::ReceivedTraffic m_traffic;
    std::unique_ptr<CAuthConnection> m_pAuth;
    const CPacketHandlerSet* m_pSavedHandlers = nullptr;
};

TEST_F(ChatServerTest, RoomListChatGoesToTheServerAndComesBack) {
    // The login screen's account and password, then the lobby of the listed server.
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
    ASSERT_TRUE(PumpUntil([&] { return LoggedIn() != nullptr; }));
    ASSERT_TRUE(session.requests.SendEnterChannel(1));
    ASSERT_TRUE(PumpUntil([&] { return LoggedIn()->nChannel == 1; }));
    ASSERT_STREQ(session.ownSlot.profile.nickname, "Demo1");

    // Typed in the room list: one chat request of type 3 with the nickname in front.
    chat_fakes::State().bRoomListVisible = true;
    ASSERT_EQ(UI::SendChat("hello", UI::kChatKindAll), 1);
    ASSERT_TRUE(PumpUntil([&] { return !ChatRequests().empty(); }));
    const std::vector<std::string> requests = ChatRequests();
    ASSERT_EQ(requests.size(), 1u);
    std::string shownLine = requests[0];
    for (std::size_t at = 0; (at = shownLine.find('\x1D', at)) != std::string::npos;)
        shownLine.replace(at, 1, "<1D>");
    std::printf("the lobby server received: %s\n", shownLine.c_str());
    EXPECT_EQ(requests[0], "29696 3 0 NULL " + chat_test::Escaped("Demo1      >> hello"));

    // The relay: a room-list line goes to the room list's chat, and a whisper to oneself comes
    // back as the orange "whisper sent" line of the chat box on screen.
    ASSERT_TRUE(PumpUntil([] { return !chat_fakes::Calls().empty(); }));
    EXPECT_EQ(chat_fakes::Calls(), std::vector<std::string>{"RoomListLine Demo1      >> hello"});
    chat_fakes::Calls().clear();
    ASSERT_EQ(UI::SendChat("\"Demo1 to me", UI::kChatKindAll), 1);
    const std::string shown = "RoomListChat 255 178 0 Demo1" + GetScriptString("m25");
    ASSERT_TRUE(PumpUntil([&] { return !chat_fakes::Calls().empty(); }));
    EXPECT_EQ(chat_fakes::Calls(), std::vector<std::string>{shown});
    EXPECT_STREQ(g_WhisperNames[0], "Demo1");
}

}  // namespace
