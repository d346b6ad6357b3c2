// The pass-through calls: each translates WinSock's numbers and records to the system's and maps
// its failure's errno to the WinSock error of the thread.
#include "Translate.h"

#include "Internal.h"
#include "SocketRegistry.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace ws = platform::winsock;
namespace px = platform::winsock::posix;

namespace {
thread_local char t_szDotted[16] = {};
}  // namespace

// Translates all three numbers before the system call, so an unsupported combination fails with
// its WinSock error and no descriptor is opened. Close-on-exec keeps the socket out of programs
// started later with exec.
winsock::SOCKET winsock::socket(int af, int type, int protocol) {
    int nAf = 0, nType = 0, nProtocol = 0;
    if (const int nError = ws::ToPosixSocketKind(af, type, protocol, nAf, nType, nProtocol); nError != 0) {
        ws::Fail(nError);
        return INVALID_SOCKET;
    }
    const int fd = ::socket(nAf, nType | SOCK_CLOEXEC, nProtocol);
    if (fd < 0) {
        ws::FailFromErrno();
        return INVALID_SOCKET;
    }
    ws::Forget(fd);  // a descriptor number reused after a close outside the layer
    return fd;
}

int winsock::closesocket(SOCKET s) {
    if (s < 0) return ws::Fail(WSAENOTSOCK);
    // The registry entry goes before the descriptor is closed. After close another thread may be
    // given the same number, and a late Forget would then drop the new socket's entry.
    ws::Forget(s);
    if (::close(s) != 0) return ws::FailFromErrno();
    return 0;
}

int winsock::shutdown(SOCKET s, int how) {
    if (how != SD_RECEIVE && how != SD_SEND && how != SD_BOTH) return ws::Fail(WSAEINVAL);
    // The WinSock value was checked above, so the last branch can stand for SD_BOTH alone.
    const int nHow = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(s, nHow) != 0) return ws::FailFromErrno();
    return 0;
}

// Handles FIONREAD and FIONBIO. The command is checked before the pointer, so an unknown command
// with a null argp gives WSAEINVAL and not WSAEFAULT.
int winsock::ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    // Compared as 32 bits: WinSock's long is 32 bits wide, so a command may arrive sign-extended.
    const auto nCommand = static_cast<uint32_t>(cmd);
    if (nCommand != static_cast<uint32_t>(FIONBIO) && nCommand != static_cast<uint32_t>(FIONREAD))
        return ws::Fail(WSAEINVAL);
    if (!argp) return ws::Fail(WSAEFAULT);
    if (nCommand == static_cast<uint32_t>(FIONREAD)) {
        int nWaiting = 0;
        // The system writes an int, so the count is read into one and then widened to the caller's
        // u_long.
        if (::ioctl(s, px::kFionRead, &nWaiting) != 0) return ws::FailFromErrno();
        *argp = static_cast<u_long>(nWaiting < 0 ? 0 : nWaiting);
        return 0;
    }
    const int nFlags = ::fcntl(s, F_GETFL);
    if (nFlags < 0) return ws::FailFromErrno();
    // Any nonzero argument turns non-blocking mode on and zero turns it off, while the other
    // status flags are carried over. If the mode is already as asked, the second fcntl is skipped.
    const int nNew = *argp ? (nFlags | O_NONBLOCK) : (nFlags & ~O_NONBLOCK);
    if (nNew != nFlags && ::fcntl(s, F_SETFL, nNew) != 0) return ws::FailFromErrno();
    return 0;
}

int winsock::send(SOCKET s, const char* buf, int len, int flags) {
    // A negative length would turn into a huge size_t in the system call.
    if (len < 0) return ws::Fail(WSAEINVAL);
    int nFlags = 0;
    if (const int nError = ws::ToPosixFlags(flags, nFlags); nError != 0) return ws::Fail(nError);
    // Without the no-signal flag, sending to a peer that has closed would raise SIGPIPE, which by
    // default ends the process. With it the call fails with EPIPE, which the errno map turns into
    // WSAECONNRESET. The count returned can be smaller than len.
    const ssize_t n = ::send(s, buf, static_cast<size_t>(len), nFlags | px::kMsgNoSignal);
    if (n < 0) return ws::FailFromErrno();
    return static_cast<int>(n);
}

int winsock::recv(SOCKET s, char* buf, int len, int flags) {
    if (len < 0) return ws::Fail(WSAEINVAL);
    int nFlags = 0;
    if (const int nError = ws::ToPosixFlags(flags, nFlags); nError != 0) return ws::Fail(nError);
    // Noted before the read and whatever its outcome, so a recv that ends in WSAEWOULDBLOCK counts
    // for the registry as well.
    ws::NoteRecv(s);
    const ssize_t n = ::recv(s, buf, static_cast<size_t>(len), nFlags);
    if (n < 0) return ws::FailFromErrno();
    return static_cast<int>(n);
}

int winsock::sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
    if (len < 0) return ws::Fail(WSAEINVAL);
    int nFlags = 0;
    if (const int nError = ws::ToPosixFlags(flags, nFlags); nError != 0) return ws::Fail(nError);
    // A connected socket may leave the address out, as with send.
    ::sockaddr_in address{};
    // Without an address the system gets a null pointer and length 0, and tolen is ignored. With
    // one, the converted copy is passed and not the caller's record.
    const bool bAddressed = to != nullptr;
    if (bAddressed) {
        if (const int nError = ws::ToPosixAddress(to, tolen, address); nError != 0) return ws::Fail(nError);
    }
    const ssize_t n = ::sendto(s, buf, static_cast<size_t>(len), nFlags | px::kMsgNoSignal,
                               bAddressed ? reinterpret_cast<const ::sockaddr*>(&address) : nullptr,
                               bAddressed ? static_cast<socklen_t>(sizeof address) : 0);
    if (n < 0) return ws::FailFromErrno();
    return static_cast<int>(n);
}

// The sender's address is returned when both from and fromlen are given; if either is null, the
// data is read without it.
int winsock::recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
    if (len < 0) return ws::Fail(WSAEINVAL);
    int nFlags = 0;
    if (const int nError = ws::ToPosixFlags(flags, nFlags); nError != 0) return ws::Fail(nError);
    // The room for the address is checked before reading, so a refused call loses no datagram.
    const bool bWantsAddress = from != nullptr && fromlen != nullptr;
    if (bWantsAddress && *fromlen < static_cast<int>(sizeof(sockaddr_in))) return ws::Fail(WSAEFAULT);
    ::sockaddr_storage source{};
    socklen_t nSource = sizeof source;
    ws::NoteRecv(s);
    const ssize_t n = ::recvfrom(s, buf, static_cast<size_t>(len), nFlags,
                                 bWantsAddress ? reinterpret_cast<::sockaddr*>(&source) : nullptr,
                                 bWantsAddress ? &nSource : nullptr);
    if (n < 0) return ws::FailFromErrno();
    // The data is already in buf by now, so a failed address conversion is ignored and the byte
    // count is still returned.
    if (bWantsAddress) (void)ws::FromPosixAddress(source, from, fromlen);
    return static_cast<int>(n);
}

int winsock::gethostname(char* name, int namelen) {
    if (!name || namelen <= 0) return ws::Fail(WSAEFAULT);
    if (::gethostname(name, static_cast<size_t>(namelen)) != 0) return ws::Fail(WSAEFAULT);
    name[namelen - 1] = '\0';  // POSIX leaves a cut name unterminated
    return 0;
}

int winsock::getsockname(SOCKET s, sockaddr* name, int* namelen) {
    // The caller's room is checked first. The system then fills a local record large enough for
    // any address family, and FromPosixAddress converts it into the caller's.
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in))) return ws::Fail(WSAEFAULT);
    ::sockaddr_storage a{};
    socklen_t nLen = sizeof a;
    if (::getsockname(s, reinterpret_cast<::sockaddr*>(&a), &nLen) != 0) return ws::FailFromErrno();
    if (const int nError = ws::FromPosixAddress(a, name, namelen); nError != 0) return ws::Fail(nError);
    return 0;
}

int winsock::getpeername(SOCKET s, sockaddr* name, int* namelen) {
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in))) return ws::Fail(WSAEFAULT);
    ::sockaddr_storage a{};
    socklen_t nLen = sizeof a;
    // A socket without a peer fails here with ENOTCONN, which the caller sees as WSAENOTCONN.
    if (::getpeername(s, reinterpret_cast<::sockaddr*>(&a), &nLen) != 0) return ws::FailFromErrno();
    if (const int nError = ws::FromPosixAddress(a, name, namelen); nError != 0) return ws::Fail(nError);
    return 0;
}

ULONG winsock::inet_addr(const char* cp) {
    // A null pointer gives the same value as text that is no address. The last-error value is left
    // alone in both cases.
    if (!cp) return INADDR_NONE_VALUE;
    return static_cast<ULONG>(::inet_addr(cp));
}

char* winsock::inet_ntoa(in_addr in) {
    // The address is in network byte order, so its bytes in memory already stand in the order they
    // are printed, whatever the machine's own byte order.
    const auto* b = reinterpret_cast<const unsigned char*>(&in.s_addr);
    std::snprintf(t_szDotted, sizeof t_szDotted, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return t_szDotted;
}

winsock::u_short winsock::htons(u_short hostshort) {
    // The leading colons pick the system's function; without them the name would mean this
    // function itself. On a little-endian machine port 80, 0x0050, becomes 0x5000.
    return ::htons(hostshort);
}
winsock::u_short winsock::ntohs(u_short netshort) {
    return ::ntohs(netshort);
}
winsock::u_long winsock::htonl(u_long hostlong) {
    return ::htonl(hostlong);
}
winsock::u_long winsock::ntohl(u_long netlong) {
    return ::ntohl(netlong);
}
