#include "net/session/RequestSender.h"

#include "net/keys/SessionKeys.h"
#include "net/session/ClientSession.h"

#include <kv/win32/Time.h>

#include <cstring>

CRequestSender::~CRequestSender() = default;

int CRequestSender::DispatchPacket(const char* pData, int nLength, int nOpcode, int nSenderId, int nRoom,
                                   int nSenderIndex, int nExtra, int nDeliveryKind) {
    if (session == nullptr) return -1;
    const int nRow = session->serverPackets.Find(nOpcode & 0xFFFF);
    if (nRow < 0) return nRow;
    if (nLength < 0 || (nLength > 0 && pData == nullptr)) return -1;
    if (nDeliveryKind == kDeliveryLine) {
        CLineRecord& line = *session->lobby.m_lineRecords[0];
        // The line and its terminating zero must fit the receiving buffer; a longer one is refused.
        if (nLength >= kTextLineBytes) return -1;
        if (nLength > 0) std::memmove(line.m_szText, pData, static_cast<std::size_t>(nLength));
        line.m_szText[nLength] = '\0';
        (void)line.m_packet.ReadInt(line.m_szText, line.m_nFirstValue);
        (void)session->AddTcpReceived(nLength);
    } else if (nDeliveryKind == kDeliveryPeer) {
        (void)session->AddUdpReceived(nLength);
    }
    return session->serverPackets.Call(nRow, session, pData, nLength, nSenderId, nRoom, nSenderIndex, nExtra);
}

bool CRequestSender::SendHello() {
    if (session == nullptr) return false;
    CLineRecord& out = *session->lobby.m_lineRecords[1];
    char szToken[sizeof kHelloToken];
    std::memcpy(szToken, kHelloToken, sizeof kHelloToken);
    (void)out.m_packet.Begin(out.m_szText, 0x6100);
    (void)out.m_packet.AppendText(out.m_szText, szToken);
    (void)out.m_packet.AppendInt(out.m_szText, 1);
    (void)out.m_packet.End(out.m_szText);
    return session->SendText(out.m_szText, static_cast<int>(std::strlen(out.m_szText)));
}

bool CRequestSender::SendPing() {
    if (session == nullptr) return false;
    CLineRecord& out = *session->lobby.m_lineRecords[1];
    (void)out.m_packet.Begin(out.m_szText, 0x6400);
    (void)out.m_packet.AppendUInt(out.m_szText, static_cast<unsigned>(timeGetTime()));
    (void)out.m_packet.End(out.m_szText);
    return session->SendText(out.m_szText, static_cast<int>(std::strlen(out.m_szText)));
}

bool CRequestSender::SendHeartbeat() {
    if (session == nullptr) return false;
    CPacketWriter& w = *session->peers.m_pWriter;
    (void)w.Begin();
    w.Finish();
    return session->SendBinary(reinterpret_cast<char*>(w.m_buffer), w.m_nPosition, 0x3000, 2);
}

bool CRequestSender::SendPeerAddress() {
    if (session == nullptr || session->noPeer) return false;
    CGamePeerSession& peers = session->peers;
    if (peers.m_socket == winsock::INVALID_SOCKET) return true;
    // The address as the socket layer stores it: family (little-endian int16), port and address
    // in network byte order, eight zeros.
    char payload[16] = {};
    const auto& own = peers.m_localAddress;
    payload[0] = static_cast<char>(AF_INET & 0xFF);
    payload[1] = static_cast<char>((AF_INET >> 8) & 0xFF);
    std::memcpy(payload + 2, &own.sin_port, 2);
    std::memcpy(payload + 4, &own.sin_addr.s_addr, 4);
    const winsock::sockaddr_in host = peers.m_hostAddress;
    const int n = peers.SendToPeers(payload, sizeof payload, 0x2100, peers.m_nOwnId, peers.m_nRoom,
                                    peers.m_nOwnIndex, &host, 2);
    return n == static_cast<int>(sizeof payload) + 56;
}
