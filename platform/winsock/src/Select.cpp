// select on poll. Windows puts a failed non-blocking connect into the except set; Linux only
// raises POLLERR until someone reads SO_ERROR, so the layer remembers pending connects and keeps
// reporting a failed one, with its error, until the socket is closed.
#include <kv/winsock/WinSock.h>

#include "Internal.h"
#include "SocketRegistry.h"

#include <poll.h>
#include <array>
#include <cerrno>
#include <climits>

namespace ws = platform::winsock;

int winsock::select(int /*nfds*/, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                    const timeval* timeout) {
    std::array<pollfd, FD_SETSIZE> polls;
    int nPolls = 0;
    for (int fd = 0; fd < FD_SETSIZE; ++fd) {
        short events = 0;
        bool bAny = false;
        if (readfds && FD_ISSET(fd, readfds)) {
            events |= POLLIN;
            bAny = true;
        }
        if (writefds && FD_ISSET(fd, writefds)) {
            events |= POLLOUT;
            bAny = true;
        }
        if (exceptfds && FD_ISSET(fd, exceptfds)) {
            events |= POLLPRI;
            bAny = true;
        }
        if (bAny) polls[static_cast<size_t>(nPolls++)] = pollfd{fd, events, 0};
    }

    int nTimeoutMs = -1;
    if (timeout) {
        const long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
        nTimeoutMs = ms < 0 ? 0 : ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    }
    const int n = ::poll(polls.data(), static_cast<nfds_t>(nPolls), nTimeoutMs);
    if (n < 0) return ws::FailFromErrno();

    if (readfds) FD_ZERO(readfds);
    if (writefds) FD_ZERO(writefds);
    if (exceptfds) FD_ZERO(exceptfds);

    int nSet = 0;
    int nExceptError = 0;
    for (int i = 0; i < nPolls; ++i) {
        const pollfd& p = polls[static_cast<size_t>(i)];
        bool bExcept = false;
        int nConnectError = 0;
        ws::ConnectState state = ws::GetConnectState(p.fd, &nConnectError);
        if (state == ws::ConnectState::kPending && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
            nConnectError = ws::TakeSocketError(p.fd);
            ws::NoteConnectResult(p.fd, nConnectError);
            state = nConnectError ? ws::ConnectState::kFailed : ws::ConnectState::kConnected;
        }
        if (state == ws::ConnectState::kFailed) {
            bExcept = true;
            nExceptError = nConnectError;
        } else if (p.revents & (POLLERR | POLLNVAL)) {
            bExcept = true;
            const int nErr = (p.revents & POLLNVAL) ? WSAENOTSOCK : ws::TakeSocketError(p.fd);
            if (nErr) nExceptError = nErr;
        }
        if (p.events & POLLPRI) {
            if (bExcept || (p.revents & POLLPRI)) {
                FD_SET(p.fd, exceptfds);
                ++nSet;
            }
        }
        if (state == ws::ConnectState::kFailed || state == ws::ConnectState::kPending) continue;
        if ((p.events & POLLIN) && (p.revents & (POLLIN | POLLHUP))) {
            FD_SET(p.fd, readfds);
            ++nSet;
        }
        if ((p.events & POLLOUT) && (p.revents & POLLOUT)) {
            FD_SET(p.fd, writefds);
            ++nSet;
        }
    }
    // The caller asks WSAGetLastError why a socket is in the except set.
    WSASetLastError(nExceptError);
    return nSet;
}
