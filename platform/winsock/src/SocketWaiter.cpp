// CSocketWaiter on poll. The system's header comes first (Internal.h), so WinSock's numbers stand.
#include "Internal.h"

#include <kv/winsock/SocketWaiter.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace ws = platform::winsock;

// Defined here so that the pollfd type stays out of the class's header. An entry's position is the
// index that IsReadable and IsWritable take, in the order of the Add calls.
struct ws::CSocketWaiter::Records {
    std::vector<pollfd> polls;
};

ws::CSocketWaiter::CSocketWaiter() : m_pRecords(std::make_unique<Records>()) {}

// Defaulted here, where Records is complete, because unique_ptr needs the full type to delete it.
ws::CSocketWaiter::~CSocketWaiter() = default;

void ws::CSocketWaiter::Clear() {
    m_pRecords->polls.clear();
}

// Adding a socket twice makes two entries, each with its own index and its own share in Wait's
// count.
void ws::CSocketWaiter::Add(::winsock::SOCKET s, bool bRead, bool bWrite) {
    short events = 0;
    if (bRead) events = static_cast<short>(events | POLLIN);
    if (bWrite) events = static_cast<short>(events | POLLOUT);
    m_pRecords->polls.push_back(pollfd{s, events, 0});
}

std::size_t ws::CSocketWaiter::Count() const {
    return m_pRecords->polls.size();
}

int ws::CSocketWaiter::Wait(DWORD dwTimeoutMs) {
    std::vector<pollfd>& polls = m_pRecords->polls;
    for (pollfd& p : polls) {
        p.revents = 0;
        // poll skips a negative number without a word; WinSock would call it no socket.
        if (p.fd < 0) return Fail(::winsock::WSAENOTSOCK);
    }
    // poll takes a negative timeout as endless, so large values are capped: 0xFFFFFFFF becomes
    // INT_MAX, about 24.8 days, and not -1.
    const int nTimeoutMs =
        dwTimeoutMs > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(dwTimeoutMs);
    const int n = ::poll(polls.data(), static_cast<nfds_t>(polls.size()), nTimeoutMs);
    if (n < 0) {
        if (errno != EINTR) return FailFromErrno();
        // A signal ends the wait early and is reported like a timeout. The results are cleared so
        // that no entry reads as ready.
        for (pollfd& p : polls) p.revents = 0;
        return 0;
    }
    for (const pollfd& p : polls)
        if (p.revents & POLLNVAL) return Fail(::winsock::WSAENOTSOCK);
    int nReady = 0;
    // poll's own count is not used, because it includes entries with an error or hang-up that
    // asked for neither direction. An entry ready both ways counts once.
    for (std::size_t i = 0; i < polls.size(); ++i) nReady += IsReadable(i) || IsWritable(i) ? 1 : 0;
    return nReady;
}

bool ws::CSocketWaiter::IsReadable(std::size_t nIndex) const {
    const std::vector<pollfd>& polls = m_pRecords->polls;
    if (nIndex >= polls.size()) return false;
    const pollfd& p = polls[nIndex];
    // A hang-up or error counts as readable, so the caller goes on to recv and learns of it there,
    // but only if reading was asked for.
    return (p.events & POLLIN) != 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool ws::CSocketWaiter::IsWritable(std::size_t nIndex) const {
    const std::vector<pollfd>& polls = m_pRecords->polls;
    if (nIndex >= polls.size()) return false;
    const pollfd& p = polls[nIndex];
    return (p.events & POLLOUT) != 0 && (p.revents & (POLLOUT | POLLHUP | POLLERR)) != 0;
}
