// bind, listen and accept: the server half of a TCP connection, for local test servers.
#include "Translate.h"

#include "Internal.h"
#include "SocketRegistry.h"

#include <cerrno>

namespace ws = platform::winsock;

int winsock::bind(SOCKET s, const sockaddr* name, int namelen) {
    ::sockaddr_in address{};
    if (const int nError = ws::ToPosixAddress(name, namelen, address); nError != 0) return ws::Fail(nError);
    // WinSock binds a stream socket to a port whose earlier connections still wait out their close
    // (TIME-WAIT), so a server stopped and started again listens on its port at once; the system
    // here refuses that for about a minute unless SO_REUSEADDR is set. Set, it still refuses a
    // port another socket listens on, as WinSock does.
    int nType = 0;
    socklen_t nTypeBytes = sizeof nType;
    if (::getsockopt(s, platform::winsock::posix::kSolSocket, platform::winsock::posix::kSoType, &nType,
                     &nTypeBytes) == 0 &&
        nType == platform::winsock::posix::kSockStream) {
        const int nOn = 1;
        (void)::setsockopt(s, platform::winsock::posix::kSolSocket, platform::winsock::posix::kSoReuseAddr,
                           &nOn, sizeof nOn);
    }
    if (::bind(s, reinterpret_cast<const ::sockaddr*>(&address), sizeof address) != 0)
        return ws::FailFromErrno();
    return 0;
}

int winsock::listen(SOCKET s, int backlog) {
    // WinSock refuses to listen on a socket that was never bound; the system would bind it to a
    // port of its own choosing, which nobody could then reach on purpose.
    ::sockaddr_storage own{};
    socklen_t nOwn = sizeof own;
    if (::getsockname(s, reinterpret_cast<::sockaddr*>(&own), &nOwn) != 0) return ws::FailFromErrno();
    if (own.ss_family == platform::winsock::posix::kAfInet &&
        reinterpret_cast<const ::sockaddr_in*>(&own)->sin_port == 0)
        return ws::Fail(WSAEINVAL);
    const int nBacklog = backlog < 1 ? 1 : backlog;  // SOMAXCONN: the system caps it to its own maximum
    if (::listen(s, nBacklog) != 0) return ws::FailFromErrno();
    return 0;
}

winsock::SOCKET winsock::accept(SOCKET s, sockaddr* addr, int* addrlen) {
    if (addr != nullptr && (addrlen == nullptr || *addrlen < static_cast<int>(sizeof(sockaddr_in)))) {
        ws::Fail(WSAEFAULT);
        return INVALID_SOCKET;
    }
    // The accepted socket has the listening socket's blocking mode, as WinSock gives it.
    const int nFlags = ::fcntl(s, F_GETFL);
    if (nFlags < 0) {
        ws::FailFromErrno();
        return INVALID_SOCKET;
    }
    ::sockaddr_storage peer{};
    socklen_t nPeer = sizeof peer;
    int fd = -1;
    do {
        fd = ::accept4(s, reinterpret_cast<::sockaddr*>(&peer), &nPeer,
                       SOCK_CLOEXEC | ((nFlags & O_NONBLOCK) ? SOCK_NONBLOCK : 0));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        ws::FailFromErrno();
        return INVALID_SOCKET;
    }
    ws::Forget(fd);  // a descriptor number reused after a close outside the layer
    if (addr != nullptr) (void)ws::FromPosixAddress(peer, addr, addrlen);
    return fd;
}
