/*
 * Provides socket peers for tests: streams, a TCP listener, a port whose accept queue is kept
 * full, a search for a port nobody listens on, UDP sockets, and a way to use up descriptors.
 * Loopback builds the addresses, Listen opens the listeners, and WaitFor turns a deadline on the
 * NowMs clock into poll calls. CTestStream owns one descriptor, with -1 meaning none, and
 * CTestTcpServer::Accept hands out its connections as such streams. Failures are reported through
 * return values or through members left unset, not by exceptions of their own.
 */
#include <kv/testing/LoopbackPeers.h>

#include "MonotonicClock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace platform::testing {
namespace {

// Waits for events on fd until the deadline; the revents, or 0 on timeout.
short WaitFor(int fd, short events, int64_t deadline) {
    for (;;) {
        // Worked out anew on each round, so an interrupting signal does not extend the wait. With
        // exactly 0 ms left it still polls once, which makes a zero timeout a plain check.
        const int64_t left = deadline - NowMs();
        if (left < 0) return 0;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        // May contain POLLHUP or POLLERR although nobody asked for them, so callers test the bits
        // they need.
        return p.revents;
    }
}

sockaddr_in Loopback(uint16_t nPort) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the system choose when the address is used for a bind.
    a.sin_port = htons(nPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A listening socket on 127.0.0.1:0; -1 on failure.
int Listen(int nBacklog, uint16_t& nPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a = Loopback(0);
    socklen_t nLen = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, nBacklog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &nLen) != 0) {
        ::close(fd);
        return -1;
    }
    nPort = ntohs(a.sin_port);
    return fd;
}

}  // namespace

CTestStream::~CTestStream() {
    Close();
}

CTestStream& CTestStream::operator=(CTestStream&& other) noexcept {
    // Without this check a self-assignment would close the descriptor it is about to keep.
    if (this != &other) {
        Close();
        m_fd = other.Release();
    }
    return *this;
}

// The caller becomes the owner and has to close the descriptor; the stream is empty afterwards.
int CTestStream::Release() noexcept {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool CTestStream::SendBytes(std::string_view bytes, int timeoutMs) {
    std::size_t nSent = 0;
    while (nSent < bytes.size()) {
        if (m_fd < 0) return false;
        // MSG_DONTWAIT keeps a full send buffer from blocking, so that the wait below sets the
        // limit.
        const ssize_t n =
            ::send(m_fd, bytes.data() + nSent, bytes.size() - nSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            nSent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        // The timeout starts again at each wait: it bounds a single stall, not the whole call.
        if (!(WaitFor(m_fd, POLLOUT, NowMs() + timeoutMs) & POLLOUT)) return false;
    }
    return true;
}

// Returns what has arrived, which is fewer than nWanted bytes after a timeout, a close or an
// error. One deadline covers the whole call, unlike in SendBytes.
std::string CTestStream::ReceiveBytes(std::size_t nWanted, int timeoutMs) {
    std::string out;
    const int64_t deadline = NowMs() + timeoutMs;
    char buf[4096];
    while (m_fd >= 0 && out.size() < nWanted) {
        // Hang-up and error count as ready too, because recv then returns the remaining data or
        // reports the end.
        if (!(WaitFor(m_fd, POLLIN, deadline) & (POLLIN | POLLHUP | POLLERR))) break;
        // Never asks for more than is still wanted, so later bytes stay in the socket for the next
        // call: 5000 wanted means at most 4096, then the rest.
        const std::size_t nAsk = std::min(sizeof buf, nWanted - out.size());
        const ssize_t n = ::recv(m_fd, buf, nAsk, MSG_DONTWAIT);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Reads and discards pending data until the end of the stream. A reset or another hard error
// counts as closed as well; a timeout or an empty stream gives false.
bool CTestStream::WaitForPeerClose(int timeoutMs) {
    const int64_t deadline = NowMs() + timeoutMs;
    char buf[4096];
    while (m_fd >= 0) {
        if (!(WaitFor(m_fd, POLLIN, deadline) & (POLLIN | POLLHUP | POLLERR))) return false;
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return true;
    }
    return false;
}

bool CTestStream::SendSegments(std::initializer_list<std::string_view> segments, int pauseMs) {
    // Without TCP_NODELAY the system could hold back a small segment and join it with the next
    // one.
    const int nOn = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
    bool bFirst = true;
    for (std::string_view s : segments) {
        if (!bFirst) {
            // pauseMs has to stay below 1000, since nanosleep rejects a nanosecond part of a full
            // second or more.
            timespec pause{0, static_cast<long>(pauseMs) * 1000000L};
            nanosleep(&pause, nullptr);
        }
        bFirst = false;
        if (!SendBytes(s)) return false;
    }
    return true;
}

void CTestStream::Close() {
    if (m_fd >= 0) ::close(m_fd);
    // Marks the stream empty, so a second Close or the destructor does nothing.
    m_fd = -1;
}

void CTestStream::Reset() {
    if (m_fd < 0) return;
    // Zero linger time makes Close send a reset and drop unsent data.
    const linger l{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
}

CTestTcpServer::CTestTcpServer() {
    m_fd = Listen(8, m_nPort);
}

CTestTcpServer::~CTestTcpServer() {
    if (m_fd >= 0) ::close(m_fd);
}

CTestStream CTestTcpServer::Accept(int timeoutMs) {
    if (m_fd < 0 || !(WaitFor(m_fd, POLLIN, NowMs() + timeoutMs) & POLLIN)) return CTestStream();
    // If accept4 fails, its -1 becomes an empty stream, the same result as a timeout.
    return CTestStream(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
}

CUnansweredTcpPort::CUnansweredTcpPort() {
    m_listener = Listen(0, m_nPort);
    if (m_listener < 0) return;
    // Fill the accept queue; once it is full the system drops further SYNs without a reply.
    const sockaddr_in a = Loopback(m_nPort);
    const int64_t deadline = NowMs() + 2000;
    // An early return leaves the remaining fillers untouched and m_bReady unset; the destructor
    // closes those that were opened.
    for (int& fd : m_fillers) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return;
        // The sockets do not block, so EINPROGRESS is the normal answer here and connects that
        // never finish cannot hold up the test.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS)
            return;
    }
    // The first filler completes at once; the queue counts as full after it.
    m_bReady = (WaitFor(m_fillers[0], POLLOUT, deadline) & POLLOUT) != 0;
}

CUnansweredTcpPort::~CUnansweredTcpPort() {
    for (int fd : m_fillers)
        if (fd >= 0) ::close(fd);
    if (m_listener >= 0) ::close(m_listener);
}

// New descriptors get the lowest free number, so once nFirstFree - 1 has been handed out, all
// numbers below it are in use. For nFirstFree 1024 a lower soft limit is first raised to 1088, and
// the loop ends on descriptor 1023.
CDescriptorFiller::CDescriptorFiller(int nFirstFree) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < static_cast<rlim_t>(nFirstFree) + 64) {
        // The soft limit can go no higher than the hard one. If that is too low, socket fails
        // before the target and m_bFull stays false.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(nFirstFree) + 64);
        (void)setrlimit(RLIMIT_NOFILE, &limit);
    }
    while (!m_bFull) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        m_held.push_back(fd);
        m_bFull = fd >= nFirstFree - 1;
    }
}

CDescriptorFiller::~CDescriptorFiller() {
    for (int fd : m_held) ::close(fd);
}

namespace {

// The lowest port the system hands out for a bind to port 0 (its ephemeral range); 32768 when the
// setting cannot be read.
uint16_t FirstEphemeralPort() {
    unsigned nLow = 32768;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        unsigned nHigh = 0;
        // A lower bound of at least 2048 leaves FindClosedTcpPort 1024 or more ports to pick from,
        // and keeps its modulo from dividing by zero.
        if (std::fscanf(f, "%u %u", &nLow, &nHigh) != 2 || nLow < 2048 || nLow > 65535) nLow = 32768;
        std::fclose(f);
    }
    return static_cast<uint16_t>(nLow);
}

}  // namespace

uint16_t FindClosedTcpPort() {
    // Below the ephemeral range: the listeners the other tests open on port 0 never get such a port,
    // so none of them can start answering there between this call and the caller's connect.
    const unsigned nFirst = 1024;
    const unsigned nCount = FirstEphemeralPort() - nFirst;
    // Starting from the process id spreads test processes that run side by side. Process 1000 with
    // 31744 candidates starts at offset 14744, which is port 15768.
    const unsigned nStart = static_cast<unsigned>(::getpid()) * 7919u % nCount;
    // Tries at most 512 ports, wrapping round at the end of the range; 0 means that none could be
    // bound.
    for (unsigned i = 0; i < nCount && i < 512; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        sockaddr_in a = Loopback(static_cast<uint16_t>(nFirst + (nStart + i) % nCount));
        const bool bFree = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);  // bound but never listening, so nothing answers there afterwards
        if (bFree) return ntohs(a.sin_port);
    }
    return 0;
}

bool MakeStreamPair(CTestStream& a, CTestStream& b) {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    // The assignments close whatever a and b held before; if socketpair fails, both are left as
    // they were.
    a = CTestStream(fds[0]);
    b = CTestStream(fds[1]);
    return true;
}

CTestUdpSocket::CTestUdpSocket(const char* szLoopbackAddress) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    sockaddr_in a = Loopback(0);
    if (szLoopbackAddress == nullptr || ::inet_pton(AF_INET, szLoopbackAddress, &a.sin_addr) != 1 ||
        (ntohl(a.sin_addr.s_addr) >> 24) != 127) {
        ::close(m_fd);  // test peers stay on this machine
        m_fd = -1;
        return;
    }
    socklen_t nLen = sizeof a;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &nLen) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_nPort = ntohs(a.sin_port);
}

CTestUdpSocket::~CTestUdpSocket() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CTestUdpSocket::ReceiveDatagram(std::string& out, int timeoutMs) {
    uint16_t nFromPort = 0;
    // For callers that do not need the sender's port.
    return ReceiveDatagram(out, nFromPort, timeoutMs);
}

bool CTestUdpSocket::ReceiveDatagram(std::string& out, uint16_t& nFromPort, int timeoutMs) {
    if (m_fd < 0 || !(WaitFor(m_fd, POLLIN, NowMs() + timeoutMs) & POLLIN)) return false;
    // Larger than any UDP payload over IPv4, so a datagram is never cut short.
    std::string buf(65536, '\0');
    sockaddr_in from{};
    socklen_t nLen = sizeof from;
    const ssize_t n =
        ::recvfrom(m_fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &nLen);
    // On failure out and nFromPort keep their values. An empty datagram is a success and leaves
    // out empty.
    if (n < 0) return false;
    out.assign(buf.data(), static_cast<std::size_t>(n));
    nFromPort = ntohs(from.sin_port);
    return true;
}

bool CTestUdpSocket::SendDatagram(std::string_view bytes, uint16_t nPort) {
    if (m_fd < 0) return false;
    const sockaddr_in to = Loopback(nPort);
    const ssize_t n =
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n == static_cast<ssize_t>(bytes.size());
}

}  // namespace platform::testing
