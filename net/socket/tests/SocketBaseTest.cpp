/*
 * Checks the socket layer against local peers: sending, with a queue for bytes that would block,
 * receiving, connecting, addresses and the error texts. CXorSocket fills the encode and decode
 * hooks with a XOR and counts the OnConnected and OnSent calls, so that a test can compare the
 * bytes on the wire with those the caller passed. OnPair attaches it to one end of a stream pair;
 * where connecting matters, a test creates the socket itself. Outcomes are read from the return
 * value together with state fields such as m_nState, m_nLastError and m_bBroken.
 */
#include "net/socket/PacketSocket.h"

#include <kv/testing/LoopbackPeers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::testing::CTestStream;
using platform::testing::CTestTcpServer;

constexpr char kKey = 0x3C;

// A connection with the scrambling hooks the real ones have; the keys here are the test's own.
class CXorSocket : public CPacketSocket {
public:
    // Works in place, so the buffer it is given holds scrambled bytes afterwards. The result is
    // the count to send; m_nDropTail makes it smaller than n, to play an encoder that shortens the
    // data.
    int EncodeOutgoing(char* p, int n, int) override {
        for (int i = 0; i < n; ++i) p[i] ^= kKey;
        return n - m_nDropTail;
    }
    int DecodeIncoming(char* p, int n, int) override {
        for (int i = 0; i < n; ++i) p[i] ^= kKey;
        return n;
    }
    void OnConnected() override { ++m_nConnected; }
    // With m_bSendAgainFromOnSent the hook sends again while the outer send is still running,
    // which reaches the reentry guard.
    void OnSent() override {
        ++m_nSent;
        if (m_bSendAgainFromOnSent) {
            char sz[] = "again";
            m_nInnerResult = SendData(sz, 5);
        }
    }
    ~CXorSocket() override { Close(); }

    int m_nDropTail = 0;
    int m_nConnected = 0;
    int m_nSent = 0;
    bool m_bSendAgainFromOnSent = false;
    // A start value that no send returns in these tests, so a 0 here proves that the inner send
    // ran and was refused.
    int m_nInnerResult = -99;
};

// XOR with the same key undoes itself, so this serves both to scramble and to read scrambled
// bytes.
std::string Xor(std::string s) {
    for (char& c : s) c ^= kKey;
    return s;
}

// A socket attached to one end of a local stream pair.
std::unique_ptr<CXorSocket> OnPair(CTestStream& peer) {
    CTestStream own;
    EXPECT_TRUE(platform::testing::MakeStreamPair(own, peer));
    auto s = std::make_unique<CXorSocket>();
    s->m_socket = own.Release();
    // Set by hand, since no Connect runs on this socket to set it.
    s->m_nState = kSocketStateConnected;
    return s;
}

// Reads the bytes as unsigned: as a signed char 0xbb would widen to ffffffbb, and the three-byte
// buffer would keep only "ff".
std::string Hex(const char* sz) {
    std::string out;
    char buf[3];
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(sz); *p; ++p) {
        std::snprintf(buf, sizeof buf, "%02x", *p);
        out += buf;
    }
    return out;
}

}  // namespace

TEST(SocketBase, SendAllTakesTheTextLengthAndEndsTheEncodedBytesWithNul) {
    struct Case {
        const char* szWhat;
        int nLength;
        int nDropTail;
        const char* szWire;
    };
    const Case cases[] = {
        {"length 0 means up to the NUL", 0, 0, "hello"},
        {"negative length too", -3, 0, "hello"},
        {"explicit length", 3, 0, "hel"},
        {"encoder that returns fewer bytes", 0, 2, "hel"},
    };
    for (const Case& c : cases) {
        CTestStream peer;
        auto s = OnPair(peer);
        s->m_nDropTail = c.nDropTail;
        char buf[16];
        // Neither the filler nor the text behind a shortened send is NUL, so in the "hel" cases
        // buf[3] can be NUL only when SendAll wrote it.
        std::memset(buf, 'Z', sizeof buf);
        std::memcpy(buf, "hello", 6);
        const int nWire = static_cast<int>(std::strlen(c.szWire));
        EXPECT_EQ(s->SendAll(buf, c.nLength), nWire) << c.szWhat;
        EXPECT_EQ(buf[nWire], '\0') << c.szWhat;
        EXPECT_EQ(Xor(peer.ReceiveBytes(static_cast<size_t>(nWire))), c.szWire) << c.szWhat;
        EXPECT_EQ(s->m_nState, kSocketStateSent) << c.szWhat;
    }
}

TEST(SocketBase, BytesThatWouldBlockWaitInOrderInsteadOfBeingDropped) {
    CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    auto s = std::make_unique<CXorSocket>();
    ASSERT_TRUE(s->Create(2, 1, 0));
    const int nSmall = 4096;
    ASSERT_EQ(winsock::setsockopt(s->m_socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&nSmall),
                                  sizeof nSmall),
              0);
    ASSERT_TRUE(s->Connect("127.0.0.1", static_cast<short>(server.Port())));
    EXPECT_EQ(s->m_nConnected, 1);
    CTestStream peer = server.Accept();
    ASSERT_TRUE(peer.IsOpen());
    ASSERT_TRUE(s->SetNonBlocking(s->m_socket, true));

    // Fill the kernel's buffers with numbered bytes until a send would block.
    std::string sent;
    std::vector<char> chunk(8192);
    int nSend = 1;
    for (int i = 0; i < 4000 && nSend > 0; ++i) {
        // The numbering goes on from the bytes accepted so far, also after a partial send. 8192
        // divided by 251 leaves 160, so a lost or repeated chunk shifts the pattern and shows in
        // the comparison at the end.
        for (size_t k = 0; k < chunk.size(); ++k) chunk[k] = static_cast<char>((sent.size() + k) % 251);
        nSend = s->Send(chunk.data(), static_cast<int>(chunk.size()));
        if (nSend > 0) sent.append(chunk.data(), static_cast<size_t>(nSend));
    }
    ASSERT_EQ(nSend, 0) << "a send that would block returns 0";
    EXPECT_TRUE(s->CanUse());

    char szLine[] = "29440 12 NULL \n";
    // Taken before the send, because the encoding hook scrambles szLine in place.
    std::string expectLine = Xor(szLine);
    // The kernel may have room again for a few bytes, so anything from 0 to 14 of the 15 may go
    // out at once; the rest must be in the queue.
    const int nPartial = s->SendAll(szLine, 0);
    EXPECT_GE(nPartial, 0);
    EXPECT_LT(nPartial, static_cast<int>(expectLine.size()));
    EXPECT_EQ(s->GetPendingSendBytes(), static_cast<int>(expectLine.size()) - nPartial);
    char szSecond[] = "B\n";
    EXPECT_EQ(s->SendAll(szSecond, 0), 0) << "later bytes wait behind the queue";

    // The peer reads; the queue drains in order.
    const size_t nTotal = sent.size() + expectLine.size() + 2;
    std::string got;
    // Reading makes room and each flush fills it from the queue; the round limit ends the test if
    // bytes fail to arrive.
    for (int i = 0; i < 2000 && got.size() < nTotal; ++i) {
        got += peer.ReceiveBytes(nTotal - got.size(), 5);
        ASSERT_GE(s->FlushPendingSend(), 0);
    }
    ASSERT_EQ(got.size(), nTotal);
    EXPECT_TRUE(got.compare(0, sent.size(), sent) == 0) << "the filler arrived intact";
    EXPECT_EQ(got.substr(sent.size()), expectLine + Xor("B\n"));
    EXPECT_EQ(s->GetPendingSendBytes(), 0);
}

// The peer never reads, so once the kernel's buffers are full the data piles up in the queue. The
// loop offers up to 100 times 200000 bytes, 20 million in all, and stops at the first failure.
TEST(SocketBase, AQueuePastItsBoundBreaksTheConnection) {
    CTestStream peer;
    auto s = OnPair(peer);
    // On a blocking socket the send would wait for the silent peer instead of queueing.
    winsock::u_long nOn = 1;
    ASSERT_EQ(winsock::ioctlsocket(s->m_socket, FIONBIO, &nOn), 0);
    std::vector<char> big(200000, 'q');
    // Leaves room for a NUL behind the 200000 bytes, as SendAll writes one behind what it encodes.
    big.push_back('\0');
    int n = 0;
    for (int i = 0; i < 100 && n >= 0; ++i) n = s->SendData(big.data(), 200000);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(s->m_nLastError, winsock::WSAENOBUFS);
    EXPECT_TRUE(s->m_bBroken);
    EXPECT_EQ(s->m_byCloseReason, kCloseReasonSendFailed);
    EXPECT_FALSE(s->CanUse());
}

TEST(SocketBase, PeerCloseAndConnectOutcomes) {
    {  // the peer closes: -1, 14102 and its text
        CTestStream peer;
        auto s = OnPair(peer);
        peer.Close();
        char buf[8];
        EXPECT_EQ(s->Receive(buf, sizeof buf), -1);
        EXPECT_EQ(s->m_nLastError, kSocketErrorClosedByPeer);
        EXPECT_EQ(s->m_nState, kSocketStateFailed);
        EXPECT_FALSE(s->m_bAlive);
        EXPECT_EQ(Hex(CSocketBase::GetSocketErrorText(s->m_nLastError)),
                  "bbf3b4ebb9e6bfa120c0c7c7d820c1a2bcd3c0cc20c1beb7e1b5c7befabdc0b4cfb4d92e");
    }
    {  // nothing waiting on a non-blocking socket is no failure
        CTestStream peer;
        auto s = OnPair(peer);
        ASSERT_TRUE(s->SetNonBlocking(s->m_socket, true));
        EXPECT_EQ(s->m_nMode, 1);
        char buf[8];
        EXPECT_EQ(s->Receive(buf, sizeof buf), 0);
        EXPECT_TRUE(s->m_bAlive);
        ASSERT_TRUE(peer.SendBytes(Xor("ok")));
        // The bytes may take a moment to arrive; until then Receive returns 0 and the loop asks
        // again.
        for (int i = 0; i < 100 && s->m_nState != kSocketStateReceived; ++i) {
            const int n = s->Receive(buf, sizeof buf);
            if (n > 0) {
                EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "ok");
            }
        }
        EXPECT_EQ(s->m_nState, kSocketStateReceived);
    }
    {  // a datagram socket records the address and sends nothing
        platform::testing::CTestUdpSocket udp;
        ASSERT_TRUE(udp.IsOpen());
        CXorSocket s;
        ASSERT_TRUE(s.Create(2, 2, 17));
        EXPECT_TRUE(s.Connect("127.0.0.1", static_cast<short>(udp.Port())));
        EXPECT_EQ(s.m_nState, kSocketStateConnected);
        EXPECT_EQ(s.m_nConnected, 0) << "OnConnected is for streams";
        EXPECT_STREQ(s.m_szHostText, "127.0.0.1");
        std::string got;
        EXPECT_FALSE(udp.ReceiveDatagram(got, 100));
    }
    {  // a non-blocking connect still in progress counts as started
        platform::testing::CUnansweredTcpPort silent;
        ASSERT_TRUE(silent.IsReady());
        CXorSocket s;
        ASSERT_TRUE(s.Create(2, 1, 0));
        ASSERT_TRUE(s.SetNonBlocking(s.m_socket, true));
        // A stale error, so that the 0 below proves that Connect clears it.
        s.m_nLastError = 77;
        EXPECT_TRUE(s.Connect("127.0.0.1", static_cast<short>(silent.Port())));
        EXPECT_EQ(s.m_nLastError, 0);
        EXPECT_EQ(s.m_nState, kSocketStateConnected);
    }
    {  // a refused blocking connect
        CXorSocket s;
        ASSERT_TRUE(s.Create(2, 1, 0));
        EXPECT_FALSE(s.Connect("127.0.0.1", static_cast<short>(platform::testing::FindClosedTcpPort())));
        EXPECT_EQ(s.m_nLastError, winsock::WSAECONNREFUSED);
        EXPECT_FALSE(s.m_bAlive);
        EXPECT_FALSE(s.CanUse());
        s.Close();
        EXPECT_EQ(s.m_nState, kSocketStateClosed);
        s.Close();  // twice is harmless
        s.ResetState();
        // A reset object counts as usable though it has no socket, so CanUse alone does not tell
        // that one is open.
        EXPECT_TRUE(s.CanUse());
        EXPECT_EQ(s.m_nOwnId, -1);
        EXPECT_EQ(s.m_socket, winsock::INVALID_SOCKET);
    }
}

TEST(SocketBase, ErrorTextsCoverTheTableAndNothingElse) {
    const int kCodes[] = {0,     10004, 10013, 10014, 10022, 10035, 10036, 10038, 10039,
                          10040, 10045, 10047, 10049, 10050, 10051, 10052, 10053, 10054,
                          10055, 10057, 10058, 10060, 10065, 10093, 14100, 14101, 14102};
    // The list is written out apart from the table, so a row that is removed or renumbered there
    // fails the loop below.
    static_assert(std::size(kCodes) == 27);
    // Copied into a string, so that later lookups cannot change it through a shared buffer.
    const std::string unknown = CSocketBase::GetSocketErrorText(-1);
    EXPECT_EQ(Hex(unknown.c_str()), "becbbcf6bef8b4c220bfa1b7afc4dab5e520c0d4b4cfb4d92e");
    EXPECT_EQ(Hex(CSocketBase::GetSocketErrorText(0)), "c1a4bbf3");
    std::set<std::string> seen;
    for (int nCode : kCodes) {
        const std::string text = CSocketBase::GetSocketErrorText(nCode);
        EXPECT_NE(text, unknown) << nCode;
        EXPECT_EQ(text.find('?'), std::string::npos) << nCode << ": every character exists in CP949";
        EXPECT_TRUE(seen.insert(text).second) << nCode << " shares its text";
    }
    for (int nCode : {10056, 10059, 10041, 10042, 10043, 10044, 10061, 14103})
        EXPECT_EQ(CSocketBase::GetSocketErrorText(nCode), unknown) << nCode;

    // The English interface gets every code in plain ASCII, each its own, the same codes known.
    const std::string englishUnknown = CSocketBase::GetSocketErrorText(-1, false);
    std::set<std::string> english;
    for (int nCode : kCodes) {
        const std::string text = CSocketBase::GetSocketErrorText(nCode, false);
        EXPECT_NE(text, englishUnknown) << nCode;
        // Where char is signed, bytes from 0x80 up are negative and fail the first half; where it
        // is not, they fail the second.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            << nCode;
        EXPECT_TRUE(english.insert(text).second) << nCode << " shares its text";
    }
    for (int nCode : {10056, 10061, 14103})
        EXPECT_STREQ(CSocketBase::GetSocketErrorText(nCode, false), englishUnknown.c_str()) << nCode;
    EXPECT_STREQ(CSocketBase::GetSocketErrorText(10054, true), CSocketBase::GetSocketErrorText(10054));
}

TEST(SocketBase, GuardedSendsRefuseReentryAndUnusableSockets) {
    CTestStream peer;
    auto s = OnPair(peer);
    s->m_bSendAgainFromOnSent = true;
    char sz[] = "first";
    // The outer send still reports its own 5 bytes: the refused inner one must neither change that
    // result nor leave m_bSending set.
    EXPECT_EQ(s->SendData(sz, 5), 5);
    EXPECT_EQ(s->m_nInnerResult, 0) << "a send from inside OnSent";
    EXPECT_EQ(s->m_nSent, 1);
    EXPECT_FALSE(s->m_bSending);
    // Asks for up to 100 bytes, so an "again" behind the first text would show.
    EXPECT_EQ(Xor(peer.ReceiveBytes(100, 100)), "first") << "the inner send sent nothing";

    s->m_bSendAgainFromOnSent = false;
    char szEmpty[] = "";
    EXPECT_EQ(s->SendString(szEmpty), -1);
    EXPECT_EQ(s->SendString(nullptr), -1);
    EXPECT_FALSE(s->m_bBroken) << "refusals do not break the connection";
    // Set by hand to see a broken connection refused. m_bSending must be clear after this path
    // too, or the guard would hold back later sends.
    s->m_bBroken = true;
    char szMore[] = "more";
    EXPECT_EQ(s->SendString(szMore), -1);
    EXPECT_FALSE(s->m_bSending);
}

TEST(SocketBase, HostAddressesAndPorts) {
    CXorSocket s;
    ASSERT_TRUE(s.Create(2, 2, 17));
    s.SetHostAddress("10.0.0.7", 5340);
    EXPECT_STREQ(s.GetPeerAddress(), "10.0.0.7");
    EXPECT_EQ(s.GetPeerPort(), 5340);
    HostAddressTable table = {};
    // The result depends on the machine and its network, so both outcomes are accepted and each is
    // checked for what it must deliver.
    const int n = s.GetHostAddresses(table);
    if (n > 0) {
        EXPECT_LE(n, kHostAddressCount);
        EXPECT_NE(winsock::inet_addr(table[0]), winsock::INADDR_NONE_VALUE);
    } else {
        EXPECT_NE(s.m_nLastError, 0) << "a failure says why";
    }
    // The address structure keeps ports in network byte order: 8908 is 0x22CC, stored as the bytes
    // 22 CC, and GetLocalPort must turn it back.
    s.m_localAddress.sin_port = winsock::htons(8908);
    EXPECT_EQ(s.GetLocalPort(), 8908);
}
