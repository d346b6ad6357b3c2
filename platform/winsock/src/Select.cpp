// select on poll, with the WinSock meaning of the three sets. Windows puts a failed non-blocking
// connect into the except set; Linux only raises POLLERR until someone reads SO_ERROR, so the
// layer remembers pending connects and keeps reporting a failed one, with its error, until the
// socket is closed. An error on an established connection (a reset) is left in the socket: it
// shows as readable and the next recv reports it, as on Windows.
#include "Internal.h"

#include "SocketRegistry.h"

#include <array>
#include <cerrno>
#include <climits>

namespace ws = platform::winsock;

namespace {

constexpr int kMaxPolls = 3 * FD_SETSIZE;

// Adds the sockets of set to the poll list with events, merging entries for the same socket.
void Collect(const winsock::fd_set* set, short events, std::array<pollfd, kMaxPolls>& polls, int& nPolls) {
    if (set == nullptr) return;
    const unsigned int nCount = set->fd_count < FD_SETSIZE ? set->fd_count : FD_SETSIZE;
    for (unsigned int i = 0; i < nCount; ++i) {
        const int fd = set->fd_array[i];
        int k = 0;
        while (k < nPolls && polls[static_cast<size_t>(k)].fd != fd) ++k;
        if (k == nPolls) polls[static_cast<size_t>(nPolls++)] = pollfd{fd, 0, 0};
        polls[static_cast<size_t>(k)].events =
            static_cast<short>(polls[static_cast<size_t>(k)].events | events);
    }
}

const pollfd* Find(const std::array<pollfd, kMaxPolls>& polls, int nPolls, int fd) {
    for (int k = 0; k < nPolls; ++k)
        if (polls[static_cast<size_t>(k)].fd == fd) return &polls[static_cast<size_t>(k)];
    return nullptr;
}

// Keeps in set only the sockets for which ready says yes; returns how many stayed.
template <typename Ready>
int Keep(winsock::fd_set* set, Ready ready) {
    if (set == nullptr) return 0;
    const unsigned int nCount = set->fd_count < FD_SETSIZE ? set->fd_count : FD_SETSIZE;
    unsigned int nKept = 0;
    for (unsigned int i = 0; i < nCount; ++i)
        if (ready(set->fd_array[i])) set->fd_array[nKept++] = set->fd_array[i];
    set->fd_count = nKept;
    return static_cast<int>(nKept);
}

}  // namespace

void winsock::FdSetAdd(SOCKET s, fd_set* set) {
    if (set == nullptr || FdIsSet(s, set) || set->fd_count >= FD_SETSIZE) return;
    set->fd_array[set->fd_count++] = s;
}

void winsock::FdSetRemove(SOCKET s, fd_set* set) {
    if (set == nullptr) return;
    const unsigned int nCount = set->fd_count < FD_SETSIZE ? set->fd_count : FD_SETSIZE;
    unsigned int nKept = 0;
    for (unsigned int i = 0; i < nCount; ++i)
        if (set->fd_array[i] != s) set->fd_array[nKept++] = set->fd_array[i];
    set->fd_count = nKept;
}

int winsock::FdIsSet(SOCKET s, const fd_set* set) {
    if (set == nullptr) return 0;
    const unsigned int nCount = set->fd_count < FD_SETSIZE ? set->fd_count : FD_SETSIZE;
    for (unsigned int i = 0; i < nCount; ++i)
        if (set->fd_array[i] == s) return 1;
    return 0;
}

int winsock::select(int /*nfds*/, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                    const timeval* timeout) {
    std::array<pollfd, kMaxPolls> polls;
    int nPolls = 0;
    Collect(readfds, POLLIN, polls, nPolls);
    Collect(writefds, POLLOUT, polls, nPolls);
    Collect(exceptfds, POLLPRI, polls, nPolls);
    for (int k = 0; k < nPolls; ++k)
        if (polls[static_cast<size_t>(k)].fd < 0) return ws::Fail(WSAENOTSOCK);

    int nTimeoutMs = -1;
    if (timeout) {
        const long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
        nTimeoutMs = ms < 0 ? 0 : ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    }
    const int n = ::poll(polls.data(), static_cast<nfds_t>(nPolls), nTimeoutMs);
    if (n < 0) return ws::FailFromErrno();

    // What each socket is ready for, decided once per socket.
    struct Ready {
        bool bRead = false, bWrite = false, bExcept = false;
    };
    std::array<Ready, kMaxPolls> ready{};
    int nExceptError = 0;
    for (int k = 0; k < nPolls; ++k) {
        const pollfd& p = polls[static_cast<size_t>(k)];
        if (p.revents & POLLNVAL) return ws::Fail(WSAENOTSOCK);
        Ready& r = ready[static_cast<size_t>(k)];
        int nConnectError = 0;
        ws::ConnectState state = ws::GetConnectState(p.fd, &nConnectError);
        if (state == ws::ConnectState::kPending && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
            nConnectError = ws::TakeSocketError(p.fd);
            ws::NoteConnectResult(p.fd, nConnectError);
            state = nConnectError ? ws::ConnectState::kFailed : ws::ConnectState::kConnected;
        }
        if (state == ws::ConnectState::kFailed) {
            r.bExcept = true;
            nExceptError = nConnectError;
            continue;
        }
        if (p.revents & POLLPRI) r.bExcept = true;
        if (state == ws::ConnectState::kPending) continue;
        // An error or hang-up on an established socket is for recv to report.
        r.bRead = (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        r.bWrite = (p.revents & POLLOUT) != 0;
    }
    auto readyOf = [&](int fd) -> const Ready& {
        const pollfd* p = Find(polls, nPolls, fd);
        return ready[static_cast<size_t>(p - polls.data())];
    };
    int nSet = Keep(readfds, [&](int fd) { return readyOf(fd).bRead; });
    nSet += Keep(writefds, [&](int fd) { return readyOf(fd).bWrite; });
    nSet += Keep(exceptfds, [&](int fd) { return readyOf(fd).bExcept; });
    // The caller asks WSAGetLastError why a connect failed.
    WSASetLastError(nExceptError);
    return nSet;
}
