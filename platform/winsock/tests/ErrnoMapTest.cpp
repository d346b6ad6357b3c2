/*
 * Checks the error side of the layer: the errno translation, the packing of an event and an error
 * into one LPARAM, the counting of startups and cleanups, and the last error kept for each thread.
 */
#include <kv/winsock/AsyncSelect.h>
#include <kv/winsock/WinSock.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

TEST(WinSockErrors, ErrnoTableGivesTheWindowsNumbers) {
    struct Case {
        int nErrno;
        int nWsa;
    };
    const Case cases[] = {
        {0, 0},
        {EWOULDBLOCK, 10035},
        {EAGAIN, 10035},
        {EINPROGRESS, 10035},
        {EINTR, 10004},
        {EACCES, 10013},
        {EFAULT, 10014},
        {EINVAL, 10022},
        {EBADF, 10038},
        {ENOTSOCK, 10038},
        {EMSGSIZE, 10040},
        {EADDRINUSE, 10048},
        {ENETUNREACH, 10051},
        {ECONNABORTED, 10053},
        {ECONNRESET, 10054},
        {EPIPE, 10054},
        {ENOTCONN, 10057},
        {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061},
        {EHOSTUNREACH, 10065},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::winsock::WsaErrorFromErrno(c.nErrno), c.nWsa) << "errno " << c.nErrno;
}

TEST(WinSockErrors, SelectReplyPacksEventAndError) {
    const LPARAM l = winsock::WSAMAKESELECTREPLY(static_cast<WORD>(winsock::FD_CLOSE), 10054);
    EXPECT_EQ(winsock::WSAGETSELECTEVENT(l), winsock::FD_CLOSE);
    EXPECT_EQ(winsock::WSAGETSELECTERROR(l), 10054);
    // The event sits in the low word and the error in the high word: 10054 * 65536 + 32 =
    // 658898976.
    EXPECT_EQ(l, static_cast<LPARAM>(0x20 | (10054 << 16)));
}

TEST(WinSockErrors, LastErrorBelongsToEachThreadAndCleanupNeedsAStartup) {
    winsock::WSADATA data{};
    ASSERT_EQ(winsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    ASSERT_EQ(winsock::WSAStartup(MAKEWORD(2, 2), nullptr), 0);
    EXPECT_EQ(winsock::WSACleanup(), 0);
    EXPECT_EQ(winsock::WSACleanup(), 0);
    // Two startups allow two cleanups, and the third has nothing left to undo. This holds only if
    // other startups in the process were already balanced.
    EXPECT_EQ(winsock::WSACleanup(), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSANOTINITIALISED);
}

TEST(WinSockErrors, EachThreadKeepsItsOwnLastError) {
    winsock::WSASetLastError(winsock::WSAECONNRESET);
    int nOther = -1;
    std::thread t([&nOther] {
        nOther = winsock::WSAGetLastError();
        winsock::WSASetLastError(winsock::WSAEWOULDBLOCK);
    });
    // Joining first makes nOther ready to read, and ensures the other thread's own error was set
    // before this thread's is checked.
    t.join();
    EXPECT_EQ(nOther, 0);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAECONNRESET);
}
