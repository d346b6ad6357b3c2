#include "engine/trace/DebugTrace.h"

#include <kv/win32/Thread.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr char kHost[] = "127.0.0.1";
constexpr int kPrefix = 9;  // "%08X "

// One UDP socket for every source file's sender: hundreds of files would otherwise hold hundreds
// of descriptors. Taken by Open, given back by Close; the last Close closes it. Constant-
// initialised, so senders opened by other files' static initialisers find it ready.
struct SharedSocket {
    std::mutex lock;
    int nUsers = 0;
    winsock::SOCKET socket = winsock::INVALID_SOCKET;
};
SharedSocket s_shared;

std::atomic<int> s_nPortOverride{0};                                     // seam for tests
std::atomic<const CDebugTrace::SocketCalls*> s_pCallsOverride{nullptr};  // seam for tests

winsock::SOCKET AcquireShared() {
    std::lock_guard<std::mutex> guard(s_shared.lock);
    if (s_shared.nUsers == 0) {
        s_shared.socket = winsock::socket(AF_INET, SOCK_DGRAM, 0);
        if (s_shared.socket == winsock::INVALID_SOCKET) return winsock::INVALID_SOCKET;
    }
    ++s_shared.nUsers;
    return s_shared.socket;
}

void ReleaseShared() {
    std::lock_guard<std::mutex> guard(s_shared.lock);
    if (s_shared.nUsers > 0 && --s_shared.nUsers == 0) {
        (void)winsock::closesocket(s_shared.socket);
        s_shared.socket = winsock::INVALID_SOCKET;
    }
}

}  // namespace

CDebugTrace::~CDebugTrace() {
    Close();
}

int CDebugTrace::Open() {
    Close();  // opening again first gives back what the last Open took
    m_address = {};
    m_bReady.store(false, std::memory_order_release);
    m_socket = 0;
    std::snprintf(m_szHost, sizeof m_szHost, "%s", kHost);
    m_nPort = kDefaultPort;

    winsock::WSADATA data{};
    const int nStartup = winsock::WSAStartup(0x0202, &data);
    if (nStartup != 0) return nStartup;
    m_bStarted = true;

    m_pCalls = s_pCallsOverride.load(std::memory_order_acquire);
    const winsock::SOCKET s =
        m_pCalls != nullptr ? m_pCalls->pfnSocket(AF_INET, SOCK_DGRAM, 0) : AcquireShared();
    if (s == winsock::INVALID_SOCKET) return 0;  // stays not ready: every trace is skipped
    m_socket = s;

    m_address.sin_family = AF_INET;
    m_address.sin_port = winsock::htons(static_cast<winsock::u_short>(m_nPort));
    m_address.sin_addr.s_addr = winsock::inet_addr(m_szHost);
    m_bReady.store(true, std::memory_order_release);
    return 8;
}

void CDebugTrace::Close() {
    if (m_bReady.exchange(false, std::memory_order_acq_rel)) {
        if (m_pCalls != nullptr)
            (void)m_pCalls->pfnCloseSocket(m_socket);
        else
            ReleaseShared();
        m_socket = 0;
    }
    if (m_bStarted) {
        m_bStarted = false;
        (void)winsock::WSACleanup();
    }
}

void CDebugTrace::TraceV(const char* szFormat, va_list args) {
    if (!IsReady()) return;
    char buffer[kPrefix + kMaxText + 1];
    const int nText = std::vsnprintf(buffer + kPrefix, kMaxText + 1, szFormat, args);
    if (nText < 0) return;
    const int nLength = kPrefix + (nText < kMaxText ? nText : kMaxText);
    // The prefix is written after the text, so its terminator does not cut the datagram; the
    // character it overwrites is restored.
    const char cFirst = buffer[kPrefix];
    std::snprintf(buffer, kPrefix + 1, "%08X ", static_cast<unsigned>(GetCurrentThreadId()));
    buffer[kPrefix] = cFirst;

    winsock::sockaddr_in to = m_address;
    const int nPort = s_nPortOverride.load(std::memory_order_relaxed);
    if (nPort != 0) to.sin_port = winsock::htons(static_cast<winsock::u_short>(nPort));
    const auto* pTo = reinterpret_cast<const winsock::sockaddr*>(&to);
    if (m_pCalls != nullptr)
        (void)m_pCalls->pfnSendTo(m_socket, buffer, nLength, 0, pTo, static_cast<int>(sizeof to));
    else
        (void)winsock::sendto(m_socket, buffer, nLength, 0, pTo, static_cast<int>(sizeof to));
}

void CDebugTrace::SetPortForTests(int nPort) {
    s_nPortOverride.store(nPort, std::memory_order_relaxed);
}

void CDebugTrace::SetSocketCallsForTests(const SocketCalls* pCalls) {
    s_pCallsOverride.store(pCalls, std::memory_order_release);
}
