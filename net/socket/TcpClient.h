#pragma once
// The stream connection that carries the servers' text lines: opened once, polled every frame
// (or driven by window messages), it splits the received bytes at line ends and hands each line,
// already unscrambled, to OnPacket with its leading number and opcode decoded.
#include "net/socket/LineRecord.h"
#include "net/socket/PacketSocket.h"

#include <memory>

constexpr int kLineWorkBytes = 12159;  // a received line is cut at 12158 characters
constexpr int kLineTokenBytes = 32;    // leading number and opcode: 31 characters, longer cut

class CTcpClient : public CPacketSocket {
public:
    CTcpClient();
    // Closes the socket; the line records go with the object.
    ~CTcpClient() override;

    virtual void OnDisconnect();
    // The queued-send hook: nBytes left the queue of unsent bytes during Poll.
    virtual void OnSendFlushed(int nBytes);

    // Creates a stream socket, asks for a 12288-byte receive buffer, connects while blocking
    // (bounded by the layer's connect limit; OnConnected runs on success), then switches to
    // non-blocking when bNonBlocking. False at the first failing step; the socket stays for the
    // caller to close.
    [[nodiscard]] bool Open(const char* szHost, short nPort, bool bNonBlocking);
    // One check that never waits: sends queued bytes, then an error condition (a failed connect)
    // breaks the connection (close reason 4), a readable socket goes to ReceiveLines (a peer's
    // orderly close or reset fails the receive: close reason 2). OnDisconnect runs on every call
    // while the connection is broken.
    void Poll();
    // 1 when at least one line end arrived, 0 when nothing complete did (or a receive is already
    // running, or nothing was waiting), -1 when the connection failed: close reason 2 (receive
    // failed) or 3 (kLineBufferBytes - 1 bytes without a line end). When a line's handler closes
    // the connection or opens it anew, the lines received behind that line are dropped and the
    // result is 0.
    int ReceiveLines();

    std::unique_ptr<CLineRecord> m_lineRecords[2];
    winsock::fd_set m_readSet{};
    winsock::fd_set m_writeSet{};
    winsock::fd_set m_errorSet{};

private:
    void DeliverLine(const char* pLine, int nLength);

    unsigned m_nOpenings = 0;  // calls of Open so far
    char m_szWork[kLineWorkBytes] = {};
    char m_szLeading[kLineTokenBytes] = {};
    char m_szOpcode[kLineTokenBytes] = {};
};
