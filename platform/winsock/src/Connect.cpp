// connect: a non-blocking connect reports 10035 and is remembered until select or the pump sees
// its end; a blocking one is run non-blocking under a time limit so it cannot hang its thread.
#include "Translate.h"

#include <kv/base/Config.h>
#include <kv/winsock/AsyncSelect.h>

#include "Internal.h"
#include "SocketRegistry.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace ws = platform::winsock;

namespace {

constexpr DWORD kDefaultConnectMs = 10000;
constinit std::atomic<DWORD> s_dwTestTimeoutMs{0};

// KV_TCP_CONNECT_S in whole seconds; anything unusable keeps the default.
DWORD SettingTimeoutMs() {
    const int nSeconds =
        platform::GetSettingInt("KV_TCP_CONNECT_S", static_cast<int>(kDefaultConnectMs / 1000));
    if (nSeconds <= 0 || nSeconds > 600) return kDefaultConnectMs;
    return static_cast<DWORD>(nSeconds) * 1000;
}

DWORD ConnectTimeoutMs() {
    const DWORD dwTest = s_dwTestTimeoutMs.load(std::memory_order_relaxed);
    return dwTest ? dwTest : SettingTimeoutMs();
}

int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits for the started connect of fd; 0 or a WinSock error.
int WaitForConnect(int fd, DWORD dwLimitMs) {
    const int64_t deadline = NowMs() + dwLimitMs;
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) return ::winsock::WSAETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ws::WsaErrorFromErrno(errno);
        }
        if (n == 0) continue;  // the loop checks the deadline
        return ws::TakeSocketError(fd);
    }
}

}  // namespace

void platform::winsock::SetConnectTimeoutForTests(DWORD dwMilliseconds) {
    s_dwTestTimeoutMs.store(dwMilliseconds, std::memory_order_relaxed);
}

int winsock::connect(SOCKET s, const sockaddr* name, int namelen) {
    ::sockaddr_in address{};
    if (const int nError = ws::ToPosixAddress(name, namelen, address); nError != 0) return ws::Fail(nError);
    const auto* pAddress = reinterpret_cast<const ::sockaddr*>(&address);
    constexpr auto nAddress = static_cast<socklen_t>(sizeof address);
    const int nFlags = ::fcntl(s, F_GETFL);
    if (nFlags < 0) return ws::FailFromErrno();

    if (nFlags & O_NONBLOCK) {
        if (::connect(s, pAddress, nAddress) == 0) {
            ws::NoteConnectResult(s, 0);
            return 0;
        }
        const int nErr = errno;
        if (nErr == EINPROGRESS) {
            ws::NoteConnectPending(s);
            return ws::Fail(WSAEWOULDBLOCK);
        }
        if (nErr == ECONNREFUSED || nErr == ENETUNREACH || nErr == EHOSTUNREACH || nErr == ETIMEDOUT) {
            // Windows reports even a connect that failed at once as started, and its failure
            // through the except set or FD_CONNECT; callers are written for that.
            ws::NoteConnectResult(s, ws::WsaErrorFromErrno(nErr));
            return ws::Fail(WSAEWOULDBLOCK);
        }
        errno = nErr;
        return ws::FailFromErrno();
    }

    if (::fcntl(s, F_SETFL, nFlags | O_NONBLOCK) != 0) return ws::FailFromErrno();
    int nResult = 0;
    if (::connect(s, pAddress, nAddress) != 0) {
        if (errno == EINPROGRESS || errno == EINTR)
            nResult = WaitForConnect(s, ConnectTimeoutMs());
        else
            nResult = ws::WsaErrorFromErrno(errno);
    }
    ::fcntl(s, F_SETFL, nFlags);
    if (nResult != 0) return ws::Fail(nResult);
    ws::NoteConnectResult(s, 0);
    return 0;
}
