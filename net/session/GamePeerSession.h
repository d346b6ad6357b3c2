#pragma once
// The session's UDP peer session: checks the host's join answer, scrambles payloads with the
// client's key (received member commands are unscrambled with it, server commands with the
// server's key) and hands a peer packet on only when its sender sits in the slot it claims.
// Drained by the main loop; main thread only.
#include "net/session/PeerSession.h"

class CClientSession;

class CGamePeerSession : public CPeerSession {
public:
    // joined 0, then closes the socket and forgets its state.
    void Close();
    // Reads datagrams until one is dropped or none is waiting, keeping the session's drain
    // statistics.
    void ReceiveAll();

    int EncodeOutgoing(char* pBytes, int nLength, int nFlag) override;
    int DecodeIncoming(char* pBytes, int nLength, int nFlag) override;
    // Joined when the value is the own player's id number: then sends the own address once.
    void OnJoinResult(uint32_t nValue) override;
    // Another player's packet must come from the player in the claimed room slot (0 to 31);
    // a slot holding someone else gives a console line. Accepted packets go to the dispatcher.
    void OnPacket(const char* pData, int nLength, int nCommand, int16_t nSenderId, int16_t nRoom,
                  int16_t nSenderIndex, int32_t nExtra) override;

    CClientSession* session = nullptr;
    BYTE joined = 0;
};
