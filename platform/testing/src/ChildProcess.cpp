/*
 * Runs a program under test as a child process, reads its output line by line, measures its
 * processor time and memory through /proc, and ends it. Start creates a pipe that takes both
 * standard output and standard error; ReadLine collects from it into m_pending and hands out whole
 * lines. Stop ends the child, collects its exit status and resets the object so that Start can be
 * used again. A separate function looks up the queue sizes of a loopback TCP connection in the
 * kernel's table.
 */
#include <kv/testing/ChildProcess.h>

#include "MonotonicClock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform::testing {
namespace {

// The whole of a small /proc file; "" when it cannot be read.
std::string ReadProcFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    char buf[4096];
    // Files in /proc report no useful size, so the text is read until read() returns 0.
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

// A child that is still running is ended and reaped with the object.
CChildProcess::~CChildProcess() {
    (void)Stop();
}

bool CChildProcess::Start(const std::vector<std::string>& argv) {
    // One child at a time: a second Start fails until Stop has run, even if the program has
    // already ended by itself.
    if (m_pid > 0 || argv.empty()) return false;
    int fds[2] = {-1, -1};
    // Both pipe ends close by themselves when the child executes its program. The copies made by
    // dup2 below do not inherit that flag, so only descriptors 1 and 2 stay open there.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] has to be a usable path.
    const int nError = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's write end is closed by now whether or not the spawn worked; while it was open,
    // ReadLine could never see the end of the output.
    if (nError != 0) {
        ::close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_nOutput = fds[0];
    // Drops text left over from an earlier child.
    m_pending.clear();
    return true;
}

// Buffered lines are served first, so they can still be read after the output has closed or the
// time has run out. Text without a final newline stays in m_pending and is not returned.
bool CChildProcess::ReadLine(std::string& line, int timeoutMs) {
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        const std::size_t nEnd = m_pending.find('\n');
        if (nEnd != std::string::npos) {
            line = m_pending.substr(0, nEnd);
            m_pending.erase(0, nEnd + 1);
            return true;
        }
        const int64_t left = deadline - NowMs();
        // With exactly 0 ms left it still polls once, so a timeout of 0 picks up output that is
        // already waiting.
        if (m_nOutput < 0 || left < 0) return false;
        pollfd p{m_nOutput, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        char buf[4096];
        const ssize_t nRead = ::read(m_nOutput, buf, sizeof buf);
        if (nRead < 0 && errno == EINTR) continue;
        if (nRead <= 0) {
            ::close(m_nOutput);  // the program closed its output
            m_nOutput = -1;
            return false;
        }
        m_pending.append(buf, static_cast<std::size_t>(nRead));
    }
}

// User plus system time so far, or -1 without a child or when /proc gives no answer.
int64_t CChildProcess::CpuTimeMs() const {
    if (m_pid <= 0) return -1;
    const std::string stat = ReadProcFile("/proc/" + std::to_string(m_pid) + "/stat");
    // The name in parentheses may hold blanks; the fields after it are counted from its end.
    const std::size_t nClose = stat.rfind(')');
    if (nClose == std::string::npos) return -1;
    const char* p = stat.c_str() + nClose + 1;
    unsigned long long utime = 0, stime = 0;
    // state, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt, majflt, cmajflt, utime, stime
    if (std::sscanf(p, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    const long nTicks = ::sysconf(_SC_CLK_TCK);
    if (nTicks <= 0) return -1;
    // Clock ticks to milliseconds: at 100 ticks a second, 150 user and 50 system ticks give 200 *
    // 1000 / 100 = 2000.
    return static_cast<int64_t>((utime + stime) * 1000ull / static_cast<unsigned long long>(nTicks));
}

int64_t CChildProcess::ResidentKiB() const {
    if (m_pid <= 0) return -1;
    const std::string status = ReadProcFile("/proc/" + std::to_string(m_pid) + "/status");
    // The newline in the pattern ties the match to the start of a line; the 7 added below skips
    // the whole pattern. A process that has ended but is not yet reaped has no such line and gives
    // -1.
    const std::size_t nAt = status.find("\nVmRSS:");
    if (nAt == std::string::npos) return -1;
    long long nKiB = -1;
    if (std::sscanf(status.c_str() + nAt + 7, "%lld", &nKiB) != 1) return -1;
    return nKiB;
}

// Asks with SIGTERM first and kills only after timeoutMs. Returns the exit code, or 128 plus the
// signal number as shells do: 143 for SIGTERM (15), 137 for SIGKILL (9); -1 without a child or
// when waiting failed.
int CChildProcess::Stop(int timeoutMs) {
    if (m_pid <= 0) return -1;
    (void)::kill(m_pid, SIGTERM);
    int nStatus = 0;
    pid_t ended = 0;
    const int64_t deadline = NowMs() + timeoutMs;
    while ((ended = ::waitpid(m_pid, &nStatus, WNOHANG)) == 0 && NowMs() < deadline) {
        // It is about to end; poll on nothing to pass a few milliseconds without a sleep call.
        (void)::poll(nullptr, 0, 5);
    }
    if (ended == 0) {
        (void)::kill(m_pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait may block; it also reaps the child.
        ended = ::waitpid(m_pid, &nStatus, 0);
    }
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    m_pid = -1;
    if (m_nOutput >= 0) ::close(m_nOutput);
    m_nOutput = -1;
    if (ended < 0) return -1;
    if (WIFEXITED(nStatus)) return WEXITSTATUS(nStatus);
    if (WIFSIGNALED(nStatus)) return 128 + WTERMSIG(nStatus);
    return -1;
}

// Both ends of a loopback connection have their own row, so swapping the ports asks for the other
// end's queues. The outputs are untouched when it returns false.
bool LoopbackTcpQueues(uint16_t nLocalPort, uint16_t nRemotePort, std::size_t& nSendQueue,
                       std::size_t& nReceiveQueue) {
    // Lines: "sl local_address rem_address st tx_queue:rx_queue ...", addresses as the 32-bit
    // address in the machine's order and the port, both in hex (127.0.0.1 is 0100007F here).
    char szLocal[32], szRemote[32];
    // The kernel prints ports as four upper-case hex digits: 8080 becomes 1F90, and 80 becomes
    // 0050.
    std::snprintf(szLocal, sizeof szLocal, "0100007F:%04X", nLocalPort);
    std::snprintf(szRemote, sizeof szRemote, "0100007F:%04X", nRemotePort);
    const std::string table = ReadProcFile("/proc/net/tcp");
    std::size_t nAt = 0;
    // Starting after the first newline skips the column titles; the empty rest after the last one
    // fails to parse and is passed over.
    while ((nAt = table.find('\n', nAt)) != std::string::npos) {
        ++nAt;
        char szL[32] = {}, szR[32] = {};
        unsigned nState = 0;
        unsigned long nTx = 0, nRx = 0;
        if (std::sscanf(table.c_str() + nAt, " %*d: %31s %31s %x %lx:%lx", szL, szR, &nState, &nTx, &nRx) !=
            5)
            continue;
        if (std::strcmp(szL, szLocal) != 0 || std::strcmp(szR, szRemote) != 0) continue;
        nSendQueue = nTx;
        nReceiveQueue = nRx;
        return true;
    }
    return false;
}

}  // namespace platform::testing
