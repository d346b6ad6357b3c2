#pragma once
// The session's side of the requests: where both connections deliver what they receive
// (DispatchPacket), and the requests the session and its connections send on their own: the
// hello when the lobby connection comes up, and the ping, heartbeat and own-address packets of
// the session's timers. Main thread only; builders must not be nested (they share one line
// buffer and one payload writer).
#include <cstdint>

class CClientSession;

// DispatchPacket's delivery kinds.
constexpr int kDeliveryLine = 1;
constexpr int kDeliveryPeer = 2;

class CRequestSender {
public:
    virtual ~CRequestSender();

    void SetSession(CClientSession* pSession) { session = pSession; }

    // Finds the opcode's low 16 bits in the server-packet table and calls its row. A lobby line
    // (kind 1) is first copied into the receiving line, terminated, its leading number read and
    // its length counted as received text; a peer payload (kind 2) is counted as received binary.
    // An unknown opcode returns the lookup's negative value and changes nothing; so does a line
    // that does not fit the receiving buffer, or a negative length.
    int DispatchPacket(const char* pData, int nLength, int nOpcode, int nSenderId, int nRoom,
                       int nSenderIndex, int nExtra, int nDeliveryKind);

    // 0x6100: the client token and 1. True when the session took the line.
    bool SendHello();
    // 0x6400: the millisecond clock.
    bool SendPing();
    // 0x3000 to the room's members, no payload.
    bool SendHeartbeat();
    // 0x2100 to the host: the peer socket's own address (16 bytes). False at once with the
    // no-peer flag; true without sending while the peer socket is not open; else true when the
    // whole frame went out.
    bool SendPeerAddress();

    CClientSession* session = nullptr;
};
