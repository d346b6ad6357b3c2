/*
 * Runs the socket calls against loopback peers and checks return values and last errors for
 * connect, select, send, recv, name lookup and datagrams. Peers come from the test helpers, so
 * each test can choose the moment its peer answers, resets or closes. One probe object runs its
 * calls while the program's statics are being constructed, and a test later reads the results it
 * stored. The select tests also pin down how the socket sets themselves behave, since code may
 * read their count and array directly.
 */
#include <kv/testing/LoopbackPeers.h>
#include <kv/winsock/AsyncSelect.h>
#include <kv/winsock/WinSock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using platform::testing::CTestStream;
using platform::testing::CTestTcpServer;
using platform::testing::CTestUdpSocket;

winsock::sockaddr_in LoopbackAddress(uint16_t nPort) {
    winsock::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = winsock::htons(nPort);
    a.sin_addr.s_addr = winsock::inet_addr("127.0.0.1");
    return a;
}

const winsock::sockaddr* AsAddress(const winsock::sockaddr_in& a) {
    return reinterpret_cast<const winsock::sockaddr*>(&a);
}

// The same calls the per-file trace sender makes before main: they must work with nothing else
// constructed yet. An unconnected datagram to a port nobody listens on is still sent.
struct StaticInitProbe {
    // The starting values differ from what success gives, so a call that was skipped or failed
    // can't pass the test.
    int nStartup = -1;
    bool bSocket = false;
    int nSent = -1;
    int nClosed = -1;
    int nCleanup = -1;
    StaticInitProbe() {
        winsock::WSADATA data;
        nStartup = winsock::WSAStartup(MAKEWORD(2, 2), &data);
        const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_DGRAM, 0);
        bSocket = s != winsock::INVALID_SOCKET;
        const winsock::sockaddr_in to = LoopbackAddress(8908);
        nSent = winsock::sendto(s, "trace", 5, 0, AsAddress(to), sizeof to);
        nClosed = winsock::closesocket(s);
        nCleanup = winsock::WSACleanup();
    }
};
// Constructed during static initialisation, before any test runs. Moving it into a test would lose
// the point of the check.
const StaticInitProbe g_probe;

}  // namespace

TEST(WinSockCalls, WorkFromStaticInitialisers) {
    EXPECT_EQ(g_probe.nStartup, 0);
    EXPECT_TRUE(g_probe.bSocket);
    EXPECT_EQ(g_probe.nSent, 5);
    EXPECT_EQ(g_probe.nClosed, 0);
    EXPECT_EQ(g_probe.nCleanup, 0);
}

TEST(WinSockCalls, RefusedNonBlockingConnectShowsInTheExceptSet) {
    const uint16_t nPort = platform::testing::FindClosedTcpPort();
    ASSERT_NE(nPort, 0);
    const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, winsock::INVALID_SOCKET);
    winsock::u_long nOn = 1;
    ASSERT_EQ(winsock::ioctlsocket(s, FIONBIO, &nOn), 0);
    const winsock::sockaddr_in to = LoopbackAddress(nPort);
    EXPECT_EQ(winsock::connect(s, AsAddress(to), sizeof to), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEWOULDBLOCK);

    for (int nRound = 0; nRound < 2; ++nRound) {  // stays in the except set until closed
        // Built anew each round, because select overwrites the sets with the sockets that are
        // ready.
        winsock::fd_set r, w, e;
        FD_ZERO(&r);
        FD_ZERO(&w);
        FD_ZERO(&e);
        FD_SET(s, &r);
        FD_SET(s, &w);
        FD_SET(s, &e);
        winsock::timeval tv{2, 0};
        // At least one and not exactly one: a failed connect may also count in the read set, which
        // isn't checked here.
        EXPECT_GE(winsock::select(0, &r, &w, &e, &tv), 1);
        EXPECT_TRUE(FD_ISSET(s, &e)) << "round " << nRound;
        EXPECT_FALSE(FD_ISSET(s, &w)) << "round " << nRound;
        // The connect left WSAEWOULDBLOCK as the last error, so select must have put the reason
        // for the failure there.
        EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAECONNREFUSED) << "round " << nRound;
    }
    EXPECT_EQ(winsock::closesocket(s), 0);
}

TEST(WinSockCalls, ResetConnectionIsReadableAndItsRecvFailsWith10054) {
    CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    const winsock::sockaddr_in to = LoopbackAddress(server.Port());
    ASSERT_EQ(winsock::connect(s, AsAddress(to), sizeof to), 0);
    CTestStream peer = server.Accept();
    ASSERT_TRUE(peer.IsOpen());
    // Ends the connection with a reset instead of an orderly close, for which recv would return 0.
    peer.Reset();

    winsock::fd_set r, e;
    FD_ZERO(&r);
    FD_ZERO(&e);
    FD_SET(s, &r);
    FD_SET(s, &e);
    winsock::timeval tv{2, 0};
    EXPECT_EQ(winsock::select(0, &r, nullptr, &e, &tv), 1);
    EXPECT_TRUE(FD_ISSET(s, &r));
    EXPECT_FALSE(FD_ISSET(s, &e)) << "the except set is for failed connects and urgent data";
    char buf[4];
    EXPECT_EQ(winsock::recv(s, buf, sizeof buf, 0), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAECONNRESET);
    EXPECT_EQ(winsock::closesocket(s), 0);
}

TEST(WinSockCalls, SetsHoldSocketsOfAnyNumber) {
    // Uses up the low descriptor numbers so that the next socket gets 1024 or more, beyond what
    // the system's own bit-mapped fd_set can hold.
    platform::testing::CDescriptorFiller filler(1024);
    if (!filler.IsFull()) GTEST_SKIP() << "the system gives fewer than 1024 descriptors";
    CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 1024);
    const winsock::sockaddr_in to = LoopbackAddress(server.Port());
    ASSERT_EQ(winsock::connect(s, AsAddress(to), sizeof to), 0);
    CTestStream peer = server.Accept();
    // Sent before the select: a connected socket is writable at once, so select returns without
    // waiting for data that is still on its way.
    ASSERT_TRUE(peer.SendBytes("hi"));

    winsock::fd_set r, w, e;
    FD_ZERO(&r);
    FD_ZERO(&w);
    FD_ZERO(&e);
    FD_SET(s, &r);
    FD_SET(s, &w);
    FD_SET(s, &e);
    winsock::timeval tv{2, 0};
    // Select counts entries over all the sets, so one socket that is both readable and writable
    // gives 2.
    EXPECT_EQ(winsock::select(0, &r, &w, &e, &tv), 2);
    EXPECT_TRUE(FD_ISSET(s, &r));
    EXPECT_TRUE(FD_ISSET(s, &w));
    EXPECT_FALSE(FD_ISSET(s, &e));
    char buf[4] = {};
    EXPECT_EQ(winsock::recv(s, buf, sizeof buf, 0), 2);
    EXPECT_EQ(winsock::closesocket(s), 0);
}

TEST(WinSockCalls, SetsKeepTheWinSockRules) {
    winsock::fd_set set;
    FD_ZERO(&set);
    EXPECT_EQ(set.fd_count, 0u);
    // The set macros only store numbers, so the values needn't be open sockets.
    FD_SET(5, &set);
    FD_SET(5, &set);  // no duplicates
    FD_SET(2000, &set);
    FD_SET(7, &set);
    EXPECT_EQ(set.fd_count, 3u);
    // Holds 5, 2000, 7 before; closing the gap leaves 5, 7.
    FD_CLR(2000, &set);  // the rest keeps its order
    ASSERT_EQ(set.fd_count, 2u);
    EXPECT_EQ(set.fd_array[0], 5);
    EXPECT_EQ(set.fd_array[1], 7);
    EXPECT_TRUE(FD_ISSET(7, &set));
    EXPECT_FALSE(FD_ISSET(2000, &set));
    // Two entries are in already, so 100 to 161 fill the other 62 places and the remaining 38 are
    // dropped without an error or a write past the array.
    for (int i = 0; i < 100; ++i) FD_SET(100 + i, &set);  // a full set takes no more
    EXPECT_EQ(set.fd_count, static_cast<unsigned>(FD_SETSIZE));
    EXPECT_EQ(FD_SETSIZE, 64);

    // A set holding something that is not an open socket makes select fail.
    struct Case {
        const char* szWhat;
        winsock::SOCKET s;
    };
    const Case cases[] = {{"INVALID_SOCKET", winsock::INVALID_SOCKET}, {"a closed number", 999999}};
    for (const Case& c : cases) {
        winsock::fd_set r;
        FD_ZERO(&r);
        FD_SET(c.s, &r);
        // A zero timeout makes select a mere poll, so a bad socket that went unnoticed would give
        // 0 at once instead of an error.
        winsock::timeval tv{0, 0};
        EXPECT_EQ(winsock::select(0, &r, nullptr, nullptr, &tv), winsock::SOCKET_ERROR) << c.szWhat;
        EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAENOTSOCK) << c.szWhat;
    }
}

TEST(WinSockCalls, BlockingConnectResults) {
    CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    platform::testing::CUnansweredTcpPort silent;
    ASSERT_TRUE(silent.IsReady());
    // Limits the connect to 300 ms, so the port that doesn't answer costs the test little time. It
    // must be set before the loop reaches that case.
    platform::winsock::SetConnectTimeoutForTests(300);

    struct Case {
        const char* szWhat;
        uint16_t nPort;
        int nResult;
        int nError;
    };
    const Case cases[] = {
        {"listening server", server.Port(), 0, 0},
        {"closed port", platform::testing::FindClosedTcpPort(), winsock::SOCKET_ERROR,
         winsock::WSAECONNREFUSED},
        {"no answer within the limit", silent.Port(), winsock::SOCKET_ERROR, winsock::WSAETIMEDOUT},
    };
    for (const Case& c : cases) {
        // A fresh socket for each case, since a socket whose connect failed or succeeded can't
        // stand in for an unused one.
        const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_NE(s, winsock::INVALID_SOCKET);
        const winsock::sockaddr_in to = LoopbackAddress(c.nPort);
        // Cleared so that the successful case can demand 0: a connect that waits with a limit must
        // not leave a passing WSAEWOULDBLOCK behind.
        winsock::WSASetLastError(0);
        EXPECT_EQ(winsock::connect(s, AsAddress(to), sizeof to), c.nResult) << c.szWhat;
        EXPECT_EQ(winsock::WSAGetLastError(), c.nError) << c.szWhat;
        if (c.nResult == 0) {
            // Still blocking afterwards: the bound must not leave the socket non-blocking.
            CTestStream peer = server.Accept();
            ASSERT_TRUE(peer.IsOpen());
            ASSERT_TRUE(peer.SendBytes("hi"));
            // Zero-filled, so the two received bytes form a terminated string for the comparison.
            char buf[8] = {};
            EXPECT_EQ(winsock::recv(s, buf, sizeof buf, 0), 2);
            EXPECT_STREQ(buf, "hi");
        }
        EXPECT_EQ(winsock::closesocket(s), 0);
    }
    platform::winsock::SetConnectTimeoutForTests(0);
}

TEST(WinSockCalls, SendOnAResetConnectionFailsWith10054AndTheProcessSurvives) {
    CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    const winsock::sockaddr_in to = LoopbackAddress(server.Port());
    ASSERT_EQ(winsock::connect(s, AsAddress(to), sizeof to), 0);
    CTestStream peer = server.Accept();
    ASSERT_TRUE(peer.IsOpen());
    peer.Reset();

    int nResult = 0;
    // The first sends may succeed because the system accepts the byte before the reset has been
    // noticed. Up to 200 tries 5 ms apart give it about a second.
    for (int i = 0; i < 200 && nResult != winsock::SOCKET_ERROR; ++i) {
        nResult = winsock::send(s, "x", 1, 0);
        if (nResult != winsock::SOCKET_ERROR) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(nResult, winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAECONNRESET);
    // A second send after the reset was reported (EPIPE underneath) reads the same.
    EXPECT_EQ(winsock::send(s, "x", 1, 0), winsock::SOCKET_ERROR);
    // On POSIX systems a write to a broken connection also raises SIGPIPE, which ends the process
    // by default. Getting this far shows that the layer keeps it away.
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAECONNRESET);
    EXPECT_EQ(winsock::closesocket(s), 0);
}

TEST(WinSockCalls, NonBlockingRecvAndClosedSockets) {
    CTestStream a, b;
    ASSERT_TRUE(platform::testing::MakeStreamPair(a, b));
    winsock::u_long nOn = 1;
    // The stream comes from the test helper and not from winsock::socket; the layer accepts its
    // plain descriptor all the same.
    ASSERT_EQ(winsock::ioctlsocket(a.Fd(), FIONBIO, &nOn), 0);
    char buf[4];
    EXPECT_EQ(winsock::recv(a.Fd(), buf, sizeof buf, 0), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEWOULDBLOCK);
    b.Close();
    EXPECT_EQ(winsock::recv(a.Fd(), buf, sizeof buf, 0), 0);  // orderly end
    EXPECT_EQ(winsock::closesocket(a.Release()), 0);
    EXPECT_EQ(winsock::closesocket(winsock::INVALID_SOCKET), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAENOTSOCK);
}

TEST(WinSockCalls, AddressTextsAndNames) {
    // The result is in network byte order, so the host-order number has to go through htonl to
    // match.
    EXPECT_EQ(winsock::inet_addr("127.0.0.1"), winsock::htonl(0x7F000001u));
    EXPECT_EQ(winsock::inet_addr("not an address"), winsock::INADDR_NONE_VALUE);
    winsock::in_addr a{};
    a.s_addr = winsock::inet_addr("10.1.2.254");
    EXPECT_STREQ(winsock::inet_ntoa(a), "10.1.2.254");
    EXPECT_EQ(winsock::ntohs(winsock::htons(8908)), 8908);

    char szName[80] = {};
    ASSERT_EQ(winsock::gethostname(szName, sizeof szName), 0);
    EXPECT_GT(std::strlen(szName), 0u);
    // An address in text form is converted without a name lookup, so the test doesn't depend on a
    // name server.
    const winsock::hostent* h = winsock::gethostbyname("127.0.0.1");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->h_addrtype, AF_INET);
    ASSERT_NE(h->h_addr_list[0], nullptr);
    EXPECT_EQ(reinterpret_cast<const winsock::in_addr*>(h->h_addr_list[0])->s_addr,
              winsock::inet_addr("127.0.0.1"));
    // The list ends with a null pointer; a numeric address gives a single entry.
    EXPECT_EQ(h->h_addr_list[1], nullptr);
}

TEST(WinSockCalls, DatagramsReachAUdpPeer) {
    CTestUdpSocket peer;
    ASSERT_TRUE(peer.IsOpen());
    // 17 is the IP protocol number of UDP, given here explicitly where other tests pass 0.
    const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_DGRAM, 17);
    ASSERT_NE(s, winsock::INVALID_SOCKET);
    const winsock::sockaddr_in to = LoopbackAddress(peer.Port());
    EXPECT_EQ(winsock::sendto(s, "frame", 5, 0, AsAddress(to), sizeof to), 5);
    std::string got;
    ASSERT_TRUE(peer.ReceiveDatagram(got));
    EXPECT_EQ(got, "frame");
    EXPECT_EQ(winsock::closesocket(s), 0);
}
