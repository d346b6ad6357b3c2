/*
 * Turns the system's error numbers into WinSock's and keeps the last one for each thread. Failing
 * calls end in FailFromErrno, which translates errno, or in Fail, which takes a WinSock error
 * directly; both store it and return SOCKET_ERROR, so a caller can fail in one return statement.
 * WSAGetLastError then reads the stored value on the same thread. Successful calls do not reset
 * it, so it means something just after a failure.
 */
#include "Internal.h"

#include <kv/winsock/AsyncSelect.h>

#include <cerrno>

namespace {
// Trivially initialised, so it is valid in static initialisers of any thread.
thread_local int t_nLastError = 0;
}  // namespace

int platform::winsock::WsaErrorFromErrno(int nErrno) {
    using namespace ::winsock;
    switch (nErrno) {
        case 0:
            return 0;
        case EWOULDBLOCK:
            return WSAEWOULDBLOCK;  // EAGAIN is the same number on Linux
        case EINPROGRESS:
            return WSAEWOULDBLOCK;  // Windows reports a started connect so
        case EALREADY:
            return WSAEALREADY;
        case EINTR:
            return WSAEINTR;
        case EACCES:
            return WSAEACCES;
        case EPERM:
            return WSAEACCES;
        case EFAULT:
            return WSAEFAULT;
        case EINVAL:
            return WSAEINVAL;
        case EMFILE:
            return WSAEMFILE;
        // A closed or invalid descriptor number is reported as not being a socket, the same answer
        // closesocket gives for a negative one.
        case EBADF:
            return WSAENOTSOCK;
        case ENOTSOCK:
            return WSAENOTSOCK;
        case EDESTADDRREQ:
            return WSAEDESTADDRREQ;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EPROTOTYPE:
            return WSAEPROTOTYPE;
        case ENOPROTOOPT:
            return WSAENOPROTOOPT;
        case EPROTONOSUPPORT:
            return WSAEPROTONOSUPPORT;
        case ESOCKTNOSUPPORT:
            return WSAESOCKTNOSUPPORT;
        case EOPNOTSUPP:
            return WSAEOPNOTSUPP;
        case EAFNOSUPPORT:
            return WSAEAFNOSUPPORT;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ENETRESET:
            return WSAENETRESET;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case ECONNRESET:
            return WSAECONNRESET;
        case EPIPE:
            return WSAECONNRESET;  // a send after the peer reset or closed
        case ENOBUFS:
            return WSAENOBUFS;
        case ENOMEM:
            return WSAENOBUFS;
        case EISCONN:
            return WSAEISCONN;
        case ENOTCONN:
            return WSAENOTCONN;
        case ESHUTDOWN:
            return WSAESHUTDOWN;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        case EHOSTDOWN:
            return WSAEHOSTUNREACH;
        // An unlisted number passes through unchanged. It is nonzero, so a failure cannot turn
        // into 0, which callers such as the connect code read as success.
        default:
            return nErrno;
    }
}

int winsock::WSAGetLastError() {
    // Reading does not clear the value; it stands until the next failure or WSASetLastError on
    // this thread.
    return t_nLastError;
}

void winsock::WSASetLastError(int iError) {
    t_nLastError = iError;
}

// Must run before any other call that can change errno. Code that does work in between has to save
// errno and put it back first, as connect does.
int platform::winsock::FailFromErrno() {
    t_nLastError = WsaErrorFromErrno(errno);
    return ::winsock::SOCKET_ERROR;
}

int platform::winsock::Fail(int nWsaError) {
    t_nLastError = nWsaError;
    return ::winsock::SOCKET_ERROR;
}

// Two errors can come back: the pending one of the socket, or that of getsockopt itself, for
// example WSAENOTSOCK for a closed descriptor. Since reading clears the pending error, a second
// call can return 0, so callers must keep the first result.
int platform::winsock::TakeSocketError(int fd) {
    int nError = 0;
    socklen_t nLen = sizeof nError;
    if (::getsockopt(fd, posix::kSolSocket, posix::kSoError, &nError, &nLen) != 0)
        return WsaErrorFromErrno(errno);
    return WsaErrorFromErrno(nError);
}
