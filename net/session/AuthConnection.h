#pragma once
// The TCP connection to the authentication server. It exists before any session, connects
// blocking (within the layer's connect limit), is then driven by the window message 0xDB0, sends
// the login when the server invites it and hands the answer to ProcessAuthentication.
// Main thread only.
//
// The typed and the stored password are only ever sent; never logged, traced or shown.
#include "net/socket/TcpClient.h"

constexpr UINT kAuthSocketMessage = 0x0DB0;
constexpr int kAuthHostBytes = 128;
constexpr int kTypedTextBytes = 32;

class CAuthConnection : public CTcpClient {
public:
    // Starts WinSock once per run, puts the authentication server's address into both host slots
    // and picks one of them at random.
    CAuthConnection();
    // Wipes the typed password.
    ~CAuthConnection() override;

    // Remembers the window (unless one is stored) and connects blocking; false, forgetting the
    // window again, when the connection failed.
    [[nodiscard]] bool Open(const char* szHost, short nPort, HWND hWnd);
    // Marks the connection down and closes it. True.
    bool Close();

    int EncodeOutgoing(char* pBytes, int nLength, int nFlag) override;
    int DecodeIncoming(char* pBytes, int nLength, int nFlag) override;
    // Once per connection, while g_pAuthConnection exists: notifications go to the window.
    void OnConnected() override;
    // The low word of lParam: FD_READ reads lines, FD_CONNECT runs OnConnected, FD_CLOSE closes.
    void OnSocketEvent(WPARAM wParam, LPARAM lParam) override;
    // 0x1200 sends the login, 0x1100 is the login's result; other opcodes are ignored.
    void OnPacket(const char* pData, int nLength, int nOpcode, int16_t nSenderId, int16_t nRoom,
                  int16_t nSenderIndex, int32_t nExtra) override;

    // Copies id and password, leading blanks and control characters skipped, into the login
    // record; false when either is then empty.
    bool SetCredentials(const char* szId, const char* szPassword);
    bool TakeTypedCredentials();
    // Stores the login's age as the global age value and sets the gore option from it.
    void CheckAge();
    // Sends 0x1100: login mode 1 checks the age first, mode 0 needs typed credentials, any other
    // mode sends nothing. True once the line was handed to the socket.
    bool SendAuthLogin();
    // Sends 0x1101 with the text (a changed nickname); false for an empty text.
    bool SendText(const char* szText);

    char hostSlot1[kAuthHostBytes] = {};
    char hostSlot2[kAuthHostBytes] = {};
    BYTE hostChoice = 0;
    BYTE connectedChoice = 0;
    HWND window = nullptr;
    BYTE connected = 0;
    char typedId[kTypedTextBytes] = "-1";
    char typedPassword[kTypedTextBytes] = "-1";
};

// The one authentication connection, or null. It is made as an array of one and deleted as one;
// the two calls below keep that pair in one place for every screen that makes or drops it.
extern CAuthConnection* g_pAuthConnection;

// A new connection for g_pAuthConnection (the caller stores it there).
[[nodiscard]] CAuthConnection* NewAuthConnection();
// Closes g_pAuthConnection when it exists and clears it; the object is deleted at the top of the
// main loop (ui/services/LoopTop.h): the box of an authentication answer waits inside the
// connection's own receive.
void DeleteAuthConnection();

// Reads the authentication server's 0x1100 answer (the text after the opcode).
void ProcessAuthentication(const char* szText);
