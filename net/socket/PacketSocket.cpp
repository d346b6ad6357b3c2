/*
 * Adds two things to the base socket: hooks that do nothing here, so a connection class overrides
 * just those it needs, and sends behind the shared m_bSending flag. SendData carries stream bytes
 * and marks the socket broken when the transfer fails; SendFrameTo carries one datagram and leaves
 * m_bBroken alone.
 */
#include "net/socket/PacketSocket.h"

#include <cstring>

CPacketSocket::CPacketSocket() = default;

CPacketSocket::~CPacketSocket() = default;

bool CPacketSocket::Connect(const char* szHost, short nPort) {
    if (!CSocketBase::Connect(szHost, nPort)) return false;
    if (m_nType == SOCK_STREAM) OnConnected();
    return true;
}

void CPacketSocket::OnConnected() {}
void CPacketSocket::OnClosed() {}
void CPacketSocket::OnSent() {}
void CPacketSocket::OnPacket(const char*, int, int, int16_t, int16_t, int16_t, int32_t) {}
int CPacketSocket::OnPeerControl(const char*, const winsock::sockaddr_in&) {
    return 0;
}
void CPacketSocket::OnSocketEvent(WPARAM, LPARAM) {}

void CPacketSocket::ResetState() {
    // The base resets its own fields and knows nothing of the four below.
    ResetFields();
    m_bBroken = false;
    m_nOwnId = -1;
    m_nRoom = -1;
    m_nOwnIndex = -1;
}

bool CPacketSocket::CreateSocket(int nFamily, int nType, int nProtocol) {
    return Create(nFamily, nType, nProtocol);
}

bool CPacketSocket::CanUse() const {
    return !m_bBroken && m_bAlive && m_nState != kSocketStateFailed;
}

int CPacketSocket::SendData(char* pBytes, int nLength) {
    if (m_bSending) return 0;
    m_bSending = true;
    if (!CanUse() || nLength <= 0 || !pBytes) {
        m_bSending = false;
        return -1;
    }
    const int n = SendAll(pBytes, nLength);
    if (n < 0) {
        m_bSending = false;
        m_bBroken = true;
        m_byCloseReason = kCloseReasonSendFailed;
        return -1;
    }
    // Runs with m_bSending still set, so a send started from the hook returns 0 instead of
    // nesting. It also runs when n is 0 because the bytes were queued.
    OnSent();
    m_bSending = false;
    return n;
}

int CPacketSocket::SendString(char* szText) {
    if (!szText) return -1;
    return SendData(szText, static_cast<int>(std::strlen(szText)));
}

int CPacketSocket::SendFrameTo(winsock::SOCKET s, const char* pBytes, int nLength,
                               const winsock::sockaddr_in& to) {
    if (m_bSending) return 0;
    m_bSending = true;
    int nResult = -1;
    if (CanUse() && nLength > 0 && SendTo(s, pBytes, nLength, to) == nLength) nResult = nLength;
    m_bSending = false;
    return nResult;
}
