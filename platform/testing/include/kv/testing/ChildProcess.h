#pragma once
// A program a test starts and watches from outside: its standard output and error read line by
// line through a pipe, the CPU time and resident memory the system counts for it, and the queues
// of a loopback TCP connection it holds. Every wait is bounded. Linux only (it reads /proc).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

class CChildProcess {
public:
    CChildProcess() = default;
    ~CChildProcess();  // stops a program still running (Stop)
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts argv[0] (a path) with the arguments; standard input is /dev/null. False when it
    // could not be started or one is already running.
    [[nodiscard]] bool Start(const std::vector<std::string>& argv);
    [[nodiscard]] int Pid() const { return m_pid; }
    // The next line it wrote (without its end), or false when none came within timeoutMs or the
    // program closed its output.
    [[nodiscard]] bool ReadLine(std::string& line, int timeoutMs = 5000);
    // User and system CPU time used so far, in milliseconds; -1 when it cannot be read.
    [[nodiscard]] int64_t CpuTimeMs() const;
    // Resident memory, in KiB; -1 when it cannot be read.
    [[nodiscard]] int64_t ResidentKiB() const;
    // SIGTERM, then SIGKILL when it has not ended within timeoutMs. Its exit status, 128 + the
    // signal when a signal ended it, -1 when none was running.
    int Stop(int timeoutMs = 5000);

private:
    int m_pid = -1;
    int m_nOutput = -1;  // the pipe's reading end
    std::string m_pending;
};

// The bytes waiting in the send and the receive queue of this machine's IPv4 TCP socket from
// 127.0.0.1:nLocalPort to 127.0.0.1:nRemotePort (host byte order), as the system counts them
// (/proc/net/tcp). False when there is no such socket.
[[nodiscard]] bool LoopbackTcpQueues(uint16_t nLocalPort, uint16_t nRemotePort, std::size_t& nSendQueue,
                                     std::size_t& nReceiveQueue);

}  // namespace platform::testing
