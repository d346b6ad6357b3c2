#pragma once
// Test peers on 127.0.0.1 with ephemeral ports: a small TCP server, a connected stream held by
// the test, a UDP socket, and ports that refuse or never answer. Every wait is bounded, so a
// test whose peer misbehaves fails instead of hanging. Test code outside platform/ reaches raw
// sockets only through these.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

// One end of a stream held by the test; closes it on destruction.
class CTestStream {
public:
    explicit CTestStream(int fd = -1) noexcept : m_fd(fd) {}
    ~CTestStream();
    CTestStream(CTestStream&& other) noexcept : m_fd(other.Release()) {}
    CTestStream& operator=(CTestStream&& other) noexcept;
    CTestStream(const CTestStream&) = delete;
    CTestStream& operator=(const CTestStream&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] int Fd() const { return m_fd; }
    // Hands the descriptor to the caller, who closes it.
    [[nodiscard]] int Release() noexcept;

    // Sends every byte; false when the peer is gone or timeoutMs passed without progress.
    [[nodiscard]] bool SendBytes(std::string_view bytes, int timeoutMs = 2000);
    // Reads until nWanted bytes arrived, the peer closed or timeoutMs passed; returns what came.
    std::string ReceiveBytes(std::size_t nWanted, int timeoutMs = 2000);
    // True when the peer closed (end of stream) within timeoutMs; bytes before it are dropped.
    [[nodiscard]] bool WaitForPeerClose(int timeoutMs = 2000);
    // Sends each segment on its own with no coalescing and a short pause between them.
    [[nodiscard]] bool SendSegments(std::initializer_list<std::string_view> segments, int pauseMs = 20);
    void Close();
    // Closes with a reset (RST) instead of an orderly end.
    void Reset();

private:
    int m_fd;
};

// A listening TCP socket on 127.0.0.1 with a port of the system's choice.
class CTestTcpServer {
public:
    CTestTcpServer();
    ~CTestTcpServer();
    CTestTcpServer(const CTestTcpServer&) = delete;
    CTestTcpServer& operator=(const CTestTcpServer&) = delete;

    [[nodiscard]] bool IsListening() const { return m_fd >= 0; }
    [[nodiscard]] uint16_t Port() const { return m_nPort; }  // host byte order
    // The next connection, or a closed stream when none came within timeoutMs.
    CTestStream Accept(int timeoutMs = 2000);

private:
    int m_fd = -1;
    uint16_t m_nPort = 0;
};

// A loopback port whose listener's queue is full, so a further connect gets no answer at all
// (the system drops its SYNs) until the object goes away.
class CUnansweredTcpPort {
public:
    CUnansweredTcpPort();
    ~CUnansweredTcpPort();
    CUnansweredTcpPort(const CUnansweredTcpPort&) = delete;
    CUnansweredTcpPort& operator=(const CUnansweredTcpPort&) = delete;

    [[nodiscard]] bool IsReady() const { return m_bReady; }
    [[nodiscard]] uint16_t Port() const { return m_nPort; }

private:
    int m_listener = -1;
    int m_fillers[4] = {-1, -1, -1, -1};
    uint16_t m_nPort = 0;
    bool m_bReady = false;
};

// A loopback port nobody listens on, below the range the system hands out for port 0, so no test
// listener takes it meanwhile.
[[nodiscard]] uint16_t FindClosedTcpPort();

// Two connected local stream sockets; false when the system refused.
[[nodiscard]] bool MakeStreamPair(CTestStream& a, CTestStream& b);

// Holds descriptors open until every number below nFirstFree is taken, so the next socket the
// process opens gets a number of at least nFirstFree (the system hands out the lowest free one).
// Raises the soft descriptor limit when it is too low and the hard limit allows.
class CDescriptorFiller {
public:
    explicit CDescriptorFiller(int nFirstFree);
    ~CDescriptorFiller();  // closes them again
    CDescriptorFiller(const CDescriptorFiller&) = delete;
    CDescriptorFiller& operator=(const CDescriptorFiller&) = delete;

    // False when the system ran out of descriptors first.
    [[nodiscard]] bool IsFull() const { return m_bFull; }
    [[nodiscard]] int HeldCount() const { return static_cast<int>(m_held.size()); }

private:
    std::vector<int> m_held;
    bool m_bFull = false;
};

// A UDP socket bound to 127.0.0.1 (or another loopback address such as "127.0.0.2") with a port
// of the system's choice.
class CTestUdpSocket {
public:
    explicit CTestUdpSocket(const char* szLoopbackAddress = "127.0.0.1");
    ~CTestUdpSocket();
    CTestUdpSocket(const CTestUdpSocket&) = delete;
    CTestUdpSocket& operator=(const CTestUdpSocket&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] uint16_t Port() const { return m_nPort; }
    // One datagram, or false when none came within timeoutMs.
    [[nodiscard]] bool ReceiveDatagram(std::string& out, int timeoutMs = 2000);
    // The same, also giving the sender's port (host byte order).
    [[nodiscard]] bool ReceiveDatagram(std::string& out, uint16_t& nFromPort, int timeoutMs = 2000);
    // Sends one datagram to 127.0.0.1 at nPort (host byte order); false when it did not go out whole.
    [[nodiscard]] bool SendDatagram(std::string_view bytes, uint16_t nPort);

private:
    int m_fd = -1;
    uint16_t m_nPort = 0;
};

}  // namespace platform::testing
