/*
 * Runs the login exchange with the authentication server. Window messages enter at OnSocketEvent;
 * OnPacket answers the server's invitation with the login line and passes the login result to
 * ProcessAuthentication. Credentials travel through g_LoginRecord, which SetCredentials fills and
 * SendAuthLogin reads. Both senders build their text in the same line record, so a line must be
 * finished and sent before the next one is begun. OnConnected does nothing while g_pAuthConnection
 * is null, so a new connection has to be stored there before its connect is reported.
 */
#include "net/session/AuthConnection.h"

#include "game/options/GameOption.h"
#include "net/data/IsaacRandom.h"
#include "net/keys/SessionKeys.h"
#include "net/services/SessionScreens.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/SessionEndpoints.h"
#include "ui/console/Console.h"
#include "ui/services/LoopTop.h"

#include <cstdio>
#include <cstring>

CAuthConnection* g_pAuthConnection = nullptr;

CAuthConnection* NewAuthConnection() {
    return new CAuthConnection[1];
}

void DeleteAuthConnection() {
    CAuthConnection* const pConnection = g_pAuthConnection;
    if (pConnection == nullptr) return;
    // Cleared before Close, so code that runs during the close already finds no connection, and a
    // second call returns at the null check instead of queuing a second delete.
    g_pAuthConnection = nullptr;
    (void)pConnection->Close();
    // The lambda holds its own copy of the pointer: by the time it runs, the global is null or may
    // already name a newer connection.
    RunAtLoopTop([pConnection] { delete[] pConnection; });
}

namespace {

// Null becomes an empty text, so callers can read the first character without a check. The result
// points into the argument, and trailing blanks stay. Codes 9 to 13 are tab, line feed, vertical
// tab, form feed and carriage return.
const char* SkipBlanks(const char* sz) {
    if (sz == nullptr) return "";
    while (*sz == ' ' || (*sz >= 9 && *sz <= 13)) ++sz;
    return sz;
}

// A text field of the login line: copied, because escaping changes the text in place. With
// bNullWhenEmpty an empty text goes as "NULL": written as nothing, it would move every later
// field of the line onto the wrong meaning (the launcher's login has no typed account or password).
template <std::size_t N>
void AppendCopy(CTextPacket& packet, char (&szLine)[kTextLineBytes], const char (&szField)[N],
                bool bNullWhenEmpty = false) {
    // At least 5 bytes, so that "NULL" with its terminator fits even when the field itself is
    // shorter.
    char szCopy[N < 5 ? 5 : N];
    std::memcpy(szCopy, szField, N);
    szCopy[N - 1] = '\0';
    if (bNullWhenEmpty && szCopy[0] == '\0') std::memcpy(szCopy, "NULL", 5);
    (void)packet.AppendText(szLine, szCopy);
    // Done for every field, because this helper also carries the password and cannot tell which
    // field it was given.
    WipePassword(szCopy, static_cast<int>(sizeof szCopy));
}

}  // namespace

CAuthConnection::CAuthConnection() {
    (void)StartWinSockOnce();
    std::snprintf(hostSlot1, sizeof hostSlot1, "%s", g_SessionEndpoints.authHost);
    std::snprintf(hostSlot2, sizeof hostSlot2, "%s", g_SessionEndpoints.authHost);
    // The remainder is 0 or 1, for example 7 gives 1. Both slots were just given the same address,
    // so either choice starts with the same host.
    hostChoice = static_cast<BYTE>(RandomRange(0, 9) % 2);
}

CAuthConnection::~CAuthConnection() {
    WipePassword(typedPassword, sizeof typedPassword);
}

bool CAuthConnection::Open(const char* szHost, short nPort, HWND hWnd) {
    // Remembers whether a window was stored before this call, so that a failed connect forgets
    // only a window that this call stored itself.
    const bool bHadWindow = window != nullptr;
    if (!bHadWindow) window = hWnd;
    if (CTcpClient::Open(szHost, nPort, false)) return true;
    if (!bHadWindow) window = nullptr;
    return false;
}

bool CAuthConnection::Close() {
    // OnConnected returns at once while this flag is set; clearing it lets the next connection be
    // set up again.
    connected = 0;
    m_bBroken = true;
    CTcpClient::Close();
    ResetState();
    return true;
}

int CAuthConnection::EncodeOutgoing(char* pBytes, int nLength, int) {
    // Each direction has its own key: outgoing bytes take kClientKey, incoming ones kServerKey.
    // Swapping them would garble both directions.
    return XorBytes(pBytes, nLength, kClientKey);
}

int CAuthConnection::DecodeIncoming(char* pBytes, int nLength, int) {
    return XorBytes(pBytes, nLength, kServerKey);
}

void CAuthConnection::OnConnected() {
    if (connected || g_pAuthConnection == nullptr) return;
    connected = 1;
    // Keeps the choice that was in force at connect time, even if hostChoice changes later.
    connectedChoice = hostChoice;
    if (window != nullptr) {
        (void)SetAsyncSelect(m_socket, window, kAuthSocketMessage);
        (void)SetReceiveBufferSize(m_socket, kLineBufferBytes);
    }
}

void CAuthConnection::OnSocketEvent(WPARAM, LPARAM lParam) {
    switch (winsock::WSAGETSELECTEVENT(lParam)) {
        case winsock::FD_READ:
            (void)ReceiveLines();
            break;
        case winsock::FD_CONNECT:
            OnConnected();
            break;
        // The object and g_pAuthConnection stay in place after the server hangs up; only
        // DeleteAuthConnection removes them.
        case winsock::FD_CLOSE:
            (void)Close();
            break;
        default:
            break;
    }
}

void CAuthConnection::OnPacket(const char* pData, int, int nOpcode, int16_t, int16_t, int16_t, int32_t) {
    if (nOpcode == 0x1200) {
        (void)SendAuthLogin();
    } else if (nOpcode == 0x1100) {
        // The handler may close this very connection before it returns, so nothing after this call
        // should rely on an open socket.
        ProcessAuthentication(pData);
    }
}

bool CAuthConnection::SetCredentials(const char* szId, const char* szPassword) {
    const char* pId = SkipBlanks(szId);
    const char* pPassword = SkipBlanks(szPassword);
    // Both texts are checked before anything is stored, so a blank id or password leaves the
    // previous pair untouched.
    if (*pId == '\0' || *pPassword == '\0') return false;
    std::snprintf(g_LoginRecord.accountId, sizeof g_LoginRecord.accountId, "%s", pId);
    // The whole field is wiped first; otherwise a shorter new password would leave the tail of a
    // longer old one behind its terminator.
    WipePassword(g_LoginRecord.password, sizeof g_LoginRecord.password);
    std::snprintf(g_LoginRecord.password, sizeof g_LoginRecord.password, "%s", pPassword);
    return true;
}

bool CAuthConnection::TakeTypedCredentials() {
    return SetCredentials(typedId, typedPassword);
}

void CAuthConnection::CheckAge() {
    // ProcessAuthentication reads this global later when it adjusts the grade. Age 17 gives gore
    // 0, age 18 gives 1, and the option and the screen's selection get the same value.
    g_nAgeValue = g_LoginRecord.age;
    const int nGore = g_nAgeValue < 18 ? 0 : 1;
    g_Option.m_nEnableGore = static_cast<int16_t>(nGore);
    SessionScreens::SetGoreSelection(nGore);
    char szLine[32];
    std::snprintf(szLine, sizeof szLine, "age: %d", g_nAgeValue);
    if (g_pConsole != nullptr) (void)g_pConsole->AddLine(szLine, false);
}

bool CAuthConnection::SendAuthLogin() {
    if (g_nLoginMode == 1) {
        CheckAge();
    } else if (g_nLoginMode == 0) {
        // Copies the typed pair into the login record, from which the fields below are taken; a
        // blank id or password ends here with nothing sent.
        if (!TakeTypedCredentials()) return false;
    } else {
        return false;
    }
    CLineRecord& out = *m_lineRecords[1];
    CTextPacket& packet = out.m_packet;
    (void)packet.Begin(out.m_szText, 0x1100);
    (void)packet.AppendInt(out.m_szText, g_nLoginMode);
    AppendCopy(packet, out.m_szText, g_LoginRecord.accountId, true);
    AppendCopy(packet, out.m_szText, g_LoginRecord.password, true);
    AppendCopy(packet, out.m_szText, g_LoginRecord.loginText, true);
    AppendCopy(packet, out.m_szText, g_LoginRecord.nickname, true);
    (void)packet.AppendShort(out.m_szText, g_LoginRecord.profileValue);
    (void)packet.AppendShort(out.m_szText, g_LoginRecord.age);
    // The last field needs no "NULL" in place of an empty text, since no later field could shift.
    AppendCopy(packet, out.m_szText, g_LoginRecord.closingText);
    (void)packet.End(out.m_szText);
    (void)SendString(out.m_szText);
    // The line carried the password: nothing of it stays behind.
    WipePassword(out.m_szText, sizeof out.m_szText);
    return true;
}

bool CAuthConnection::SendText(const char* szText) {
    const char* p = SkipBlanks(szText);
    if (*p == '\0') return false;
    CLineRecord& out = *m_lineRecords[1];
    // AppendText changes its text in place, so it gets a copy; a text longer than the buffer is
    // cut.
    char szCopy[kTextTokenBytes];
    std::snprintf(szCopy, sizeof szCopy, "%s", p);
    (void)out.m_packet.Begin(out.m_szText, 0x1101);
    (void)out.m_packet.AppendText(out.m_szText, szCopy);
    (void)out.m_packet.End(out.m_szText);
    // Only a negative result counts as failure.
    return SendString(out.m_szText) >= 0;
}
