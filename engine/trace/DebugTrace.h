#pragma once
// The developer trace channel: text lines sent as UDP datagrams to a listener on this machine,
// port 8908 ("socat -u UDP-RECV:8908,bind=127.0.0.1 -" shows them). Every source file that
// includes this header owns one sender, opened before main and closed at exit, and DebugTrace
// sends on it. Nothing is received and nothing depends on a listener being there: without one,
// or without a socket, every trace is a silent no-op.
//
// Never trace request lines, login data or anything else that may carry the password.
#include <kv/winsock/WinSock.h>

#include <atomic>
#include <cstdarg>

class CDebugTrace {
public:
    static constexpr int kDefaultPort = 8908;
    static constexpr int kMaxText = 4095;  // characters of one trace; longer texts are cut

    CDebugTrace() = default;
    ~CDebugTrace();  // closes
    CDebugTrace(const CDebugTrace&) = delete;
    CDebugTrace& operator=(const CDebugTrace&) = delete;

    // Starts Windows Sockets and takes the process's trace socket (one descriptor shared by the
    // senders of every source file); an open sender is closed first. 8 when the sender is ready;
    // WSAStartup's error, or 0 when no socket could be made, otherwise. Safe before main.
    [[nodiscard]] int Open();
    // Gives the socket back (the last sender closes it) and balances Open's WSAStartup.
    void Close();
    [[nodiscard]] bool IsReady() const { return m_bReady.load(std::memory_order_acquire); }

    // "%08X " with the calling thread's id, then the formatted text cut at 4095 characters, as
    // one datagram without a terminating zero. Does nothing when the sender is not ready, the
    // format fails or the send fails. Any thread.
    void TraceV(const char* szFormat, va_list args) __attribute__((format(printf, 2, 0)));

    // Test seam: the senders send to 127.0.0.1 at nPort instead of 8908 (0 restores 8908), so
    // parallel test runs never compete for one port.
    static void SetPortForTests(int nPort);

    // Test seam: the socket calls a sender uses. With calls installed, Open makes a socket of its
    // own through them instead of sharing the process's socket. nullptr restores the real calls;
    // install and remove it while no sender opened with it is in use.
    struct SocketCalls {
        winsock::SOCKET (*pfnSocket)(int af, int type, int protocol);
        int (*pfnSendTo)(winsock::SOCKET s, const char* buf, int len, int flags, const winsock::sockaddr* to,
                         int tolen);
        int (*pfnCloseSocket)(winsock::SOCKET s);
    };
    static void SetSocketCallsForTests(const SocketCalls* pCalls);

private:
    std::atomic<bool> m_bReady{false};
    winsock::SOCKET m_socket = 0;
    winsock::sockaddr_in m_address{};
    char m_szHost[256] = {};
    int m_nPort = 0;
    const SocketCalls* m_pCalls = nullptr;  // the calls this sender opened with; null: shared socket
    bool m_bStarted = false;                // WSAStartup succeeded and awaits its WSACleanup
};

// The sender of one source file: opened by the file's static initialiser, closed at exit.
class CDebugTraceFileSender {
public:
    CDebugTraceFileSender() { (void)m_trace.Open(); }
    ~CDebugTraceFileSender() { m_trace.Close(); }
    CDebugTraceFileSender(const CDebugTraceFileSender&) = delete;
    CDebugTraceFileSender& operator=(const CDebugTraceFileSender&) = delete;
    CDebugTrace m_trace;
};

namespace {

// This source file's sender.
CDebugTraceFileSender g_DebugTraceSender;

// printf-style trace on this source file's sender; see CDebugTrace::TraceV.
[[maybe_unused]] inline void DebugTrace(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
[[maybe_unused]] inline void DebugTrace(const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    g_DebugTraceSender.m_trace.TraceV(szFormat, args);
    va_end(args);
}

}  // namespace
