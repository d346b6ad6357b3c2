// WinSock's numbers and records against the system's: the option table, the address records in
// both directions, socket kinds and flags, each checked on real sockets where the system can
// show what it was handed.
#include "platform/winsock/src/Translate.h"

#include <kv/testing/LoopbackPeers.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace px = platform::winsock::posix;

namespace {

winsock::sockaddr_in Loopback(uint16_t nPort) {
    winsock::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = winsock::htons(nPort);
    // Built from the number and not with inet_addr, so these tests don't rest on the text parser.
    // Address and port are stored in network byte order.
    a.sin_addr.s_addr = winsock::htonl(0x7F000001u);
    return a;
}

const winsock::sockaddr* AsAddress(const winsock::sockaddr_in& a) {
    return reinterpret_cast<const winsock::sockaddr*>(&a);
}

template <typename T>
int SetOption(winsock::SOCKET s, int nLevel, int nName, const T& value) {
    // The length is taken from the argument's type, so callers choose the type WinSock expects:
    // int for a BOOL, DWORD for a time-out, winsock::linger for linger.
    return winsock::setsockopt(s, nLevel, nName, reinterpret_cast<const char*>(&value), sizeof value);
}

// The system's view of an option, read past the layer.
template <typename T>
T PosixOption(int fd, int nLevel, int nName) {
    T value{};
    socklen_t nLength = sizeof value;
    // The leading :: picks the system's function. Level and name must therefore be the system's
    // numbers, the px constants, and not WinSock's macros.
    EXPECT_EQ(::getsockopt(fd, nLevel, nName, &value, &nLength), 0);
    return value;
}

class SocketHolder {
public:
    explicit SocketHolder(int type) : m_s(winsock::socket(AF_INET, type, 0)) {}
    ~SocketHolder() {
        // A failed socket call leaves INVALID_SOCKET here, which must not be closed. Copying is
        // deleted because two holders would close the same number twice.
        if (m_s != winsock::INVALID_SOCKET) (void)winsock::closesocket(m_s);
    }
    SocketHolder(const SocketHolder&) = delete;
    SocketHolder& operator=(const SocketHolder&) = delete;
    winsock::SOCKET Get() const { return m_s; }

private:
    winsock::SOCKET m_s;
};

}  // namespace

TEST(WinSockTranslate, RecordsHaveWinSockLayout) {
    EXPECT_EQ(sizeof(winsock::sockaddr_in), 16u);
    // Callers may hand over these records as raw bytes, so offsets matter as much as sizes: family
    // at 0, port at 2, address at 4, padding from 8 to 16.
    EXPECT_EQ(offsetof(winsock::sockaddr_in, sin_port), 2u);
    EXPECT_EQ(offsetof(winsock::sockaddr_in, sin_addr), 4u);
    EXPECT_EQ(offsetof(winsock::sockaddr_in, sin_zero), 8u);
    EXPECT_EQ(sizeof(winsock::sockaddr), 16u);
    EXPECT_EQ(sizeof(winsock::in_addr), 4u);
    // Two 32-bit fields. On 64-bit Linux the system's own timeval takes 16 bytes, so the two can't
    // be cast into each other.
    EXPECT_EQ(sizeof(winsock::timeval), 8u);
    // Two 16-bit fields, where the system's linger has two ints.
    EXPECT_EQ(sizeof(winsock::linger), 4u);
    // Two pointers, the name and the alias list, come first.
    EXPECT_EQ(offsetof(winsock::hostent, h_addrtype), sizeof(char*) * 2);
    // Cast to 32 bits because a long may be wider, and the upper half would differ if the constant
    // were sign-extended.
    EXPECT_EQ(static_cast<uint32_t>(FIONBIO), 0x8004667Eu);
    EXPECT_EQ(static_cast<uint32_t>(FIONREAD), 0x4004667Fu);
}

TEST(WinSockTranslate, OptionTableMapsWinSockNumbersToTheSystems) {
    struct Case {
        // Literals instead of the macros, so a macro with a wrong value can't agree with a table
        // that repeats the mistake. The complement of 0x0080 is SO_DONTLINGER; it shares the
        // system's linger option with SO_LINGER and differs only in how the value is read.
        int nLevel, nName;  // WinSock's numbers, spelled out
        int nPosixLevel, nPosixName;
    } const cases[] = {
        {0xFFFF, 0x0001, px::kSolSocket, px::kSoDebug},
        {0xFFFF, 0x0002, px::kSolSocket, px::kSoAcceptConn},
        {0xFFFF, 0x0004, px::kSolSocket, px::kSoReuseAddr},
        {0xFFFF, 0x0008, px::kSolSocket, px::kSoKeepAlive},
        {0xFFFF, 0x0010, px::kSolSocket, px::kSoDontRoute},
        {0xFFFF, 0x0020, px::kSolSocket, px::kSoBroadcast},
        {0xFFFF, 0x0080, px::kSolSocket, px::kSoLinger},
        {0xFFFF, ~0x0080, px::kSolSocket, px::kSoLinger},
        {0xFFFF, 0x0100, px::kSolSocket, px::kSoOobInline},
        {0xFFFF, 0x1001, px::kSolSocket, px::kSoSndBuf},
        {0xFFFF, 0x1002, px::kSolSocket, px::kSoRcvBuf},
        {0xFFFF, 0x1003, px::kSolSocket, px::kSoSndLowat},
        {0xFFFF, 0x1004, px::kSolSocket, px::kSoRcvLowat},
        {0xFFFF, 0x1005, px::kSolSocket, px::kSoSndTimeo},
        {0xFFFF, 0x1006, px::kSolSocket, px::kSoRcvTimeo},
        {0xFFFF, 0x1007, px::kSolSocket, px::kSoError},
        {0xFFFF, 0x1008, px::kSolSocket, px::kSoType},
        {6, 0x0001, px::kIpprotoTcp, px::kTcpNoDelay},
    };
    for (const Case& c : cases) {
        int nError = 0;
        const platform::winsock::OptionRule* pRule =
            platform::winsock::FindOption(c.nLevel, c.nName, &nError);
        // Stops the test here, as the lines below dereference the rule.
        ASSERT_NE(pRule, nullptr) << std::hex << c.nLevel << " " << c.nName;
        EXPECT_EQ(pRule->nPosixLevel, c.nPosixLevel) << std::hex << c.nName;
        EXPECT_EQ(pRule->nPosixName, c.nPosixName) << std::hex << c.nName;
    }
}

TEST(WinSockTranslate, OptionsReachTheSystemTranslated) {
    SocketHolder tcp(SOCK_STREAM);
    ASSERT_NE(tcp.Get(), winsock::INVALID_SOCKET);
    // The SOCKET value is the system's descriptor itself, which is what lets the test look at the
    // same socket from both sides.
    const int fd = tcp.Get();

    // A BOOL of any non-zero value is TRUE on both sides.
    EXPECT_EQ(SetOption(fd, SOL_SOCKET, SO_REUSEADDR, 5), 0);
    // The 5 set above has to arrive as 1.
    EXPECT_EQ(PosixOption<int>(fd, px::kSolSocket, px::kSoReuseAddr), 1);
    EXPECT_EQ(SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1), 0);
    EXPECT_NE(PosixOption<int>(fd, px::kIpprotoTcp, px::kTcpNoDelay), 0);

    // Buffer sizes read back as asked, though the system keeps twice as much.
    EXPECT_EQ(SetOption(fd, SOL_SOCKET, SO_RCVBUF, 12288), 0);
    // Linux doubles the requested size for its own bookkeeping: 12288 becomes 24576. The layer has
    // to halve it again when reading, or code that sets back what it read would double the buffer
    // each time.
    EXPECT_EQ(PosixOption<int>(fd, px::kSolSocket, px::kSoRcvBuf), 2 * 12288);
    int nValue = 0;
    int nLength = sizeof nValue;
    EXPECT_EQ(winsock::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&nValue), &nLength), 0);
    EXPECT_EQ(nValue, 12288);
    EXPECT_EQ(nLength, 4);

    // WinSock's 4-byte linger against the system's; SO_DONTLINGER flips only the switch.
    EXPECT_EQ(SetOption(fd, SOL_SOCKET, SO_LINGER, winsock::linger{1, 7}), 0);
    // Read with the system's own record. Passing the 4-byte WinSock record straight through would
    // be too short for it.
    const auto posixLinger = PosixOption<::linger>(fd, px::kSolSocket, px::kSoLinger);
    EXPECT_EQ(posixLinger.l_onoff, 1);
    EXPECT_EQ(posixLinger.l_linger, 7);
    // TRUE here means linger off. The seconds must survive, so the layer has to read the current
    // value before it writes the new one.
    EXPECT_EQ(SetOption(fd, SOL_SOCKET, SO_DONTLINGER, 1), 0);
    // Filled with 9s so that a field the call doesn't write would be noticed.
    winsock::linger l{9, 9};
    nLength = sizeof l;
    EXPECT_EQ(winsock::getsockopt(fd, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&l), &nLength), 0);
    EXPECT_EQ(l.l_onoff, 0);
    EXPECT_EQ(l.l_linger, 7);
    EXPECT_EQ(nLength, 4);
    nLength = sizeof nValue;
    EXPECT_EQ(winsock::getsockopt(fd, SOL_SOCKET, SO_DONTLINGER, reinterpret_cast<char*>(&nValue), &nLength),
              0);
    // Linger is off, so its opposite reads as 1.
    EXPECT_EQ(nValue, 1);

    // Time-outs are milliseconds in a DWORD here, a timeval there.
    EXPECT_EQ(SetOption(fd, SOL_SOCKET, SO_RCVTIMEO, DWORD{1500}), 0);
    const auto tv = PosixOption<::timeval>(fd, px::kSolSocket, px::kSoRcvTimeo);
    // 1500 ms splits into 1 s and 500000 microseconds; reading back joins them to 1500 again.
    EXPECT_EQ(tv.tv_sec, 1);
    EXPECT_EQ(tv.tv_usec, 500000);
    DWORD dwMs = 0;
    nLength = sizeof dwMs;
    EXPECT_EQ(winsock::getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&dwMs), &nLength), 0);
    EXPECT_EQ(dwMs, 1500u);

    // The socket type comes back in WinSock's numbers.
    SocketHolder udp(SOCK_DGRAM);
    for (const auto& [s, nType] : {std::pair{tcp.Get(), SOCK_STREAM}, std::pair{udp.Get(), SOCK_DGRAM}}) {
        // Set again for each call, since getsockopt writes the returned length into it.
        nLength = sizeof nValue;
        EXPECT_EQ(winsock::getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&nValue), &nLength), 0);
        EXPECT_EQ(nValue, nType);
    }
}

TEST(WinSockTranslate, OptionRefusals) {
    SocketHolder s(SOCK_STREAM);
    const int nOn = 1;
    // Points at a 4-byte int. No case below claims more than 4 bytes, so a call that wrongly
    // accepted one would still read within it.
    const char* pOn = reinterpret_cast<const char*>(&nOn);
    struct Case {
        const char* szWhat;
        int nLevel, nName, nLength, nError;
    } const cases[] = {
        {"unknown level", 7, SO_RCVBUF, 4, winsock::WSAEINVAL},
        {"the system's SOL_SOCKET", px::kSolSocket, SO_RCVBUF, 4, winsock::WSAEINVAL},
        {"the system's SO_SNDBUF number", SOL_SOCKET, px::kSoSndBuf, 4, winsock::WSAENOPROTOOPT},
        {"unknown IP option", IPPROTO_IP, 0x7777, 4, winsock::WSAENOPROTOOPT},
        {"value too short", SOL_SOCKET, SO_KEEPALIVE, 3, winsock::WSAEFAULT},
        {"linger too short", SOL_SOCKET, SO_LINGER, 2, winsock::WSAEFAULT},
        {"read-only SO_ERROR", SOL_SOCKET, SO_ERROR, 4, winsock::WSAENOPROTOOPT},
        {"read-only SO_TYPE", SOL_SOCKET, SO_TYPE, 4, winsock::WSAENOPROTOOPT},
    };
    for (const Case& c : cases) {
        // Cleared first, so that the code read afterwards comes from this call and not from the
        // case before.
        winsock::WSASetLastError(0);
        EXPECT_EQ(winsock::setsockopt(s.Get(), c.nLevel, c.nName, pOn, c.nLength), winsock::SOCKET_ERROR)
            << c.szWhat;
        EXPECT_EQ(winsock::WSAGetLastError(), c.nError) << c.szWhat;
    }
    int nValue = 0;
    // Room for two bytes when the option needs four: the call has to fail, not cut the value
    // short.
    int nLength = 2;
    EXPECT_EQ(winsock::getsockopt(s.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&nValue), &nLength),
              winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEFAULT);
}

TEST(WinSockTranslate, SocketErrorComesBackAsAWinSockError) {
    // A connected UDP socket learns of the closed port from the system's answer to its datagram.
    const uint16_t nClosed = platform::testing::FindClosedTcpPort();
    SocketHolder s(SOCK_DGRAM);
    const winsock::sockaddr_in to = Loopback(nClosed);
    // On a datagram socket connect only fixes the peer and sends nothing. It is needed because
    // Linux reports the unreachable port only to a connected UDP socket.
    ASSERT_EQ(winsock::connect(s.Get(), AsAddress(to), sizeof to), 0);
    ASSERT_EQ(winsock::send(s.Get(), "x", 1, 0), 1);
    int nError = 0;
    // The answer comes back some time after send has succeeded, hence the retries for up to about
    // a second. Reading SO_ERROR also clears it, so the loop has to stop at the first non-zero
    // value.
    for (int nTry = 0; nTry < 200 && nError == 0; ++nTry) {
        int nLength = sizeof nError;
        ASSERT_EQ(
            winsock::getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nError), &nLength),
            0);
        if (nError == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(nError, winsock::WSAECONNREFUSED);
}

TEST(WinSockTranslate, IoctlCommands) {
    platform::testing::CTestStream a, b;
    ASSERT_TRUE(platform::testing::MakeStreamPair(a, b));
    ASSERT_TRUE(b.SendBytes("12345"));
    winsock::u_long nWaiting = 0;
    // The bytes may not have arrived yet, so the count is asked for again until all five are
    // there.
    for (int nTry = 0; nTry < 200 && nWaiting < 5; ++nTry)
        ASSERT_EQ(winsock::ioctlsocket(a.Fd(), FIONREAD, &nWaiting), 0);
    EXPECT_EQ(nWaiting, 5u);

    // FIONBIO as a 32-bit long gives (sign-extended) works as well as the plain constant.
    for (const long nCommand : {FIONBIO, static_cast<long>(static_cast<int32_t>(0x8004667Eu))}) {
        winsock::u_long nOn = 1;
        ASSERT_EQ(winsock::ioctlsocket(a.Fd(), nCommand, &nOn), 0);
        // Checked on the descriptor's flags, which shows the mode itself and not only that the
        // call returned 0.
        EXPECT_NE(::fcntl(a.Fd(), F_GETFL) & O_NONBLOCK, 0);
        winsock::u_long nOff = 0;
        // Switched off again, so the second form of the command starts from a blocking socket and
        // has to do the work itself.
        ASSERT_EQ(winsock::ioctlsocket(a.Fd(), nCommand, &nOff), 0);
        EXPECT_EQ(::fcntl(a.Fd(), F_GETFL) & O_NONBLOCK, 0);
    }
    winsock::u_long nOn = 1;
    // Refused although the system would understand it: only WinSock's command numbers are valid
    // here.
    EXPECT_EQ(winsock::ioctlsocket(a.Fd(), 0x5421 /* the system's own FIONBIO */, &nOn),
              winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEINVAL);
    EXPECT_EQ(winsock::ioctlsocket(a.Fd(), FIONBIO, nullptr), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEFAULT);
}

TEST(WinSockTranslate, AddressRecordsConvertBothWays) {
    const winsock::sockaddr_in in = Loopback(8908);
    ::sockaddr_in posix{};
    ASSERT_EQ(platform::winsock::ToPosixAddress(AsAddress(in), sizeof in, posix), 0);
    EXPECT_EQ(posix.sin_family, px::kAfInet);
    // Both records keep the port and address in network order, so they are carried over without
    // swapping.
    EXPECT_EQ(posix.sin_port, in.sin_port);
    EXPECT_EQ(posix.sin_addr.s_addr, in.sin_addr.s_addr);

    ::sockaddr_storage storage{};
    // FromPosixAddress takes the general storage record, the kind the system fills in when the
    // family isn't known beforehand.
    std::memcpy(&storage, &posix, sizeof posix);
    winsock::sockaddr_in back{};
    // A non-zero pattern, so the check of sin_zero below proves that the padding was written and
    // not merely left as it was.
    std::memset(&back, 0x5A, sizeof back);
    // More room than needed: the length goes in as 64 and must come out as the 16 bytes used.
    int nLength = 64;
    ASSERT_EQ(
        platform::winsock::FromPosixAddress(storage, reinterpret_cast<winsock::sockaddr*>(&back), &nLength),
        0);
    EXPECT_EQ(nLength, 16);
    EXPECT_EQ(back.sin_family, AF_INET);
    EXPECT_EQ(back.sin_port, in.sin_port);
    EXPECT_EQ(back.sin_addr.s_addr, in.sin_addr.s_addr);
    EXPECT_EQ(std::memcmp(back.sin_zero, "\0\0\0\0\0\0\0\0", 8), 0);

    winsock::sockaddr_in other = in;
    other.sin_family = 23;  // WinSock's IPv6 family
    struct Case {
        const char* szWhat;
        const winsock::sockaddr_in* pAddress;
        int nLength, nError;
    } const cases[] = {
        {"null", nullptr, 16, winsock::WSAEFAULT},
        {"short", &in, 15, winsock::WSAEFAULT},
        {"other family", &other, 16, winsock::WSAEAFNOSUPPORT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::winsock::ToPosixAddress(c.pAddress ? AsAddress(*c.pAddress) : nullptr, c.nLength,
                                                    posix),
                  c.nError)
            << c.szWhat;
    // One byte less than the record needs, the same limit as in the other direction.
    nLength = 15;
    EXPECT_EQ(
        platform::winsock::FromPosixAddress(storage, reinterpret_cast<winsock::sockaddr*>(&back), &nLength),
        winsock::WSAEFAULT);
}

TEST(WinSockTranslate, DatagramAddressesRoundTrip) {
    platform::testing::CTestUdpSocket peer;
    ASSERT_TRUE(peer.IsOpen());
    SocketHolder s(SOCK_DGRAM);
    const winsock::sockaddr_in to = Loopback(peer.Port());
    ASSERT_EQ(winsock::sendto(s.Get(), "ping", 4, 0, AsAddress(to), sizeof to), 4);
    std::string got;
    uint16_t nFrom = 0;
    ASSERT_TRUE(peer.ReceiveDatagram(got, nFrom));
    EXPECT_EQ(got, "ping");

    winsock::sockaddr_in own{};
    int nLength = sizeof own;
    // The first sendto gave the socket its port, so there is an address to ask for only now. It
    // must be the port the peer saw as the sender's.
    ASSERT_EQ(winsock::getsockname(s.Get(), reinterpret_cast<winsock::sockaddr*>(&own), &nLength), 0);
    EXPECT_EQ(own.sin_family, AF_INET);
    EXPECT_EQ(winsock::ntohs(own.sin_port), nFrom);

    ASSERT_TRUE(peer.SendDatagram("pong", nFrom));
    char buf[16] = {};
    winsock::sockaddr_in from{};
    // Too little room for the address: refused before reading, so the datagram waits.
    int nFromLength = 8;
    winsock::timeval wait{2, 0};
    winsock::fd_set r;
    FD_ZERO(&r);
    FD_SET(s.Get(), &r);
    // The socket is blocking. Waiting here makes sure the datagram has arrived, so the refusal
    // below is tested with data present.
    ASSERT_EQ(winsock::select(0, &r, nullptr, nullptr, &wait), 1);
    EXPECT_EQ(winsock::recvfrom(s.Get(), buf, sizeof buf, 0, reinterpret_cast<winsock::sockaddr*>(&from),
                                &nFromLength),
              winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEFAULT);
    nFromLength = sizeof from;
    // The same datagram is received now. Had the refused call read it, this one would block with
    // nothing to take.
    EXPECT_EQ(winsock::recvfrom(s.Get(), buf, sizeof buf, 0, reinterpret_cast<winsock::sockaddr*>(&from),
                                &nFromLength),
              4);
    EXPECT_EQ(std::string(buf, 4), "pong");
    EXPECT_EQ(nFromLength, 16);
    EXPECT_EQ(from.sin_family, AF_INET);
    // The sender of the reply is the peer, so its address must equal the one the first datagram
    // went to.
    EXPECT_EQ(from.sin_port, to.sin_port);
    EXPECT_EQ(from.sin_addr.s_addr, to.sin_addr.s_addr);

    winsock::sockaddr_in wrong = to;
    wrong.sin_family = 10;  // the system's IPv6 number means nothing here
    EXPECT_EQ(winsock::sendto(s.Get(), "x", 1, 0, AsAddress(wrong), sizeof wrong), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEAFNOSUPPORT);
    // The address itself is right, but 8 bytes are fewer than the 16 of a full record.
    EXPECT_EQ(winsock::sendto(s.Get(), "x", 1, 0, AsAddress(to), 8), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEFAULT);
}

TEST(WinSockTranslate, SocketKindsAndFlags) {
    struct Case {
        const char* szWhat;
        int af, type, protocol, nError;
    } const cases[] = {
        {"tcp", AF_INET, SOCK_STREAM, 0, 0},
        {"tcp named", AF_INET, SOCK_STREAM, IPPROTO_TCP, 0},
        {"udp named", AF_INET, SOCK_DGRAM, IPPROTO_UDP, 0},
        {"udp over a stream", AF_INET, SOCK_STREAM, IPPROTO_UDP, winsock::WSAEPROTONOSUPPORT},
        {"WinSock's IPv6", 23, SOCK_STREAM, 0, winsock::WSAEAFNOSUPPORT},
        {"the system's IPv6", 10, SOCK_STREAM, 0, winsock::WSAEAFNOSUPPORT},
        {"unknown type", AF_INET, 5, 0, winsock::WSAESOCKTNOSUPPORT},
    };
    for (const Case& c : cases) {
        // Start values that show whether an output was set, should a case have to be examined.
        int nAf = -1, nType = -1, nProtocol = -1;
        EXPECT_EQ(platform::winsock::ToPosixSocketKind(c.af, c.type, c.protocol, nAf, nType, nProtocol),
                  c.nError)
            << c.szWhat;
        if (c.nError != 0) {
            // Refused kinds are also tried through socket itself, to show that the returned code
            // ends up as the last error. The accepted kinds aren't opened here.
            EXPECT_EQ(winsock::socket(c.af, c.type, c.protocol), winsock::INVALID_SOCKET) << c.szWhat;
            EXPECT_EQ(winsock::WSAGetLastError(), c.nError) << c.szWhat;
        }
    }

    platform::testing::CTestStream a, b;
    ASSERT_TRUE(platform::testing::MakeStreamPair(a, b));
    ASSERT_TRUE(b.SendBytes("abcd"));
    char buf[8] = {};
    // WinSock's flag 0x8 has to be translated, since Linux uses 0x100 for waiting until all bytes
    // are there; 0x2 for peeking is the same in both.
    EXPECT_EQ(winsock::recv(a.Fd(), buf, 4, MSG_PEEK | MSG_WAITALL), 4);  // WinSock's 0x2 | 0x8
    EXPECT_EQ(winsock::recv(a.Fd(), buf, 4, 0x100 /* the system's MSG_WAITALL */), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEINVAL);
    // Asks for eight bytes but gets the four available, as nothing makes it wait for more.
    EXPECT_EQ(winsock::recv(a.Fd(), buf, sizeof buf, 0), 4);  // the peek left the bytes
    EXPECT_EQ(std::string(buf, 4), "abcd");
}
