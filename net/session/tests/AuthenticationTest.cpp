// The authentication result: refusals by login mode, the server list, the reconnect, and a whole
// login against loopback servers, with a marker password that must never surface.
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "ui/console/tests/fakes/ConsoleFakes.h"
#include "engine/trace/DebugTrace.h"
#include "net/keys/SessionKeys.h"
#include "net/session/AuthConnection.h"
#include "net/session/LoginRecord.h"
#include "net/session/PeerSession.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/SessionFixture.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <algorithm>
#include <string>

using platform::testing::CTestStream;
using platform::testing::CTestTcpServer;
using platform::testing::CTestUdpSocket;

namespace {

// Builds a successful result line: after the leading 1 come the account number 77, the names and
// password, the age 20, the grade and the number of servers, then the server entries. With grade 4
// and no servers it ends in "20 4 0 ". The count is taken from the list, so it matches the entries
// that follow.
std::string Success(int nGrade, const std::vector<std::string>& servers, const char* szPassword = "pw1") {
    std::string line = "1 77 3 user1 " + std::string(szPassword) + " nick 0 20 " + std::to_string(nGrade) +
                       " " + std::to_string(servers.size());
    for (const std::string& s : servers) line += " " + s;
    return line + " ";
}

class AuthenticationTest : public SessionFixture {};

TEST_F(AuthenticationTest, RefusalsByLoginMode) {
    // The result code, the login mode it arrives in, and the complete list of screen calls
    // expected, in order. An empty list means that nothing may be shown.
    struct Case {
        int result;
        int mode;
        std::vector<std::string> calls;
    };
    const std::string detail = "(-1)";  // nothing sets the detail value
    // One code can act differently by mode: 74070 hides the login and warns in mode 0, makes a
    // ChangeNick call in mode 1 and does nothing in mode 2.
    const Case cases[] = {
        {70101, 2, {"HideLogin", "Warning " + Text("m839")}},
        {70201, 1, {"HideLogin", "Warning " + Text("m9") + detail}},
        {72000, 0, {}},
        {72000, 1, {"ChangeNick " + Text("m133")}},
        {72010, 0, {"HideLogin", "Warning " + Text("m131") + detail}},
        {72010, 1, {}},
        {72020, 2, {"HideLogin", "Warning " + Text("m7") + detail}},
        {72030, 0, {"HideLogin", "Warning " + Text("m8")}},
        {73020, 1, {"HideLogin", "Warning " + Text("m129")}},
        {73030, 2, {"HideLogin", "Warning " + Text("m128")}},
        {74010, 0, {"HideLogin", "Warning " + Text("m136") + detail}},
        {74020, 1, {"HideLogin", "Warning " + Text("m_137") + detail}},
        {74030, 2, {"HideLogin", "Warning " + Text("m_138") + detail}},
        {74070, 0, {"HideLogin", "Warning " + Text("m134") + detail}},
        {74070, 1, {"ChangeNick " + Text("m134")}},
        {74070, 2, {}},
        {74100, 0, {"ChangeNick " + Text("m130")}},
        {74100, 2, {}},
        {74110, 1, {"ChangeNick " + Text("m132")}},
        {12345, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + " mode " + std::to_string(c.mode));
        // Reset for each case because the whole call list is compared, so calls left from the case
        // before would fail it.
        session_fakes::Reset();
        g_nLoginMode = c.mode;
        ProcessAuthentication(std::to_string(c.result).c_str());
        EXPECT_EQ(session_fakes::Calls(), c.calls);
    }
}

TEST_F(AuthenticationTest, ServerOrderByGrade) {
    // An entry is id, name, address, two numbers and the status. Ids 3, 4, 5, 6, 7 and 21
    // therefore have status 2, 1, 0, 4, 5 and 0.
    const std::vector<std::string> servers = {"3 a 10.0.0.3 1 9 2", "4 b 10.0.0.4 1 9 1",
                                              "5 c 10.0.0.5 1 9 0", "6 d 10.0.0.6 1 9 4",
                                              "7 e 10.0.0.7 1 9 5", "21 f 10.0.0.21 1 9 0"};
    struct Case {
        int grade;
        std::vector<int> order;
    };
    // Server 21 comes first although it is last in the line. Servers 4 and 5, of status 1 and 0,
    // follow in line order, and only grade 5 also gets 3, 6 and 7, whose status is 2 or more.
    const Case cases[] = {{4, {21, 4, 5}}, {5, {21, 4, 5, 3, 6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        session_fakes::Reset();
        ProcessAuthentication(Success(c.grade, servers).c_str());
        std::vector<int> order;
        // The prefix with its space is 10 characters long, so the text from position 10 starts
        // with the id, and stoi stops at the space after it.
        for (const std::string& call : session_fakes::CallsStartingWith("AddServer "))
            order.push_back(std::stoi(call.substr(10)));
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(session_fakes::Calls().front(), "ResetServers");
        EXPECT_EQ(session_fakes::CallsStartingWith("ShowServerList").size(), 1u);
        // The table holds all six servers for both grades; only the AddServer calls are filtered,
        // three of them for grade 4.
        EXPECT_EQ(g_ServerCount, 6);
    }
    EXPECT_STREQ(g_LoginRecord.nickname, "nick");
    EXPECT_EQ(g_LoginRecord.accountNumber, 77);
    EXPECT_EQ(g_LoginRecord.age, 20);
}

TEST_F(AuthenticationTest, GradeZeroIsPromotedByTheStoredAge) {
    struct Case {
        int age;
        int16_t grade;
    };
    // The line gives age 20 both times, so only g_nAgeValue can make the difference: 33 raises
    // grade 0 to 1, while 17 leaves it at 0.
    for (const Case& c : {Case{33, 1}, Case{17, 0}}) {
        g_nAgeValue = c.age;
        ProcessAuthentication(Success(0, {}).c_str());
        EXPECT_EQ(g_LoginRecord.grade, c.grade) << c.age;
    }
}

TEST_F(AuthenticationTest, BadLinesStayWithinTheirFields) {
    // The line announces and carries 101 servers, one more than the table keeps.
    std::string many;
    for (int i = 0; i < 101; ++i)
        many += " " + std::to_string(i) + " s" + std::to_string(i) + " 10.0.0.1 1 2 1";
    ProcessAuthentication(("1 77 3 u p n 0 20 2 101" + many + " ").c_str());
    EXPECT_EQ(g_ServerCount, 100);
    EXPECT_EQ(session_fakes::CallsStartingWith("AddServer").size(), 100u);  // the screen keeps its 10 itself

    const std::string longName(300, 'n');
    // The 300-character name fills the text fields, x, y and z stand where numbers belong, and the
    // count is the largest int although a single server follows. The stored count must therefore
    // come from the entries read, not from the number announced.
    ProcessAuthentication(("1 77 3 " + longName + " " + longName + " " + longName + " x y z 2147483647 1 " +
                           longName + " " + longName + " 1 1 1")
                              .c_str());
    // A length of size minus one shows that the text was cut to the field and kept its terminator.
    EXPECT_EQ(std::string(g_LoginRecord.password).size(), sizeof g_LoginRecord.password - 1);
    EXPECT_EQ(std::string(g_ServerTable[0].name).size(), sizeof g_ServerTable[0].name - 1);
    EXPECT_EQ(g_ServerCount, 1);

    // An empty line, lines that end early, a negative count, and three announced servers of which
    // the first breaks off. The bound of 1 also admits the count left by the long line above.
    for (const char* line : {"", "1", "1 x", "1 77 3 u p n 0 20 2 -5", "1 77 3 u p n 0 20 2 3 1 a"}) {
        SCOPED_TRACE(line);
        ProcessAuthentication(line);
        EXPECT_LE(g_ServerCount, 1);
    }
}

TEST_F(AuthenticationTest, ReconnectCases) {
    const std::vector<std::string> servers = {"4 a 127.0.0.1 1 9 1", "7 b 127.0.0.1 1 9 2"};
    // The key and server id go into the login record before the call, and started into
    // g_bLobbyConnectStarted. sessionLeft tells whether a client session remains afterwards,
    // confirmBox whether the confirm box is shown.
    struct Case {
        const char* name;
        int64_t key;
        int serverId;
        bool started;
        bool sessionLeft;
        bool confirmBox;
    };
    // Server 4 has status 1 and server 7 status 2. A key alone is not enough: the second case has
    // one, but its remembered server has status 1, so no box appears. The last two cases remember
    // server 7 and end in the box, without a session.
    const Case cases[] = {
        {"no reconnect key", -1, 7, false, false, false},
        {"remembered server of status 1", 7, 4, false, false, false},
        {"a connection already started", 7, 7, true, false, true},
        {"a server that does not answer", 7, 7, false, false, true},
    };
    // A port where nobody listens makes the last case fail to connect.
    g_SessionEndpoints.lobbyPort = static_cast<short>(platform::testing::FindClosedTcpPort());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_fakes::Reset();
        g_LoginRecord.reconnectKey = c.key;
        g_LoginRecord.reconnectServerId = c.serverId;
        // Set in each case, so that a value left by an earlier one cannot decide this one.
        g_bLobbyConnectStarted = c.started;
        ProcessAuthentication(Success(2, servers).c_str());
        EXPECT_EQ(g_pClientSession != nullptr, c.sessionLeft);
        const auto confirms = session_fakes::CallsStartingWith("Confirm");
        // This has to be an assertion, since confirms[0] is read below and must exist.
        ASSERT_EQ(confirms.size(), c.confirmBox ? 1u : 0u);
        if (c.confirmBox) {
            EXPECT_EQ(confirms[0], "Confirm " + Text("m1") + "|" + Text("m2") + "|30");
        }
        // The server list is shown in all four cases, with or without the box.
        EXPECT_EQ(session_fakes::CallsStartingWith("ShowServerList").size(), 1u);
    }
}

TEST_F(AuthenticationTest, ReconnectOpensTheLobbyOnTheRememberedServer) {
    CTestTcpServer lobby;
    // The test server chooses its own port, so the record must hold it before the result line is
    // processed.
    g_SessionEndpoints.lobbyPort = static_cast<short>(lobby.Port());
    g_LoginRecord.reconnectKey = 7;
    g_LoginRecord.reconnectServerId = 7;
    ProcessAuthentication(Success(2, {"7 b 127.0.0.1 1 9 2"}).c_str());
    ASSERT_NE(g_pClientSession, nullptr);
    EXPECT_TRUE(g_bLobbyConnectStarted);
    // The status is the last value of the server's entry, here 2.
    EXPECT_EQ(g_pClientSession->serverStatus, 2);
    EXPECT_TRUE(lobby.Accept().IsOpen());
}

// The window procedure's part for the authentication connection's socket notifications.
LRESULT AuthTestProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Without a connection object the notification falls through to the default procedure, so a
    // late one does no harm to a null pointer.
    if (uMsg == kAuthSocketMessage && g_pAuthConnection != nullptr) {
        g_pAuthConnection->OnSocketEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// Adds to the session fixture a window that receives the socket notifications, a UDP listener for
// the trace lines and a recorder of message boxes. LogIn plays the server's side of one login and
// leaves the connection object in m_pAuth for the test to examine.
class LoopbackLoginTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &AuthTestProc;
        wc.lpszClassName = "KvAuthTestWindow";
        (void)RegisterClassA(&wc);
        // The style has no WS_VISIBLE, so the window receives messages without appearing on the
        // screen.
        m_hWnd = CreateWindowExA(0, "KvAuthTestWindow", "auth", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        ASSERT_TRUE(m_trace.IsOpen());
        // Sends the trace output to this test's own listener; TearDown sets the port back to 0.
        CDebugTrace::SetPortForTests(m_trace.Port());
    }
    void TearDown() override {
        CDebugTrace::SetPortForTests(0);
        // The window goes before its class, because a class with a window still open cannot be
        // unregistered. The check covers a SetUp that failed before the window existed.
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvAuthTestWindow", nullptr);
        SessionFixture::TearDown();
    }
    // Pumps the window's messages until done() holds or two seconds pass.
    template <class F>
    bool PumpUntil(F done) {
        const DWORD nStart = GetTickCount();
        MSG msg{};
        while (!done()) {
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
            // it gives 512 milliseconds.
            if (GetTickCount() - nStart > 2000) return false;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(1);
        }
        return true;
    }
    // Logs in with the typed password against a loopback authentication server whose answer
    // sends the password back and lists two servers. Returns what the server received.
    std::string LogIn(const char* szPassword) {
        CTestTcpServer server;
        EXPECT_TRUE(server.IsListening());
        auto auth = std::make_unique<CAuthConnection>();
        // Set before Open, because AuthTestProc forwards notifications only while this pointer is
        // set.
        g_pAuthConnection = auth.get();
        std::snprintf(auth->typedId, sizeof auth->typedId, "%s", "user1");
        std::snprintf(auth->typedPassword, sizeof auth->typedPassword, "%s", szPassword);
        EXPECT_TRUE(auth->Open("127.0.0.1", static_cast<short>(server.Port()), m_hWnd));
        CTestStream stream = server.Accept();
        EXPECT_TRUE(stream.IsOpen());
        // The server speaks first, and the login line is awaited only after this. What the server
        // sends is coded with kServerKey, what it receives with kClientKey.
        EXPECT_TRUE(stream.SendBytes(Xor("0 4608 \n", kServerKey)));
        std::string received;
        // The line is gathered piece by piece up to its newline while the window is pumped in
        // between, since the client's socket events arrive as window messages.
        EXPECT_TRUE(PumpUntil([&] {
            received += Xor(stream.ReceiveBytes(1, 5), kClientKey);
            return received.find('\n') != std::string::npos;
        }));
        // The message number 4352 stands second in the server's line but first in the client's
        // request.
        const std::string answer =
            "0 4352 " + Success(2, {"5 alpha 127.0.0.1 10 100 0", "6 beta 127.0.0.1 20 100 1"}, szPassword) +
            "\n";
        EXPECT_TRUE(stream.SendBytes(Xor(answer, kServerKey)));
        EXPECT_TRUE(PumpUntil([&] { return !session_fakes::CallsStartingWith("ShowServerList").empty(); }));
        // Moving the pointer leaves the object at the address given to g_pAuthConnection and keeps
        // it alive after this function returns.
        m_pAuth = std::move(auth);
        return received;
    }

    HWND m_hWnd = nullptr;
    CTestUdpSocket m_trace;
    std::unique_ptr<CAuthConnection> m_pAuth;
    platform::testing::MessageBoxRecorder m_boxes;
};

TEST_F(LoopbackLoginTest, LoginFillsTheServerListAndTheLobbySaysHelloOnce) {
    // The login text and the empty nickname both go as NULL, so the profile value and age keep
    // their places.
    EXPECT_EQ(LogIn("pw1"), "4352 0 user1 pw1 NULL NULL 0 0 \n");
    EXPECT_EQ(session_fakes::CallsStartingWith("AddServer"),
              (std::vector<std::string>{"AddServer 5 alpha 127.0.0.1 10 100 0",
                                        "AddServer 6 beta 127.0.0.1 20 100 1"}));
    EXPECT_EQ(m_pAuth->connected, 0);  // closed once the player moves on to the list
    EXPECT_STREQ(g_LoginRecord.password, "pw1");

    CTestTcpServer lobbyServer;
    g_pClientSession = new CClientSession();
    ASSERT_TRUE(g_pClientSession->SetServer("127.0.0.1", static_cast<short>(lobbyServer.Port()), m_hWnd));
    // No address is passed here; the connection goes to the server given to SetServer just before.
    ASSERT_TRUE(g_pClientSession->lobby.Open(nullptr, 0));
    CTestStream lobby = lobbyServer.Accept();
    ASSERT_TRUE(lobby.IsOpen());
    std::string hello;
    // At most 50 rounds, so a hello that does not come fails the comparison below instead of
    // hanging the test.
    for (int i = 0; i < 50 && hello.find('\n') == std::string::npos; ++i) {
        g_pClientSession->lobby.Poll();
        hello += Xor(lobby.ReceiveBytes(64, 10), kClientKey);
    }
    // 24832 is 0x6100, the id the packet table lists for HandleHello.
    EXPECT_EQ(hello, std::string("24832 ") + kHelloToken + " 1 \n");
    // The nickname came in with the authentication answer, so this shows that it reached the
    // session's own slot.
    EXPECT_STREQ(g_pClientSession->ownSlot.profile.nickname, "nick");

    lobby.Close();
    // Polling goes on well after the close, so a client that handled the drop again on a later
    // poll would record ClearGameData more than once.
    for (int i = 0; i < 20; ++i) {
        g_pClientSession->lobby.Poll();
        Sleep(1);
    }
    EXPECT_EQ(std::count(fake::ConsoleSteps().begin(), fake::ConsoleSteps().end(),
                         "ClearGameData"),
              1);
    // The drop is told in the warning box, whose OK ends the session.
    EXPECT_EQ(session_fakes::CallsStartingWith("Warning").size(), 1u);
    EXPECT_TRUE(lobby.ReceiveBytes(64, 10).empty());  // no second hello came
}

TEST_F(LoopbackLoginTest, AMarkerPasswordNeverSurfaces) {
    // A distinctive text, so that finding it in some output points to the password and not to a
    // chance match.
    const std::string marker = "Zq7MarkerPw";
    EXPECT_NE(LogIn(marker.c_str()).find(marker), std::string::npos);  // it did go to the server
    // A refused second answer and a broken lobby connection add their own lines and boxes.
    ProcessAuthentication("72030");
    CClientSession session;
    CTestTcpServer lobbyServer;
    ASSERT_TRUE(session.lobby.Open("127.0.0.1", static_cast<short>(lobbyServer.Port())));
    // The disconnect is called directly with its reason set, so its messages are produced without
    // waiting for a real drop.
    session.lobby.m_byCloseReason = 2;
    session.lobby.OnDisconnect();
    m_pAuth->CheckAge();
    // A confirm round traces, so the trace listener below is known to hear this process.
    CPeerSession traced;
    CPeerInfo member;
    member.Set(7, 5, 3, 0);
    (void)traced.ConfirmPeer(member, 1, 5, 0);

    // The same search runs over the console, the log, the recorded screen calls, the message boxes
    // and the trace datagrams.
    auto contains = [&](const std::string& s) { return s.find(marker) != std::string::npos; };
    for (const std::string& line : ConsoleLines()) EXPECT_FALSE(contains(line)) << line;
    for (const std::string& line : LogLines()) EXPECT_FALSE(contains(line)) << line;
    for (const std::string& call : session_fakes::Calls()) EXPECT_FALSE(contains(call)) << call;
    for (const auto& box : m_boxes.Entries()) EXPECT_FALSE(contains(box.text) || contains(box.caption));
    std::string datagram;
    int nTraces = 0;
    // The loop ends at the first wait that brings no datagram, after those already queued have
    // been read.
    while (m_trace.ReceiveDatagram(datagram, 5)) {
        ++nTraces;
        EXPECT_FALSE(contains(datagram)) << datagram;
    }
    // Searching empty output would pass without proving anything, so the traces, the console and
    // the log must each have produced something.
    EXPECT_GE(nTraces, 2);
    EXPECT_FALSE(ConsoleLines().empty());
    EXPECT_FALSE(LogLines().empty());
}

}  // namespace
