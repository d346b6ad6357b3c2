/*
 * Drains the UDP socket for the session, applies the keys to payloads and filters what arrives. A
 * matching join answer sets joined, which lets the session's timers start their network work;
 * packets that pass the sender check go on to the session's request sender. The back pointer
 * session must be set first, since receiving does nothing without it.
 */
#include "net/session/GamePeerSession.h"

#include "ui/console/Console.h"
#include "engine/script/Script.h"
#include "net/keys/SessionKeys.h"
#include "net/session/ClientSession.h"

#include <cstdio>

void CGamePeerSession::Close() {
    joined = 0;
    // The qualifier is needed: this method hides the base one, and a plain Close() would call
    // itself.
    CPeerSession::Close();
    ResetState();
}

void CGamePeerSession::ReceiveAll() {
    if (session == nullptr) return;
    session->drainDatagrams = 0;
    session->drainBytes = 0;
    for (;;) {
        const int n = ReceiveDatagram();
        // Only a negative result ends the drain; a length of 0 still counts as a datagram.
        if (n < 0) break;
        ++session->drainDatagrams;
        session->drainBytes += n;
    }
    if (session->drainDatagrams > session->maxDrainDatagrams)
        session->maxDrainDatagrams = session->drainDatagrams;
    if (session->drainBytes > session->maxDrainBytes) session->maxDrainBytes = session->drainBytes;
}

int CGamePeerSession::EncodeOutgoing(char* pBytes, int nLength, int) {
    return XorBytes(pBytes, nLength, kClientKey);
}

int CGamePeerSession::DecodeIncoming(char* pBytes, int nLength, int nFlag) {
    return XorBytes(pBytes, nLength, nFlag == 1 ? kClientKey : kServerKey);
}

void CGamePeerSession::OnJoinResult(uint32_t nValue) {
    // Repeated answers are ignored once joined, so the address is not sent again from here.
    if (joined || nValue == 0 || session == nullptr) return;
    if (nValue != static_cast<uint32_t>(session->ownSlot.profile.idNumber)) return;
    joined = 1;
    (void)session->requests.SendPeerAddress();
}

void CGamePeerSession::OnPacket(const char* pData, int nLength, int nCommand, int16_t nSenderId,
                                int16_t nRoom, int16_t nSenderIndex, int32_t nExtra) {
    if (session == nullptr) return;
    // Packets carrying the own id skip the slot check.
    if (nSenderId != m_nOwnId) {
        // The index comes from the packet, so it is checked before it is used on g_RoomSlots.
        if (nSenderIndex < 0 || nSenderIndex >= kRoomSlots) return;
        if (g_RoomSlots[nSenderIndex].profile.playerId != nSenderId) {
            char szLine[CConsole::kMaxLineLength + 1];
            std::snprintf(szLine, sizeof szLine, "%s(%d)/%s(%d)/%s(%d)/%s(%d)",
                          GetScriptString("m212_1").c_str(), nCommand, GetScriptString("m212_2").c_str(),
                          nSenderId, GetScriptString("m212").c_str(), nRoom,
                          GetScriptString("m212_3").c_str(), nSenderIndex);
            if (g_pConsole != nullptr) (void)g_pConsole->AddLine(szLine, false);
            return;
        }
    }
    (void)session->requests.DispatchPacket(pData, nLength, nCommand, nSenderId, nRoom, nSenderIndex, nExtra,
                                           kDeliveryPeer);
}
