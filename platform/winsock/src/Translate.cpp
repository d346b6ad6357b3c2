/*
 * Converts addresses, socket kinds, flags and option numbers between WinSock and the system, using
 * the system values Posix.h saved under its own names; the plain macros here are WinSock's. The
 * conversion functions return 0 or a WinSock error code and leave it to the caller to report it.
 * Options are handled by a constant table that FindOption searches, and the rule it returns tells
 * setsockopt and getsockopt which system option to use and how to convert the value.
 */
#include "Translate.h"

#include "Internal.h"

#include <cstring>

namespace ws = platform::winsock;
namespace px = platform::winsock::posix;

namespace {

constexpr int kAddressSize = static_cast<int>(sizeof(::winsock::sockaddr_in));

// Each row pairs WinSock's level and name with the system's, then gives the value's shape and
// whether it is read-only. SO_DONTLINGER has no system counterpart, so it shares SO_LINGER's and
// differs only in shape. A new option needs a row here, and a new shape also needs a case in both
// option calls.
constexpr ws::OptionRule kOptions[] = {
    {SOL_SOCKET, SO_DEBUG, px::kSolSocket, px::kSoDebug, ws::OptionValue::kBool, false},
    {SOL_SOCKET, SO_ACCEPTCONN, px::kSolSocket, px::kSoAcceptConn, ws::OptionValue::kBool, true},
    {SOL_SOCKET, SO_REUSEADDR, px::kSolSocket, px::kSoReuseAddr, ws::OptionValue::kBool, false},
    {SOL_SOCKET, SO_KEEPALIVE, px::kSolSocket, px::kSoKeepAlive, ws::OptionValue::kBool, false},
    {SOL_SOCKET, SO_DONTROUTE, px::kSolSocket, px::kSoDontRoute, ws::OptionValue::kBool, false},
    {SOL_SOCKET, SO_BROADCAST, px::kSolSocket, px::kSoBroadcast, ws::OptionValue::kBool, false},
    {SOL_SOCKET, SO_LINGER, px::kSolSocket, px::kSoLinger, ws::OptionValue::kLinger, false},
    {SOL_SOCKET, SO_DONTLINGER, px::kSolSocket, px::kSoLinger, ws::OptionValue::kDontLinger, false},
    {SOL_SOCKET, SO_OOBINLINE, px::kSolSocket, px::kSoOobInline, ws::OptionValue::kBool, false},
    {SOL_SOCKET, SO_SNDBUF, px::kSolSocket, px::kSoSndBuf, ws::OptionValue::kBufferSize, false},
    {SOL_SOCKET, SO_RCVBUF, px::kSolSocket, px::kSoRcvBuf, ws::OptionValue::kBufferSize, false},
    {SOL_SOCKET, SO_SNDLOWAT, px::kSolSocket, px::kSoSndLowat, ws::OptionValue::kInt, false},
    {SOL_SOCKET, SO_RCVLOWAT, px::kSolSocket, px::kSoRcvLowat, ws::OptionValue::kInt, false},
    {SOL_SOCKET, SO_SNDTIMEO, px::kSolSocket, px::kSoSndTimeo, ws::OptionValue::kMilliseconds, false},
    {SOL_SOCKET, SO_RCVTIMEO, px::kSolSocket, px::kSoRcvTimeo, ws::OptionValue::kMilliseconds, false},
    {SOL_SOCKET, SO_ERROR, px::kSolSocket, px::kSoError, ws::OptionValue::kError, true},
    {SOL_SOCKET, SO_TYPE, px::kSolSocket, px::kSoType, ws::OptionValue::kType, true},
    {IPPROTO_TCP, TCP_NODELAY, px::kIpprotoTcp, px::kTcpNoDelay, ws::OptionValue::kBool, false},
};

}  // namespace

// out is written only once every check has passed, so it keeps its old content on failure.
int ws::ToPosixAddress(const ::winsock::sockaddr* pName, int nLength, ::sockaddr_in& out) {
    if (pName == nullptr || nLength < kAddressSize) return ::winsock::WSAEFAULT;
    ::winsock::sockaddr_in in{};
    // Copied rather than cast, since the caller's buffer need not be aligned for a sockaddr_in.
    std::memcpy(&in, pName, sizeof in);
    if (in.sin_family != AF_INET) return ::winsock::WSAEAFNOSUPPORT;
    out = ::sockaddr_in{};
    out.sin_family = static_cast<sa_family_t>(px::kAfInet);
    // Port and address are in network byte order on both sides, so they are copied without
    // swapping.
    out.sin_port = in.sin_port;
    out.sin_addr.s_addr = in.sin_addr.s_addr;
    return 0;
}

int ws::FromPosixAddress(const ::sockaddr_storage& a, ::winsock::sockaddr* pName, int* pLength) {
    if (pName == nullptr || pLength == nullptr || *pLength < kAddressSize) return ::winsock::WSAEFAULT;
    ::winsock::sockaddr_in out{};
    // Stands unless the address turns out to be IPv4. Another family therefore yields AF_UNSPEC
    // with port and address zero, and the call still returns 0.
    out.sin_family = AF_UNSPEC;
    if (a.ss_family == px::kAfInet) {
        ::sockaddr_in in{};
        std::memcpy(&in, &a, sizeof in);
        out.sin_family = AF_INET;
        out.sin_port = in.sin_port;
        out.sin_addr.s_addr = in.sin_addr.s_addr;
    }
    std::memcpy(pName, &out, sizeof out);
    *pLength = kAddressSize;
    return 0;
}

// The outputs are filled step by step, so a bad type is found after posixAf has been set. Use them
// only when the result is 0.
int ws::ToPosixSocketKind(int af, int type, int protocol, int& posixAf, int& posixType, int& posixProtocol) {
    switch (af) {
        case AF_INET:
            posixAf = px::kAfInet;
            break;
        case AF_UNSPEC:  // WinSock picks the family from type and protocol; here that is IPv4
            posixAf = px::kAfInet;
            break;
        default:
            return ::winsock::WSAEAFNOSUPPORT;
    }
    switch (type) {
        case SOCK_STREAM:
            posixType = px::kSockStream;
            break;
        case SOCK_DGRAM:
            posixType = px::kSockDgram;
            break;
        case SOCK_RAW:
            posixType = px::kSockRaw;
            break;
        default:
            return ::winsock::WSAESOCKTNOSUPPORT;
    }
    switch (protocol) {
        // Zero leaves the choice of protocol to the system, which picks the default for the type.
        case 0:
            posixProtocol = 0;
            break;
        case IPPROTO_TCP:
            // A named protocol must fit its type: IPPROTO_TCP with SOCK_DGRAM gives
            // WSAEPROTONOSUPPORT here, before any socket is created.
            if (type != SOCK_STREAM) return ::winsock::WSAEPROTONOSUPPORT;
            posixProtocol = px::kIpprotoTcp;
            break;
        case IPPROTO_UDP:
            if (type != SOCK_DGRAM) return ::winsock::WSAEPROTONOSUPPORT;
            posixProtocol = px::kIpprotoUdp;
            break;
        case IPPROTO_ICMP:
            if (type != SOCK_RAW) return ::winsock::WSAEPROTONOSUPPORT;
            posixProtocol = px::kIpprotoIcmp;
            break;
        default:
            return ::winsock::WSAEPROTONOSUPPORT;
    }
    return 0;
}

int ws::ToPosixFlags(int flags, int& posixFlags) {
    constexpr int kKnown = MSG_OOB | MSG_PEEK | MSG_DONTROUTE | MSG_WAITALL;
    // One unknown bit rejects the whole call and leaves posixFlags untouched, so a flag is never
    // dropped silently.
    if (flags & ~kKnown) return ::winsock::WSAEINVAL;
    // Mapped bit by bit, because the same flag can have a different value on each side.
    posixFlags = ((flags & MSG_OOB) ? px::kMsgOob : 0) | ((flags & MSG_PEEK) ? px::kMsgPeek : 0) |
                 ((flags & MSG_DONTROUTE) ? px::kMsgDontRoute : 0) |
                 ((flags & MSG_WAITALL) ? px::kMsgWaitAll : 0);
    return 0;
}

const ws::OptionRule* ws::FindOption(int nLevel, int nName, int* pError) {
    bool bLevelKnown = false;
    for (const OptionRule& r : kOptions) {
        if (r.nLevel != nLevel) continue;
        // Noted before the name is compared, so that a miss can tell a wrong name from a wrong
        // level.
        bLevelKnown = true;
        // Points into the constant table, so it stays valid for the whole run and is not to be
        // freed.
        if (r.nName == nName) return &r;
    }
    if (pError)
        *pError = bLevelKnown || nLevel == IPPROTO_IP ? ::winsock::WSAENOPROTOOPT : ::winsock::WSAEINVAL;
    return nullptr;
}
