/*
 * Carries text lines over a stream socket. Open clears what an earlier connection left and
 * connects; Poll flushes queued bytes, asks select about the socket and leads a readable one
 * through ReceiveLines and DeliverLine to OnPacket. Received bytes collect in m_szLineBuffer until
 * a line end arrives, and a line is copied to m_szWork before it is parsed. m_bReceiving and
 * m_nOpenings let a packet handler close, reopen or poll the same client while the received lines
 * are still being walked.
 */
#include "net/socket/TcpClient.h"

#include <cstdlib>
#include <cstring>

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}
// Space and the codes 9 to 13, tab to carriage return, as isspace has them in the C locale;
// written out here, so no locale setting changes how a line splits.
bool IsSeparator(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// Copies the token at p into out (cut to N-1 characters) and returns the position behind it.
template <std::size_t N>
const char* TakeToken(const char* p, char (&out)[N]) {
    std::size_t n = 0;
    // The loop walks the whole token even when out is full, so the cut-off tail is not taken for
    // the next token.
    for (; *p && !IsSeparator(*p); ++p)
        if (n + 1 < N) out[n++] = *p;
    out[n] = '\0';
    return p;
}

const char* SkipSeparators(const char* p) {
    while (*p && IsSeparator(*p)) ++p;
    return p;
}

int32_t ParseLeading(const char* sz) {
    // strtoll gives 0 without digits and stops at its own limits on overflow, so the clamp below
    // holds for any token: "9999999999" becomes 2147483647.
    const long long n = std::strtoll(sz, nullptr, 10);
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

}  // namespace

CTcpClient::CTcpClient() {
    m_lineRecords[0] = std::make_unique<CLineRecord>();
    m_lineRecords[1] = std::make_unique<CLineRecord>();
}

CTcpClient::~CTcpClient() {
    Close();
}

void CTcpClient::OnDisconnect() {}
void CTcpClient::OnSendFlushed(int) {}

bool CTcpClient::Open(const char* szHost, short nPort, bool bNonBlocking) {
    // Counted before any step can fail, so ReceiveLines notices a reopening even when it failed or
    // got the same socket number again.
    ++m_nOpenings;
    if (!CreateSocket(AF_INET, SOCK_STREAM, 0)) return false;
    if (!SetReceiveBufferSize(m_socket, kLineBufferBytes)) return false;
    m_nState = kSocketStateConnected;
    DiscardPendingSend();
    m_szLineBuffer[0] = '\0';
    m_nLineLength = 0;
    if (!Connect(szHost, nPort)) return false;
    if (bNonBlocking && !SetNonBlocking(m_socket, true)) return false;
    m_nState = kSocketStateConnected;
    return true;
}

void CTcpClient::Poll() {
    if (CanUse() && GetPendingSendBytes() > 0) {
        const int nFlushed = FlushPendingSend();
        if (nFlushed < 0) {
            m_bBroken = true;
            m_byCloseReason = kCloseReasonSendFailed;
        } else if (nFlushed > 0) {
            OnSendFlushed(nFlushed);
        }
    }
    // A closed socket skips the check and reaches OnDisconnect below, just as a broken connection
    // does.
    if (!m_bBroken && m_socket != winsock::INVALID_SOCKET) {
        FD_ZERO(&m_readSet);
        FD_ZERO(&m_writeSet);
        FD_ZERO(&m_errorSet);
        FD_SET(m_socket, &m_readSet);
        FD_SET(m_socket, &m_writeSet);
        FD_SET(m_socket, &m_errorSet);
        winsock::timeval zero{0, 0};
        if (winsock::select(0, &m_readSet, &m_writeSet, &m_errorSet, &zero) == winsock::SOCKET_ERROR) {
            m_nLastError = winsock::WSAGetLastError();
            m_bBroken = true;
        } else if (FD_ISSET(m_socket, &m_errorSet)) {
            FD_CLR(m_socket, &m_readSet);
            FD_CLR(m_socket, &m_writeSet);
            m_nLastError = winsock::WSAGetLastError();
            m_byCloseReason = kCloseReasonSocketError;
            m_bBroken = true;
        } else if (FD_ISSET(m_socket, &m_readSet)) {
            if (ReceiveLines() >= 0) return;
        } else {
            return;
        }
    }
    OnDisconnect();
}

// Lines of up to four characters are dropped: "12 3" goes, "12 34" stays. From "7 29184 0 abc" the
// handler gets leading 7, opcode 29184 and the rest " 0 abc", with the blank in front. That text
// lies in m_szWork and holds until the next line is delivered.
void CTcpClient::DeliverLine(const char* pLine, int nLength) {
    const int nCopy = nLength < kLineWorkBytes - 1 ? nLength : kLineWorkBytes - 1;
    std::memcpy(m_szWork, pLine, static_cast<size_t>(nCopy));
    m_szWork[nCopy] = '\0';
    // A NUL inside the received bytes ends the line's text, as it ends any C text.
    if (std::strlen(m_szWork) <= 4) return;
    const char* p = SkipSeparators(m_szWork);
    p = TakeToken(p, m_szLeading);
    p = SkipSeparators(p);
    const char* pRest = TakeToken(p, m_szOpcode);
    OnPacket(pRest, static_cast<int>(std::strlen(pRest)), std::atoi(m_szOpcode), 0, 0, 0,
             ParseLeading(m_szLeading));
}

int CTcpClient::ReceiveLines() {
    // A handler may come back here, for instance through Poll. The outer call still holds pointers
    // into the line buffer, so the inner one must leave it alone.
    if (m_bReceiving) return 0;
    m_bReceiving = true;
    if (!CanUse()) {
        m_bReceiving = false;
        return -1;
    }
    int nFree = kLineBufferBytes - 1 - m_nLineLength;
    bool bLineEnd = false;
    while (nFree > 0) {
        char* pWrite = m_szLineBuffer + m_nLineLength;
        const int n = Receive(pWrite, nFree);
        if (n < 0) {
            m_bReceiving = false;
            m_bBroken = true;
            m_byCloseReason = kCloseReasonReceiveFailed;
            return -1;
        }
        if (n == 0) {
            m_bReceiving = false;
            return 0;
        }
        const int nGot = n < nFree ? n : nFree;  // a decoder never grows the data past the space
        pWrite[nGot] = '\0';
        m_nLineLength += nGot;
        nFree -= nGot;
        // Searching the new bytes is enough, since what an earlier call left in the buffer holds
        // no line end.
        if (std::memchr(pWrite, '\r', static_cast<size_t>(nGot)) ||
            std::memchr(pWrite, '\n', static_cast<size_t>(nGot))) {
            bLineEnd = true;
            break;
        }
    }
    if (!bLineEnd) {
        m_bReceiving = false;
        m_bBroken = true;
        m_byCloseReason = kCloseReasonLineOverflow;
        return -1;
    }

    const char* p = m_szLineBuffer;
    const char* const pEnd = m_szLineBuffer + m_nLineLength;
    const winsock::SOCKET socketAtStart = m_socket;
    const unsigned nOpening = m_nOpenings;
    for (;;) {
        const char* q = p;
        while (q < pEnd && !IsLineEnd(*q)) ++q;
        if (q == pEnd) break;  // an incomplete line stays for the next receive
        DeliverLine(p, static_cast<int>(q - p));
        // A line's handler closed the connection (its box let the player log out) or opened it
        // anew: the lines behind it belonged to the connection that is gone.
        if (m_socket != socketAtStart || m_nOpenings != nOpening) {
            // A reopening has already cleared the buffer in Open; after a mere close it is cleared
            // here.
            if (m_nOpenings == nOpening) {
                m_szLineBuffer[0] = '\0';
                m_nLineLength = 0;
            }
            m_bReceiving = false;
            return 0;
        }
        while (q < pEnd && IsLineEnd(*q)) ++q;
        p = q;
    }
    const int nRest = static_cast<int>(pEnd - p);
    // Source and target may overlap, hence memmove. After "2 200 bb\n3 30" the four bytes "3 30"
    // move to the front and wait for their line end.
    std::memmove(m_szLineBuffer, p, static_cast<size_t>(nRest));
    m_szLineBuffer[nRest] = '\0';
    m_nLineLength = nRest;
    m_bReceiving = false;
    return 1;
}
