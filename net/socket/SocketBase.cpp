/*
 * Wraps one WinSock socket from creation to close and turns outcomes into return values and state
 * fields. Stream sends go from SendAll through EncodeOutgoing to Send, and what the socket does
 * not accept waits in m_pendingSend, which SendQueued empties from the front. Receive passes the
 * bytes of ReceiveRaw to DecodeIncoming, while SendTo and ReceiveFrom move datagrams without
 * either step. Create comes before Connect, which uses the stored socket and chooses its path by
 * m_nType.
 */
#include "net/socket/SocketBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Copies at most N - 1 characters and ends the text; null gives an empty one. A 16-byte address
// field keeps 15 characters, just enough for 255.255.255.255.
template <std::size_t N>
void CopyBounded(char (&dst)[N], const char* src) {
    std::size_t n = 0;
    if (src)
        for (; n + 1 < N && src[n]; ++n) dst[n] = src[n];
    dst[n] = '\0';
}

}  // namespace

CSocketBase::CSocketBase() = default;

CSocketBase::~CSocketBase() = default;

bool CSocketBase::Connect(const char* szHost, short nPort) {
    CopyBounded(m_szHostText, szHost);
    m_nPort = nPort;
    if (m_nType == SOCK_STREAM) {
        winsock::sockaddr_in to{};
        to.sin_family = AF_INET;
        // Needs a dotted address, since inet_addr resolves no host names.
        to.sin_addr.s_addr = winsock::inet_addr(m_szHostText);
        // A port above 32767 arrives as a negative short, and the cast restores it: -25536 becomes
        // 40000.
        to.sin_port = winsock::htons(static_cast<winsock::u_short>(nPort));
        if (winsock::connect(m_socket, reinterpret_cast<const winsock::sockaddr*>(&to), sizeof to) != 0) {
            const int nError = winsock::WSAGetLastError();
            if (nError == winsock::WSAEWOULDBLOCK && (m_nMode == 1 || m_nMode == 2)) {
                m_nState = kSocketStateConnected;  // started; the outcome arrives later
                m_nLastError = 0;
                return true;
            }
            m_nLastError = nError;
            m_bAlive = false;
            return false;
        }
    }
    m_nState = kSocketStateConnected;
    m_nLastError = 0;
    return true;
}

int CSocketBase::EncodeOutgoing(char*, int, int) {
    return 0;
}

int CSocketBase::DecodeIncoming(char*, int, int) {
    return 0;
}

const char* CSocketBase::GetLocalAddress() {
    // Copied at once because inet_ntoa returns a buffer that WinSock reuses.
    CopyBounded(m_szAddressText, winsock::inet_ntoa(m_localAddress.sin_addr));
    return m_szAddressText;
}

const char* CSocketBase::GetPeerAddress() {
    CopyBounded(m_szAddressText, winsock::inet_ntoa(m_hostAddress.sin_addr));
    return m_szAddressText;
}

int CSocketBase::GetLocalPort() {
    return winsock::ntohs(m_localAddress.sin_port);
}

int CSocketBase::GetPeerPort() {
    return winsock::ntohs(m_hostAddress.sin_port);
}

bool CSocketBase::Create(int nFamily, int nType, int nProtocol) {
    m_nFamily = nFamily;
    m_nType = nType;
    m_nProtocol = nProtocol;
    // Overwrites the stored handle, so a socket still open has to be closed before this.
    m_socket = winsock::socket(nFamily, nType, nProtocol);
    if (m_socket == winsock::INVALID_SOCKET) {
        m_nLastError = winsock::WSAGetLastError();
        m_bAlive = false;
        return false;
    }
    m_nState = kSocketStateCreated;
    m_nLastError = 0;
    return true;
}

void CSocketBase::Close() {
    if (m_socket != winsock::INVALID_SOCKET) {
        (void)winsock::shutdown(m_socket, winsock::SD_BOTH);
        (void)winsock::closesocket(m_socket);
    }
    // Makes a second Close skip the system calls. Queued bytes remain counted until
    // DiscardPendingSend or ResetFields.
    m_socket = winsock::INVALID_SOCKET;
    m_nState = kSocketStateClosed;
}

void CSocketBase::ResetFields() {
    m_nMode = 0;
    m_nFamily = 2;
    m_nType = 1;
    m_nProtocol = 0;
    m_nLastError = 0;
    m_bReceiving = false;
    m_bSending = false;
    m_szLineBuffer[0] = '\0';
    m_nLineLength = 0;
    m_bAlive = true;
    m_socket = winsock::INVALID_SOCKET;
    m_nState = kSocketStateNone;
    m_localAddress = {};
    m_hostAddress = {};
    m_szHostText[0] = '\0';
    m_nPort = 0;
    m_byCloseReason = 0;
    // Clearing the count is enough to empty the queue, as its bytes are read only up to that
    // count.
    m_nPendingSend = 0;
}

bool CSocketBase::SetNonBlocking(winsock::SOCKET s, bool bOn) {
    winsock::u_long nOn = bOn ? 1 : 0;
    if (winsock::ioctlsocket(s, FIONBIO, &nOn) != 0) {
        m_nLastError = winsock::WSAGetLastError();
        return false;
    }
    if (bOn) m_nMode = 1;
    return true;
}

bool CSocketBase::SetAsyncSelect(winsock::SOCKET s, HWND hWnd, UINT uMsg) {
    winsock::u_long nOff = 0;
    if (winsock::ioctlsocket(s, FIONBIO, &nOff) != 0 ||
        winsock::WSAAsyncSelect(s, hWnd, uMsg, winsock::FD_READ | winsock::FD_CONNECT | winsock::FD_CLOSE) !=
            0) {
        m_nLastError = winsock::WSAGetLastError();
        return false;
    }
    // WSAAsyncSelect has made the socket non-blocking again, so calls in this mode can report
    // WSAEWOULDBLOCK.
    m_nMode = 2;
    return true;
}

bool CSocketBase::SetReceiveBufferSize(winsock::SOCKET s, int nBytes) {
    if (winsock::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&nBytes),
                            sizeof nBytes) != 0) {
        m_nLastError = winsock::WSAGetLastError();
        return false;
    }
    return true;
}

int CSocketBase::SendTo(winsock::SOCKET s, const char* pBytes, int nLength, const winsock::sockaddr_in& to) {
    int n = 0;
    do {
        n = winsock::sendto(s, pBytes, nLength, 0, reinterpret_cast<const winsock::sockaddr*>(&to),
                            sizeof to);
    } while (n == 0 && nLength > 0);
    if (n < 1) {
        m_nLastError = winsock::WSAGetLastError();
    } else {
        m_nState = kSocketStateSent;
    }
    return n;
}

int CSocketBase::ReceiveFrom(char* pBuffer, int& nFromLength, winsock::sockaddr_in& from) {
    // recvfrom reads this as the room in the address and then writes the length used, so it must
    // be set before each call.
    nFromLength = sizeof from;
    const int n = winsock::recvfrom(m_socket, pBuffer, kReceiveFromBytes, 0,
                                    reinterpret_cast<winsock::sockaddr*>(&from), &nFromLength);
    if (n < 1) {
        m_nLastError = winsock::WSAGetLastError();
    } else {
        m_nState = kSocketStateReceived;
    }
    return n;
}

int CSocketBase::Send(const char* pBytes, int nLength) {
    const int n = winsock::send(m_socket, pBytes, nLength, 0);
    if (n > 0) {
        m_nState = kSocketStateSent;
        return n;
    }
    if (n < 0) {
        const int nError = winsock::WSAGetLastError();
        // The connection still works in both cases, so the state and m_bAlive stay as they are and
        // the caller can try later.
        if (nError == winsock::WSAEWOULDBLOCK || nError == winsock::WSAEINTR) return 0;
        m_nLastError = nError;
    }
    // A plain 0 from send also ends here, so nLength must be positive; the loops that call this
    // pass only a remainder above 0.
    m_nState = kSocketStateFailed;
    m_bAlive = false;
    return -1;
}

int CSocketBase::SendQueued() {
    int nSent = 0;
    while (nSent < m_nPendingSend) {
        const int n = Send(m_pendingSend + nSent, m_nPendingSend - nSent);
        if (n < 0) return -1;
        if (n == 0) break;
        nSent += n;
    }
    if (nSent > 0) {
        // The ranges can overlap, hence memmove. With 100 bytes queued and 30 sent, the last 70
        // move to the front and the count becomes 70.
        std::memmove(m_pendingSend, m_pendingSend + nSent, static_cast<size_t>(m_nPendingSend - nSent));
        m_nPendingSend -= nSent;
    }
    return nSent;
}

int CSocketBase::FlushPendingSend() {
    return m_nPendingSend > 0 ? SendQueued() : 0;
}

int CSocketBase::SendAll(char* pBytes, int nLength) {
    if (!pBytes) return -1;
    if (nLength <= 0) nLength = static_cast<int>(std::strlen(pBytes));
    const int nEncoded = EncodeOutgoing(pBytes, nLength, 0);
    // Encoding happens in place, so a count outside 0 to nLength is cut to that range before it is
    // used as an index.
    const int nTotal = std::clamp(nEncoded, 0, nLength);
    pBytes[nTotal] = '\0';
    // Earlier bytes still waiting go first, or the peer would see the stream out of order.
    if (m_nPendingSend > 0 && SendQueued() < 0) return -1;
    int nSent = 0;
    // If older bytes still wait, the whole new buffer joins the queue behind them.
    if (m_nPendingSend == 0) {
        while (nSent < nTotal) {
            const int n = Send(pBytes + nSent, nTotal - nSent);
            if (n < 0) return -1;
            if (n == 0) break;  // would block: the rest waits in the queue
            nSent += n;
        }
    }
    const int nRest = nTotal - nSent;
    // The queue takes the whole rest or none of it. Of 500 bytes with 200 accepted, 300 are queued
    // and 200 is returned, so a short count is no loss; with 65500 already waiting only 36 would
    // fit, and the call fails.
    if (nRest > kPendingSendBytes - m_nPendingSend) {
        // Dropping bytes would corrupt the stream; a peer this far behind is treated as lost.
        m_nLastError = winsock::WSAENOBUFS;
        m_nState = kSocketStateFailed;
        m_bAlive = false;
        return -1;
    }
    std::memcpy(m_pendingSend + m_nPendingSend, pBytes + nSent, static_cast<size_t>(nRest));
    m_nPendingSend += nRest;
    return nSent;
}

int CSocketBase::ReceiveRaw(char* pBuffer, int nSize) {
    return winsock::recv(m_socket, pBuffer, nSize, 0);
}

int CSocketBase::Receive(char* pBuffer, int nSize) {
    const int n = ReceiveRaw(pBuffer, nSize);
    if (n > 0) {
        m_nState = kSocketStateReceived;
        // A decoder that returns 0 looks to the caller like a socket with nothing waiting.
        return DecodeIncoming(pBuffer, n, 0);
    }
    // recv gives 0 when the peer has shut down in order, which sets no WinSock error, so the
    // system's own code is stored. A zero nSize could give 0 too, so it must be positive.
    if (n == 0) {
        m_nLastError = kSocketErrorClosedByPeer;
    } else {
        const int nError = winsock::WSAGetLastError();
        if (nError == winsock::WSAEWOULDBLOCK || nError == winsock::WSAEINTR) return 0;
        m_nLastError = nError;
    }
    m_nState = kSocketStateFailed;
    m_bAlive = false;
    return -1;
}

int CSocketBase::GetHostAddresses(HostAddressTable& table) {
    char szName[81] = {};
    if (winsock::gethostname(szName, 80) != 0) {
        m_nLastError = winsock::WSAGetLastError();
        return -1;
    }
    // The result lives in WinSock's storage and a later lookup overwrites it, so the addresses are
    // copied out as texts below.
    const winsock::hostent* pHost = winsock::gethostbyname(szName);
    if (!pHost || !pHost->h_addr_list) {
        m_nLastError = winsock::WSAGetLastError();
        return -1;
    }
    int n = 0;
    for (; n < kHostAddressCount && pHost->h_addr_list[n]; ++n) {
        winsock::in_addr a{};
        std::memcpy(&a, pHost->h_addr_list[n], sizeof a);
        CopyBounded(table[n], winsock::inet_ntoa(a));
    }
    return n;
}

void CSocketBase::UpdateLocalAddress() {
    winsock::sockaddr_in own{};
    int nLen = sizeof own;
    // A failure here is only noted: own stays zeroed and the port becomes 0.
    if (winsock::getsockname(m_socket, reinterpret_cast<winsock::sockaddr*>(&own), &nLen) != 0)
        m_nLastError = winsock::WSAGetLastError();
    HostAddressTable table = {};
    m_localAddress = {};
    m_localAddress.sin_family = AF_INET;
    if (GetHostAddresses(table) > 0) m_localAddress.sin_addr.s_addr = winsock::inet_addr(table[0]);
    // Already in network byte order, so no htons as in SetHostAddress.
    m_localAddress.sin_port = own.sin_port;
}

void CSocketBase::SetHostAddress(const char* szHost, short nPort) {
    m_hostAddress = {};
    m_hostAddress.sin_family = AF_INET;
    m_hostAddress.sin_addr.s_addr = winsock::inet_addr(szHost);
    m_hostAddress.sin_port = winsock::htons(static_cast<winsock::u_short>(nPort));
}
