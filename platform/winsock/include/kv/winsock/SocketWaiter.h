#pragma once
// One wait over any number of sockets. select's sets hold 64 sockets each, so a server with more
// connections would have to wait batch by batch and could only let the first batch block; this
// waits on every socket at once with one timeout. Its records are kept between waits, so a loop
// that clears and refills it does not allocate once it has grown to its largest size.
#include <kv/base/Win32Types.h>
#include <kv/winsock/WinSock.h>

#include <cstddef>
#include <memory>

namespace platform::winsock {

class CSocketWaiter {
public:
    CSocketWaiter();
    ~CSocketWaiter();
    CSocketWaiter(const CSocketWaiter&) = delete;
    CSocketWaiter& operator=(const CSocketWaiter&) = delete;

    // Forgets the sockets of the last wait.
    void Clear();
    // Adds a socket to watch; its index is the number of sockets added before it. bRead waits for
    // data, a waiting connection on a listener, the peer's close or a reset (the recv or accept
    // that follows reports which); bWrite waits for room to send (or an error, which send reports).
    void Add(::winsock::SOCKET s, bool bRead, bool bWrite);
    [[nodiscard]] std::size_t Count() const;
    // Waits up to dwTimeoutMs (0: only looks) for any socket to be ready. The number of ready
    // sockets, 0 when the time ran out or a signal ended the wait, SOCKET_ERROR with 10038 when
    // one of them is not an open socket.
    [[nodiscard]] int Wait(DWORD dwTimeoutMs);
    // What the last wait found for the socket of this index; false for an index out of range.
    [[nodiscard]] bool IsReadable(std::size_t nIndex) const;
    [[nodiscard]] bool IsWritable(std::size_t nIndex) const;

private:
    struct Records;
    std::unique_ptr<Records> m_pRecords;  // the system's poll records
};

}  // namespace platform::winsock
