#pragma once
// The UDP socket of a room's game: it joins the game server's UDP host, keeps a table of the
// other members, finds out by a small confirmation exchange whether each can be reached directly,
// and sends data frames to them directly or through the host. Every datagram is a CPeerFrame.
//
// Who may speak: a join answer counts only from the address the join went to; a confirm only
// from one of the two addresses the server reported for that member; a data frame only from the
// host or from the address the named member confirmed from (commands below 0x3000, the
// server's, only from the host). Everything else is dropped.
//
// Main thread only; m_bReceiving and m_bSending stop re-entry. Sending or receiving a frame
// allocates nothing.
#include "net/packet/PacketReader.h"
#include "net/packet/PacketWriter.h"
#include "net/session/PeerFrame.h"
#include "net/session/PeerInfo.h"
#include "net/socket/PacketSocket.h"

#include <cstdint>
#include <memory>

constexpr int kPeerTableEntries = 512;
constexpr DWORD kPeerSilenceMs = 20000;  // a direct member silent this long is confirmed again
constexpr DWORD kConfirmRoundMs = 1000;  // at most one round of confirm requests a second
constexpr int kConfirmRounds = 17;       // unanswered rounds before frames go through the host
constexpr int kJoinTries = 1000;         // 1 ms apart
constexpr int kJoinResendTries = 100;

// JoinHost's failures beside the socket errors.
constexpr int kJoinTimedOut = 10060;  // WSAETIMEDOUT
constexpr int kJoinRefused = 10061;   // WSAECONNREFUSED

class CPeerSession : public CPacketSocket {
public:
    CPeerSession();
    // Closes the socket; the table's records belong to the room slots and stay.
    ~CPeerSession() override;

    // Opens the socket (closing an open one first), sends the join frame to szHost:nPort and
    // waits up to 1000 tries of 1 ms for the answer, resending every 100 tries (11 frames in
    // all). 1 when the host answered: the table then has nTableSize usable entries and
    // OnJoinResult gets the answer's number. Otherwise the WinSock error of a failing set-up
    // step, 10061 for another 14-byte frame from the host, or 10060 when nothing came; a failed
    // join send, 10061 and 10060 call OnJoinResult(0). bRecordHost also sets m_hostAddress
    // before the wait.
    [[nodiscard]] int JoinHost(const char* szHost, short nPort, int16_t nPlayerId, uint32_t nIdNumber,
                               bool bRecordHost, int16_t nTableSize);
    // Scrambles the payload in place (EncodeOutgoing) and sends it as one data frame: to
    // *pAddress when given (that send's result + 28), else to every member in use from the last
    // table entry down: unconfirmed ones get confirm requests instead, direct ones the frame,
    // relayed ones the frame through the host with the relay bytes set; the sum of each send's
    // result + 28. A frame longer than 64971 bytes sends nothing and returns 0.
    int SendToPeers(char* pPayload, int nLength, int nCommand, int16_t nPlayerId, int16_t nRoom,
                    int16_t nSlotIndex, const winsock::sockaddr_in* pAddress, int nKind);
    // One round of confirm requests to the member's public, private and (once answered) real
    // address. 0 within a second of the last round, and after 17 rounds (the member is then
    // relayed); otherwise the last send's result.
    int ConfirmPeer(CPeerInfo& peer, int16_t nPlayerId, int16_t nRoom, int16_t nSlotIndex);
    // Reads one datagram into frame. The received size, or -1 when nothing usable came: nothing
    // waiting, a receive error, a size other than 14 and 28 to 64971, a join type in a data
    // frame, a confirm (handled by OnPeerControl), a member command with a negative sender, or a
    // data frame from a source that may not send it. A 14-byte join probe is answered with 14
    // bytes. Accepted data frames are unscrambled and go to OnPacket.
    int ReceiveFrame(CPeerFrame& frame);
    // ReceiveFrame into the session's receive frame; an accepted data frame of a known member in
    // rooms 0 to 999 moves that member's lastHeard to now.
    int ReceiveDatagram();

    // -1 for a null record, 0 for an index outside the usable table, else stored (1).
    int AddPeer(int nSlotIndex, CPeerInfo* pPeer);
    // 0 for an index outside the usable table, else cleared (1).
    int RemovePeer(int nSlotIndex);
    void ClearPeers();
    // The entry at the index is set and holds this player.
    [[nodiscard]] bool IsPeer(int16_t nPlayerId, int nSlotIndex) const;
    // Null outside the usable table.
    [[nodiscard]] CPeerInfo* GetPeer(int nSlotIndex) const;

    // A confirm frame: 0 handled, -1 another room, a source the member never reported, or an
    // answer that could not be sent, -2 an unknown member.
    int OnPeerControl(const char* pFrame, const winsock::sockaddr_in& source) override;
    // The outcome of JoinHost: the answer's number, or 0.
    virtual void OnJoinResult(uint32_t nValue);
    // A direct member fell silent.
    virtual void OnPeerTimeout(int16_t nPlayerId, int16_t nRoom, int16_t nSlotIndex);

    CPeerInfo* m_peerTable[kPeerTableEntries] = {};
    int16_t m_nTableSize = 0;
    std::unique_ptr<CPeerFrame> m_receiveFrame;
    std::unique_ptr<CPeerFrame> m_sendFrame;
    std::unique_ptr<CPacketWriter> m_pWriter;
    std::unique_ptr<CPacketReader> m_pReader;

protected:
    // One waiting datagram into pBuffer (kPeerWireBytes), without blocking: its size, or -1 when
    // none is waiting or the receive failed. Tests and fuzz targets script it.
    virtual int ReceiveDatagramFrom(char* pBuffer, winsock::sockaddr_in& from);

private:
    int SendJoin(const winsock::sockaddr_in& to);
    void RecordConfirmSource(CPeerInfo& peer, const winsock::sockaddr_in& source);
    [[nodiscard]] bool MaySendData(const CPeerFrame& frame, const winsock::sockaddr_in& source);

    int16_t m_nJoinId = -1;
    uint32_t m_nJoinNumber = 0;
};

// Same IPv4 address and port.
[[nodiscard]] bool IsSameEndpoint(const winsock::sockaddr_in& a, const winsock::sockaddr_in& b);
