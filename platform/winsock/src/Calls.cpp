// The pass-through calls: each maps its failure's errno to the WinSock error of the thread.
#include <kv/winsock/WinSock.h>

#include "Internal.h"
#include "SocketRegistry.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace ws = platform::winsock;

namespace {
thread_local char t_szDotted[16] = {};
}  // namespace

winsock::SOCKET winsock::socket(int af, int type, int protocol) {
    const int fd = ::socket(af, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        ws::FailFromErrno();
        return INVALID_SOCKET;
    }
    ws::Forget(fd);  // a descriptor number reused after a close outside the layer
    return fd;
}

int winsock::closesocket(SOCKET s) {
    if (s < 0) return ws::Fail(WSAENOTSOCK);
    ws::Forget(s);
    if (::close(s) != 0) return ws::FailFromErrno();
    return 0;
}

int winsock::shutdown(SOCKET s, int how) {
    const int nHow = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(s, nHow) != 0) return ws::FailFromErrno();
    return 0;
}

int winsock::ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    if (cmd != static_cast<long>(FIONBIO)) return ws::Fail(WSAEINVAL);
    if (!argp) return ws::Fail(WSAEFAULT);
    const int nFlags = ::fcntl(s, F_GETFL);
    if (nFlags < 0) return ws::FailFromErrno();
    const int nNew = *argp ? (nFlags | O_NONBLOCK) : (nFlags & ~O_NONBLOCK);
    if (nNew != nFlags && ::fcntl(s, F_SETFL, nNew) != 0) return ws::FailFromErrno();
    return 0;
}

int winsock::setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    if (optlen < 0) return ws::Fail(WSAEFAULT);
    if (::setsockopt(s, level, optname, optval, static_cast<socklen_t>(optlen)) != 0)
        return ws::FailFromErrno();
    return 0;
}

int winsock::getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
    if (!optlen || *optlen < 0) return ws::Fail(WSAEFAULT);
    socklen_t nLen = static_cast<socklen_t>(*optlen);
    if (::getsockopt(s, level, optname, optval, &nLen) != 0) return ws::FailFromErrno();
    *optlen = static_cast<int>(nLen);
    return 0;
}

int winsock::send(SOCKET s, const char* buf, int len, int flags) {
    if (len < 0) return ws::Fail(WSAEINVAL);
    const ssize_t n = ::send(s, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL);
    if (n < 0) return ws::FailFromErrno();
    return static_cast<int>(n);
}

int winsock::recv(SOCKET s, char* buf, int len, int flags) {
    if (len < 0) return ws::Fail(WSAEINVAL);
    ws::NoteRecv(s);
    const ssize_t n = ::recv(s, buf, static_cast<size_t>(len), flags);
    if (n < 0) return ws::FailFromErrno();
    return static_cast<int>(n);
}

int winsock::sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
    if (len < 0 || tolen < 0) return ws::Fail(WSAEINVAL);
    const ssize_t n =
        ::sendto(s, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL, to, static_cast<socklen_t>(tolen));
    if (n < 0) return ws::FailFromErrno();
    return static_cast<int>(n);
}

int winsock::recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
    if (len < 0) return ws::Fail(WSAEINVAL);
    socklen_t nFrom = fromlen && *fromlen > 0 ? static_cast<socklen_t>(*fromlen) : 0;
    ws::NoteRecv(s);
    const ssize_t n = ::recvfrom(s, buf, static_cast<size_t>(len), flags, fromlen ? from : nullptr,
                                 fromlen ? &nFrom : nullptr);
    if (n < 0) return ws::FailFromErrno();
    if (fromlen) *fromlen = static_cast<int>(nFrom);
    return static_cast<int>(n);
}

int winsock::gethostname(char* name, int namelen) {
    if (!name || namelen <= 0) return ws::Fail(WSAEFAULT);
    if (::gethostname(name, static_cast<size_t>(namelen)) != 0) return ws::Fail(WSAEFAULT);
    name[namelen - 1] = '\0';  // POSIX leaves a cut name unterminated
    return 0;
}

int winsock::getsockname(SOCKET s, sockaddr* name, int* namelen) {
    if (!name || !namelen || *namelen < 0) return ws::Fail(WSAEFAULT);
    socklen_t nLen = static_cast<socklen_t>(*namelen);
    if (::getsockname(s, name, &nLen) != 0) return ws::FailFromErrno();
    *namelen = static_cast<int>(nLen);
    return 0;
}

int winsock::getpeername(SOCKET s, sockaddr* name, int* namelen) {
    if (!name || !namelen || *namelen < 0) return ws::Fail(WSAEFAULT);
    socklen_t nLen = static_cast<socklen_t>(*namelen);
    if (::getpeername(s, name, &nLen) != 0) return ws::FailFromErrno();
    *namelen = static_cast<int>(nLen);
    return 0;
}

ULONG winsock::inet_addr(const char* cp) {
    if (!cp) return INADDR_NONE_VALUE;
    return static_cast<ULONG>(::inet_addr(cp));
}

char* winsock::inet_ntoa(in_addr in) {
    const auto* b = reinterpret_cast<const unsigned char*>(&in.s_addr);
    std::snprintf(t_szDotted, sizeof t_szDotted, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return t_szDotted;
}

winsock::u_short winsock::htons(u_short hostshort) {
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
