/*
 * Connects the TCP client's callbacks to one session: bytes are XORed with one key per direction,
 * received packets go to the session's request dispatcher, and flushed bytes are added to its
 * counters. The callbacks that need the session return without effect while the pointer is null.
 * Open clears closeHandled and so arms the loss report; Close and the first handled OnDisconnect
 * set it again, which keeps a deliberate close from running the lobby teardown.
 */
#include "net/session/LobbyConnection.h"

#include "ui/console/Console.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/options/GameOption.h"
#include "engine/services/GameData.h"
#include "engine/services/GameMessages.h"
#include "net/keys/SessionKeys.h"
#include "net/services/SessionScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "engine/services/CharData.h"

#include <kv/text/Ansi.h>
#include <kv/win32/Message.h>

#include <cstdio>

using platform::Ansi;

char g_szCloseReasonTexts[kCloseReasonTexts][kCloseReasonTextBytes] = {};

namespace {

constexpr LPARAM kGameLogChannel = 0x8CB;
constexpr LPARAM kNetworkLogChannel = 0x8CC;

void LogLine(const char* szText, LPARAM channel) {
    // SendMessage returns only after the window procedure has handled the text, so a pointer into
    // a temporary Ansi string stays valid for the call; a posted message would outlive it.
    if (g_hMainWnd != nullptr)
        (void)SendMessageA(g_hMainWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szText), channel);
}

}  // namespace

CLobbyConnection::CLobbyConnection() {
    for (int k = 0; k < kCloseReasonTexts; ++k) {
        char szId[8];
        // Entry k takes text m(115 + k), so entry 4 is m119; a text longer than 127 bytes is cut.
        std::snprintf(szId, sizeof szId, "m%d", 115 + k);
        std::snprintf(g_szCloseReasonTexts[k], kCloseReasonTextBytes, "%s", GetScriptString(szId).c_str());
    }
}

CLobbyConnection::~CLobbyConnection() = default;

bool CLobbyConnection::Open(const char* szHost, short nPort) {
    closeHandled = 0;
    // A port above 32767 is negative in a short, so the test is against 0 and not for a positive
    // number.
    if (szHost != nullptr && szHost[0] != '\0' && nPort != 0) return CTcpClient::Open(szHost, nPort, true);
    // A host without a port, or a port without a host, is not combined with stored values: both
    // then come from the session.
    if (session == nullptr) return false;
    return CTcpClient::Open(session->serverHost, session->serverPort, true);
}

void CLobbyConnection::Close() {
    // Set before the socket is closed, so that OnDisconnect stops at its guard if the loss is
    // reported from here on.
    closeHandled = 1;
    m_bBroken = true;
    CTcpClient::Close();
    ResetState();
    OnClosed();
}

int CLobbyConnection::EncodeOutgoing(char* pBytes, int nLength, int) {
    return XorBytes(pBytes, nLength, kClientKey);
}

int CLobbyConnection::DecodeIncoming(char* pBytes, int nLength, int) {
    return XorBytes(pBytes, nLength, kServerKey);
}

void CLobbyConnection::OnConnected() {
    // A socket error leaves connected at 0, so a later call can still do the work; once it is 1,
    // repeated calls copy nothing and send no second hello.
    if (connected || m_nLastError != 0 || session == nullptr) return;
    connected = 1;
    CPlayerProfile& own = session->ownSlot.profile;
    // The login's account buffer holds 512 bytes; the precision limits the copy to what fits
    // before the terminator.
    std::snprintf(own.account, sizeof own.account, "%.*s", static_cast<int>(sizeof own.account - 1),
                  g_LoginRecord.accountId);
    std::snprintf(own.nickname, sizeof own.nickname, "%s", g_LoginRecord.nickname);
    session->accountGrade = g_LoginRecord.grade;
    if (g_pAuthConnection != nullptr) (void)session->requests.SendHello();
    SessionScreens::SetGoreSelection(g_Option.m_nEnableGore);
}

void CLobbyConnection::OnPacket(const char* pData, int nLength, int nOpcode, int16_t nSenderId, int16_t nRoom,
                                int16_t nSenderIndex, int32_t nExtra) {
    if (session == nullptr) return;
    (void)session->requests.DispatchPacket(pData, nLength, nOpcode, nSenderId, nRoom, nSenderIndex, nExtra,
                                           kDeliveryLine);
}

void CLobbyConnection::OnSendFlushed(int nBytes) {
    if (session == nullptr) return;
    session->tcpBytesSent += nBytes;
    session->bytesSent += nBytes;
}

void CLobbyConnection::OnDisconnect() {
    // The socket layer reports a broken connection on every poll; the lobby comes down once.
    if (session == nullptr || closeHandled || session->disconnectHandled) return;
    // Both flags go up before any work. The next Open clears closeHandled, but disconnectHandled
    // belongs to the session and still blocks a second teardown while it is set.
    closeHandled = 1;
    session->disconnectHandled = 1;

    SessionScreens::HideLobbyScreens();
    // A reason of 9 or more has no text and leaves the brackets in the message empty.
    const char* szReason = m_byCloseReason < kCloseReasonTexts ? g_szCloseReasonTexts[m_byCloseReason] : "";
    char szMessage[CConsole::kMaxLineLength + 1];
    // The error's text in the interface's language, as the rest of the message.
    std::snprintf(szMessage, sizeof szMessage, "%s(%s)-%s", GetScriptString("m126").c_str(), szReason,
                  GetSocketErrorText(m_nLastError, g_Option.m_nSelectLanguage == 0));
    if (g_pConsole != nullptr) (void)g_pConsole->AddLine(szMessage, true);
    // The warning box: its OK (and its Cancel, the connection being gone) ends the session, so the
    // player is back at the login rather than in a lobby with no server behind it.
    if (!session->loginNoticeShown) SessionScreens::ShowWarning(szMessage);

    // A log with this line but not the matching End line shows that the clearing did not finish.
    LogLine(Ansi(u8"★★★★★★★★★★★★★★   Clear Game Data  Start  ★★★★★★★★★★★★★★"), kGameLogChannel);
    ClearGameData();
    CharData::Clear();
    LogLine(Ansi(u8"★★★★★★★★★★★★★★   Clear Game Data  End  ★★★★★★★★★★★★★★"), kGameLogChannel);
    LogLine("Server Disconnect.", kNetworkLogChannel);

    for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
    for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
    ResetAllSlots(session);
}
