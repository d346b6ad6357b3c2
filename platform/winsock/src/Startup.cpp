#include "Internal.h"

#include <atomic>
#include <csignal>
#include <cstring>

namespace {
constinit std::atomic<int> s_nStartups{0};
}  // namespace

int winsock::WSAStartup(WORD /*wVersionRequested*/, WSADATA* lpWSAData) {
    if (s_nStartups.fetch_add(1) == 0) {
        // A send on a connection the peer has closed must come back as an error, as on Windows,
        // not end the process. Sends also pass MSG_NOSIGNAL, so this is a second guard for
        // writes the layer does not see.
        std::signal(SIGPIPE, SIG_IGN);
    }
    if (lpWSAData) {
        std::memset(lpWSAData, 0, sizeof *lpWSAData);
        lpWSAData->wVersion = MAKEWORD(2, 2);
        lpWSAData->wHighVersion = MAKEWORD(2, 2);
        std::strncpy(lpWSAData->szDescription, "WinSock 2.2 on POSIX sockets",
                     sizeof lpWSAData->szDescription - 1);
        std::strncpy(lpWSAData->szSystemStatus, "Running", sizeof lpWSAData->szSystemStatus - 1);
        lpWSAData->iMaxSockets = 0;
        lpWSAData->iMaxUdpDg = 0;
    }
    return 0;
}

int winsock::WSACleanup() {
    int n = s_nStartups.load();
    while (n > 0 && !s_nStartups.compare_exchange_weak(n, n - 1)) {
    }
    if (n <= 0) return platform::winsock::Fail(WSANOTINITIALISED);
    return 0;
}
