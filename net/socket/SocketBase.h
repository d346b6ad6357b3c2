#pragma once
// One WinSock socket with what every connection of the client keeps about it: the last error, a
// state code, the addresses and the partial line of a text stream. Outgoing bytes pass through
// EncodeOutgoing and incoming ones through DecodeIncoming, which the concrete connections
// override with their scrambling; the base versions pass nothing.
//
// Main thread only. No operation throws: results are return values, the details land in
// m_nLastError, m_nState, m_bAlive and m_byCloseReason.
#include <kv/base/Win32Types.h>
#include <kv/winsock/WinSock.h>

#include <cstddef>

constexpr int kLineBufferBytes = 12288;  // a partial received line with its NUL
constexpr int kHostTextBytes = 20;
constexpr int kHostAddressCount = 10;  // addresses GetHostAddresses reports at most
constexpr int kHostAddressTextBytes = 16;
constexpr int kReceiveFromBytes = 64980;  // the largest datagram ReceiveFrom takes
constexpr int kPendingSendBytes = 65536;  // unsent stream bytes kept for the next chance

// The system's own error codes beside the WinSock ones.
constexpr int kSocketErrorBadHeader = 14100;
constexpr int kSocketErrorInputOverflow = 14101;
constexpr int kSocketErrorClosedByPeer = 14102;

// m_nState values.
constexpr int kSocketStateNone = 0;
constexpr int kSocketStateCreated = 1;
constexpr int kSocketStateConnected = 3;
constexpr int kSocketStateReceived = 6;
constexpr int kSocketStateSent = 7;
constexpr int kSocketStateFailed = 8;
constexpr int kSocketStateClosed = 9;

// m_byCloseReason values.
constexpr BYTE kCloseReasonSendFailed = 1;
constexpr BYTE kCloseReasonReceiveFailed = 2;
constexpr BYTE kCloseReasonLineOverflow = 3;
constexpr BYTE kCloseReasonSocketError = 4;

using HostAddressTable = char[kHostAddressCount][kHostAddressTextBytes];

class CSocketBase {
public:
    CSocketBase();
    // Does not close the socket: the stream and datagram classes do.
    virtual ~CSocketBase();
    CSocketBase(const CSocketBase&) = delete;
    CSocketBase& operator=(const CSocketBase&) = delete;

    // Records szHost (at most 19 characters) and nPort. A stream socket connects to them: true
    // when connected, or when a non-blocking or window-notified socket reports the connect as
    // started (10035; m_nLastError 0). A datagram socket only records them. Both give state 3.
    // Failure: false, m_nLastError, m_bAlive false.
    [[nodiscard]] virtual bool Connect(const char* szHost, short nPort);
    // Scrambles nLength bytes in place; returns how many to send. The base sends nothing (0).
    virtual int EncodeOutgoing(char* pBytes, int nLength, int nFlag);
    // Unscrambles nLength received bytes in place; returns their count. The base keeps none (0).
    virtual int DecodeIncoming(char* pBytes, int nLength, int nFlag);
    // Dotted text of m_localAddress / m_hostAddress, in a buffer the next call overwrites.
    virtual const char* GetLocalAddress();
    virtual const char* GetPeerAddress();
    // Ports in host byte order.
    virtual int GetLocalPort();
    virtual int GetPeerPort();

    // Stores the three values and creates the socket: true with state 1; false with m_nLastError
    // and m_bAlive false.
    [[nodiscard]] bool Create(int nFamily, int nType, int nProtocol);
    // Shuts down and closes the socket (harmless when there is none); state 9.
    void Close();
    // Every field back to its construction value; the socket is forgotten, not closed.
    void ResetFields();
    [[nodiscard]] bool SetNonBlocking(winsock::SOCKET s, bool bOn);
    // Blocking first, then WSAAsyncSelect for FD_READ | FD_CONNECT | FD_CLOSE to hWnd with uMsg.
    [[nodiscard]] bool SetAsyncSelect(winsock::SOCKET s, HWND hWnd, UINT uMsg);
    [[nodiscard]] bool SetReceiveBufferSize(winsock::SOCKET s, int nBytes);

    // sendto, repeated while it sends nothing. Below 1 sets m_nLastError; above, state 7.
    int SendTo(winsock::SOCKET s, const char* pBytes, int nLength, const winsock::sockaddr_in& to);
    // recvfrom of at most kReceiveFromBytes into a buffer of at least that size. Below 1 sets
    // m_nLastError; above, state 6.
    int ReceiveFrom(char* pBuffer, int& nFromLength, winsock::sockaddr_in& from);
    // One send: the count sent (state 7); 0 when it would block or was interrupted; -1 on
    // failure (m_nLastError, state 8, m_bAlive false).
    int Send(const char* pBytes, int nLength);
    // Encodes and sends a whole buffer; nLength <= 0 means up to its NUL. pBytes needs room for
    // a NUL behind the encoded bytes. Bytes that could not go out yet stay queued, in order, and
    // leave before any later bytes (on the next SendAll or FlushPendingSend). Returns the count
    // sent by this call, or -1 when a send failed or the queue would pass kPendingSendBytes
    // (m_nLastError 10055).
    int SendAll(char* pBytes, int nLength);
    // Sends queued bytes. Returns how many left the queue, or -1 when a send failed.
    int FlushPendingSend();
    [[nodiscard]] int GetPendingSendBytes() const { return m_nPendingSend; }
    // Forgets queued bytes (a fresh connection starts with none).
    void DiscardPendingSend() { m_nPendingSend = 0; }
    // One recv of at most nSize bytes, decoded: the decoded count (state 6); 0 when nothing is
    // waiting; -1 when the peer closed (14102) or the receive failed (state 8, m_bAlive false).
    int Receive(char* pBuffer, int nSize);
    // The host's addresses as dotted texts, at most 10; the count, or -1 with m_nLastError.
    int GetHostAddresses(HostAddressTable& table);
    // m_localAddress = the first host address with the socket's own port.
    void UpdateLocalAddress();
    void SetHostAddress(const char* szHost, short nPort);
    // The player-visible text for a WinSock or system error code, in the ANSI code page: the
    // Korean text, or, with bKorean false, the English one (an interface in another language
    // cannot show the Korean letters).
    static const char* GetSocketErrorText(int nCode);
    static const char* GetSocketErrorText(int nCode, bool bKorean);

    int m_nMode = 0;  // 0 blocking, 1 non-blocking, 2 notified by window messages
    int m_nFamily = 2;
    int m_nType = 1;
    int m_nProtocol = 0;
    int m_nLastError = 0;
    bool m_bReceiving = false;  // re-entry guards, not locks
    bool m_bSending = false;
    char m_szLineBuffer[kLineBufferBytes] = {};
    int m_nLineLength = 0;  // bytes in m_szLineBuffer (received bytes may hold NULs)
    bool m_bAlive = true;
    winsock::SOCKET m_socket = winsock::INVALID_SOCKET;
    int m_nState = kSocketStateNone;
    winsock::sockaddr_in m_localAddress{};
    winsock::sockaddr_in m_hostAddress{};
    char m_szHostText[kHostTextBytes] = {};
    short m_nPort = 0;
    BYTE m_byCloseReason = 0;

protected:
    // The raw receive behind Receive: what winsock::recv returns, with its error in
    // WSAGetLastError. Tests script it; connections never override it.
    virtual int ReceiveRaw(char* pBuffer, int nSize);

private:
    int SendQueued();

    char m_pendingSend[kPendingSendBytes] = {};
    int m_nPendingSend = 0;
    char m_szAddressText[kHostAddressTextBytes] = {};
};
