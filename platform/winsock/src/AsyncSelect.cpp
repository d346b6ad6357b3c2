// The WSAAsyncSelect registry and the notification rules the message pump applies each round.
#include "Internal.h"

#include <kv/winsock/AsyncSelect.h>

#include "SocketRegistry.h"

#include <array>
#include <cerrno>

namespace ws = platform::winsock;

// Switches the socket to non-blocking mode, as WSAAsyncSelect does in WinSock, before the window,
// message and event mask go to the registry. An lEvent of 0 is accepted with a null window, and
// the mode change applies then too.
int platform::winsock::RegisterAsyncSelect(int s, HWND hWnd, UINT wMsg, long lEvent) {
    using namespace ::winsock;
    if (s < 0) return Fail(WSAENOTSOCK);
    if (lEvent != 0 && !hWnd) return Fail(WSAEINVAL);
    const int nFlags = ::fcntl(s, F_GETFL);
    if (nFlags < 0) return FailFromErrno();
    if (!(nFlags & O_NONBLOCK) && ::fcntl(s, F_SETFL, nFlags | O_NONBLOCK) != 0) return FailFromErrno();
    ::sockaddr_storage peer{};
    socklen_t nLen = sizeof peer;
    // getpeername succeeds once a socket has a peer, so its failure here is an answer and not an
    // error. A socket that was connected or accepted before this call is thus registered as
    // connected.
    const bool bConnected = ::getpeername(s, reinterpret_cast<::sockaddr*>(&peer), &nLen) == 0;
    if (!SetAsyncSelect(s, hWnd, wMsg, lEvent, bConnected)) return Fail(WSAENOBUFS);
    return 0;
}

// One round works on a copy of the registry entries, and the zero timeout of poll keeps the pump
// from waiting. The Take calls decide whether an event may be posted now. The result counts the
// notifications handed to post.
int platform::winsock::PollAsyncSelect(PostNotificationFn post, void* pContext) {
    std::array<SocketEntry, kMaxTrackedSockets> entries;
    const int nEntries = SnapshotAsync(entries.data(), kMaxTrackedSockets);
    if (nEntries == 0) return 0;
    std::array<pollfd, kMaxTrackedSockets> polls;
    for (int i = 0; i < nEntries; ++i)
        polls[static_cast<size_t>(i)] =
            pollfd{entries[static_cast<size_t>(i)].fd, POLLIN | POLLOUT | POLLRDHUP, 0};
    int n = 0;
    do {
        n = ::poll(polls.data(), static_cast<nfds_t>(nEntries), 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;

    int nPosted = 0;
    // Drops events the window did not ask for. The reply carries the event in its low word and the
    // error in its high word.
    auto notify = [&](const SocketEntry& e, long lEvent, int nError) {
        if (!(e.lEvents & lEvent)) return;
        post(e.hWnd, e.uMsg, static_cast<WPARAM>(e.fd),
             ::winsock::WSAMAKESELECTREPLY(static_cast<WORD>(lEvent), static_cast<WORD>(nError)), pContext);
        ++nPosted;
    };
    for (int i = 0; i < nEntries; ++i) {
        const SocketEntry& e = entries[static_cast<size_t>(i)];
        const short re = polls[static_cast<size_t>(i)].revents;
        // Checked before revents, because a connect that failed at once has its error stored in
        // the entry and needs no readiness from poll.
        if (e.connect == ConnectState::kFailed) {
            if (TakeConnectPermission(e.fd)) notify(e, ::winsock::FD_CONNECT, e.nConnectError);
            continue;
        }
        if (re == 0 || (re & POLLNVAL)) continue;
        if (e.connect == ConnectState::kPending) {
            if (!(re & (POLLOUT | POLLERR | POLLHUP))) continue;
            // Reading the pending error clears it, so it is taken once, kept in nError and
            // recorded in the registry before the notification goes out.
            const int nError = TakeSocketError(e.fd);
            NoteConnectResult(e.fd, nError);
            if (TakeConnectPermission(e.fd)) notify(e, ::winsock::FD_CONNECT, nError);
            continue;  // data or a close show on the next round
        }
        if (e.connect != ConnectState::kConnected || e.bClosePosted) continue;
        if (re & POLLERR) {
            const int nError = TakeSocketError(e.fd);
            // An error state whose pending error reads as 0 is still reported as a reset, so the
            // window does not take it for an orderly close.
            if (TakeClosePermission(e.fd))
                notify(e, ::winsock::FD_CLOSE, nError ? nError : ::winsock::WSAECONNRESET);
            continue;
        }
        if (!(re & (POLLIN | POLLHUP | POLLRDHUP))) continue;
        // Data before the close: FD_CLOSE only once every byte has been read.
        char c = 0;
        // Peeking leaves the byte for the program's own recv. The no-wait flag is needed because
        // ioctlsocket can have made the socket blocking again since it was registered.
        const ssize_t nPeek = ::recv(e.fd, &c, 1, posix::kMsgPeek | posix::kMsgDontWait);
        if (nPeek > 0) {
            if (TakeReadPermission(e.fd)) notify(e, ::winsock::FD_READ, 0);
        } else if (nPeek == 0) {
            if (TakeClosePermission(e.fd)) notify(e, ::winsock::FD_CLOSE, 0);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            const int nError = WsaErrorFromErrno(errno);
            if (TakeClosePermission(e.fd)) notify(e, ::winsock::FD_CLOSE, nError);
        }
    }
    return nPosted;
}
