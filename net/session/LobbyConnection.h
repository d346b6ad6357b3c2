#pragma once
// The session's TCP connection to the game server the player picked: says hello once it is up,
// hands every received line to the packet dispatcher and tears the lobby down, once, when the
// server goes away. Lines are scrambled with the client's key out and the server's key in.
// Polled by the main loop; main thread only.
#include "net/socket/TcpClient.h"

class CClientSession;

constexpr int kCloseReasonTexts = 9;
constexpr int kCloseReasonTextBytes = 128;

// The texts "m115" to "m123" in this order; entries 0 to 4 name the close reasons of a socket.
// Filled when a lobby connection is made.
extern char g_szCloseReasonTexts[kCloseReasonTexts][kCloseReasonTextBytes];

class CLobbyConnection : public CTcpClient {
public:
    CLobbyConnection();
    ~CLobbyConnection() override;

    // Opens a non-blocking connection to szHost:nPort, or, without a host or with port 0, to the
    // server stored by CClientSession::SetServer. False when the connection could not be made.
    [[nodiscard]] bool Open(const char* szHost, short nPort);
    // Closes the socket and forgets its state.
    void Close();

    int EncodeOutgoing(char* pBytes, int nLength, int nFlag) override;
    int DecodeIncoming(char* pBytes, int nLength, int nFlag) override;
    // Once in the session's life and only without an error: copies the login's account, nickname
    // and grade into the session, sends the hello while an authentication connection exists, and
    // sets the options screen's gore selection.
    void OnConnected() override;
    void OnPacket(const char* pData, int nLength, int nOpcode, int16_t nSenderId, int16_t nRoom,
                  int16_t nSenderIndex, int32_t nExtra) override;
    // Once per session: hides the lobby screens, reports the close reason on the console, in the
    // log file and (unless the login notice is up) in the warning box, clears the game data and
    // the soldiers and resets the lobby tables and the peer table.
    void OnDisconnect() override;
    void OnSendFlushed(int nBytes) override;

    CClientSession* session = nullptr;
    BYTE connected = 0;
    // Set while there is no opened connection whose loss is still to be reported: before the
    // first Open, after Close and once OnDisconnect has run. The socket layer reports a broken
    // connection on every poll, and a connection that was never opened has nothing to report.
    BYTE closeHandled = 1;
};
