// One wait over more sockets than a select set holds: only the ready ones show, by index.
#include <kv/testing/LoopbackPeers.h>
#include <kv/winsock/SocketWaiter.h>
#include <kv/winsock/WinSock.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::testing::CTestStream;
using platform::winsock::CSocketWaiter;

TEST(SocketWaiter, FindsTheReadySocketsAmongMoreThanASetHolds) {
    constexpr int kPairs = 3 * FD_SETSIZE / 2;
    std::vector<CTestStream> near(kPairs), far(kPairs);
    for (int i = 0; i < kPairs; ++i) ASSERT_TRUE(platform::testing::MakeStreamPair(near[i], far[i])) << i;

    CSocketWaiter waiter;
    auto watchAll = [&](bool bWrite) {
        waiter.Clear();
        for (const CTestStream& s : near) waiter.Add(s.Fd(), true, bWrite);
        ASSERT_EQ(waiter.Count(), static_cast<std::size_t>(kPairs));
    };
    watchAll(false);
    EXPECT_EQ(waiter.Wait(0), 0);

    // Data on one socket past the first 64, and a closed peer on another: both read as ready.
    const int nData = kPairs - 3, nClosed = FD_SETSIZE + 1;
    ASSERT_TRUE(far[nData].SendBytes("x"));
    far[nClosed].Close();
    watchAll(false);
    EXPECT_EQ(waiter.Wait(2000), 2);
    for (int i = 0; i < kPairs; ++i) {
        EXPECT_EQ(waiter.IsReadable(static_cast<std::size_t>(i)), i == nData || i == nClosed) << i;
        EXPECT_FALSE(waiter.IsWritable(static_cast<std::size_t>(i))) << i;  // not asked for
    }
    EXPECT_FALSE(waiter.IsReadable(static_cast<std::size_t>(kPairs)));

    // Asked for room to send as well: every socket has it.
    watchAll(true);
    EXPECT_EQ(waiter.Wait(0), kPairs);
    for (int i = 0; i < kPairs; ++i) EXPECT_TRUE(waiter.IsWritable(static_cast<std::size_t>(i))) << i;
}

TEST(SocketWaiter, RefusesWhatIsNotAnOpenSocket) {
    for (const winsock::SOCKET s : {winsock::INVALID_SOCKET, 999999}) {
        CSocketWaiter waiter;
        waiter.Add(s, true, false);
        EXPECT_EQ(waiter.Wait(0), winsock::SOCKET_ERROR) << s;
        EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAENOTSOCK) << s;
        EXPECT_FALSE(waiter.IsReadable(0));
    }
}

}  // namespace
