#pragma once
// A socket with the event hooks the concrete connections override, a "broken" flag and guarded
// sends, plus the local player's identity in the peer-to-peer session.
#include "net/socket/SocketBase.h"

#include <cstdint>

class CPacketSocket : public CSocketBase {
public:
    CPacketSocket();
    ~CPacketSocket() override;

    // The base Connect; on a stream socket that connected (or started to), OnConnected runs
    // before true is returned.
    [[nodiscard]] bool Connect(const char* szHost, short nPort) override;

    virtual void OnConnected();
    virtual void OnClosed();
    virtual void OnSent();
    // One received packet: a text line's rest with its opcode and leading number (nExtra), or a
    // peer frame's payload with its sender.
    virtual void OnPacket(const char* pData, int nLength, int nOpcode, int16_t nSenderId, int16_t nRoom,
                          int16_t nSenderIndex, int32_t nExtra);
    // A peer-confirm frame; 0 when not handled.
    virtual int OnPeerControl(const char* pFrame, const winsock::sockaddr_in& source);
    // A socket notification that arrived as a window message.
    virtual void OnSocketEvent(WPARAM wParam, LPARAM lParam);

    // ResetFields, then this layer's construction values.
    void ResetState();
    [[nodiscard]] bool CreateSocket(int nFamily, int nType, int nProtocol);
    // Not broken, alive, and the last transfer did not fail.
    [[nodiscard]] bool CanUse() const;
    // SendAll behind the m_bSending guard: 0 when a send is already running (for example from
    // OnSent); the count sent (OnSent has run); -1 when the socket cannot be used, the length is
    // not positive, or the send failed (then m_bBroken and close reason 1).
    int SendData(char* pBytes, int nLength);
    // SendData with the text's length; a null text gives -1.
    int SendString(char* szText);
    // One datagram behind the guard: its length when all of it went out, 0 when a send is
    // already running, otherwise -1.
    int SendFrameTo(winsock::SOCKET s, const char* pBytes, int nLength, const winsock::sockaddr_in& to);

    bool m_bBroken = false;
    int16_t m_nOwnId = -1;
    int16_t m_nRoom = -1;
    int16_t m_nOwnIndex = -1;
};
