// The client's session classes alone (no packet handlers installed) against the local servers:
// the authentication connection with its result handling, the lobby connection's hello, the
// login request and the peer session's join of the room host. The walk through the lobby and a
// room with the handlers is in ClientRoomWalkThroughTest.cpp.
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/tests/SessionFixture.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/tests/WalkRecording.h"

#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

LRESULT WalkThroughProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == kAuthSocketMessage && g_pAuthConnection != nullptr) {
        g_pAuthConnection->OnSocketEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

class ClientWalkThrough : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &WalkThroughProc;
        wc.lpszClassName = "KvWalkThroughWindow";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvWalkThroughWindow", "walk", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        int nError = 0;
        ASSERT_TRUE(m_server.Start("127.0.0.1", {}, &nError)) << nError;
        m_server.RecordInto(kvserver::testing::WalkRecording());
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("walker", m_strPassword, "Walker", 31)));
    }
    void TearDown() override {
        g_pAuthConnection = nullptr;
        m_pAuth.reset();
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvWalkThroughWindow", nullptr);
        SessionFixture::TearDown();
    }
    // Pumps the window's messages and steps the server until done() holds (false after 3000 rounds).
    template <class F>
    bool PumpUntil(F done) {
        MSG msg{};
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            m_server.Step(1);
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        return done();
    }
    // Types the account and password into a new authentication connection and opens it.
    void LogIn(const char* szPassword) {
        session_fakes::Reset();
        g_pAuthConnection = nullptr;
        m_pAuth = std::make_unique<CAuthConnection>();
        g_pAuthConnection = m_pAuth.get();
        std::snprintf(m_pAuth->typedId, sizeof m_pAuth->typedId, "%s", "walker");
        std::snprintf(m_pAuth->typedPassword, sizeof m_pAuth->typedPassword, "%s", szPassword);
        ASSERT_TRUE(m_pAuth->Open("127.0.0.1", static_cast<short>(m_server.Ports().nAuth), m_hWnd));
    }

    HWND m_hWnd = nullptr;
    const std::string m_strPassword = "Walk3rSecret";
    kvserver::CLocalServer m_server;
    std::unique_ptr<CAuthConnection> m_pAuth;
};

TEST_F(ClientWalkThrough, LoginHelloAndHostJoin) {
    g_nLoginMode = 0;
    // A wrong password: the login screen goes and the warning box tells why.
    LogIn("not-it");
    ASSERT_TRUE(PumpUntil([] { return !session_fakes::CallsStartingWith("Warning").empty(); }));
    EXPECT_EQ(session_fakes::CallsStartingWith("Warning"),
              (std::vector<std::string>{"Warning " + Text("m9") + "(-1)"}));

    // The right one: the server list holds the local server, and the stored password is the
    // server's one-time token, not what was typed.
    LogIn(m_strPassword.c_str());
    ASSERT_TRUE(PumpUntil([] { return !session_fakes::CallsStartingWith("ShowServerList").empty(); }));
    EXPECT_EQ(session_fakes::CallsStartingWith("AddServer"),
              (std::vector<std::string>{"AddServer 21 Local 127.0.0.1 0 100 0"}));
    EXPECT_EQ(g_LoginRecord.accountNumber, 31);
    EXPECT_STRNE(g_LoginRecord.password, m_strPassword.c_str());
    EXPECT_EQ(std::strlen(g_LoginRecord.password), 16u);

    // The lobby: the connection says hello on its own; the login goes out as the hello answer's
    // handler will send it, and the server takes it.
    g_pClientSession = new CClientSession();
    ASSERT_TRUE(
        g_pClientSession->SetServer("127.0.0.1", static_cast<short>(m_server.Ports().nLobby), m_hWnd));
    ASSERT_TRUE(g_pClientSession->lobby.Open(nullptr, 0));
    ASSERT_TRUE(PumpUntil([] {
        g_pClientSession->lobby.Poll();
        return g_pClientSession->lobby.connected != 0;
    }));
    // The profile value and account flags go back as the authentication answer gave them.
    ASSERT_TRUE(g_pClientSession->requests.SendLogin(g_LoginRecord.accountNumber, -1, g_LoginRecord.accountId,
                                                     g_LoginRecord.nickname, g_LoginRecord.profileValue, 0, 0,
                                                     g_LoginRecord.accountFlags, -1, 0, 0, "NULL", -1));
    auto loggedIn = [&]() -> const kvserver::LobbyUser* {
        for (const kvserver::LobbyUser& u : m_server.Core().Users())
            if (u.nConnection >= 0) return &u;
        return nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] {
        g_pClientSession->lobby.Poll();
        return loggedIn() != nullptr;
    }));
    const int nConnection = loggedIn()->nConnection;
    const kvserver::LobbyUser user = *m_server.Core().UserOf(nConnection);

    // The room host: the client's join waits for its answer while the server runs beside it.
    std::atomic<bool> bStop{false};
    std::thread host([&] {
        while (!bStop) m_server.Step(1);
    });
    // The fixture's clock makes the join's 1 ms pauses instant, so an answer may come after the
    // join has given up; like the login handler, try again while the result is 10060.
    int nJoin = 0;
    for (int nAttempt = 0; nAttempt < 50 && nJoin != 1; ++nAttempt)
        nJoin =
            g_pClientSession->peers.JoinHost("127.0.0.1", static_cast<short>(m_server.Ports().nPeer),
                                             user.nPlayerId, static_cast<uint32_t>(user.nIdNumber), true, 40);
    bStop = true;
    host.join();
    EXPECT_EQ(nJoin, 1);
    ASSERT_NE(m_server.Core().UserOf(nConnection), nullptr);
    EXPECT_TRUE(m_server.Core().UserOf(nConnection)->bUdpJoined);

    g_pClientSession->Reset();
    delete g_pClientSession;
    g_pClientSession = nullptr;
}

}  // namespace
