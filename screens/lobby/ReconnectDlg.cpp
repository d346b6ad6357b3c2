/*
 * Offers to drop the session and log in again, and hides itself when left alone. Reconnect saves
 * the session's key in the login record, tears the session down and opens a new authentication
 * connection; Render keeps the time shown, and SetState can refuse to show the box at all.
 */
#include "screens/lobby/ReconnectDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include "engine/script/Script.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/services/GameGlobals.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"
#include "screens/lobby/LeaveSteps.h"
#include "ui/toolkit/GUIThread.h"

CReconnectDlg* g_pReconnectDlg = nullptr;

namespace {

constexpr DWORD kReconnectTextStyle = 0x600;
// Leaves only the key's top byte: 0x0300000000000000 gives server 3.
constexpr int kServerByteShift = 56;

}  // namespace

CReconnectDlg::CReconnectDlg() = default;

CReconnectDlg::~CReconnectDlg() = default;

int CReconnectDlg::Create(CRenderer* pDevice) {
    return CreateLobbyBox(pDevice, GetScriptString("m719").c_str(), kReconnectId, nullptr,
                          kReconnectTextStyle, 123);
}

void CReconnectDlg::LoadTextures(CRenderer* pDevice) {
    ReloadLobbyBox(pDevice, nullptr);
    (void)CGUIWindow::SetText(GetScriptString("m719").c_str());
}

int CReconnectDlg::SetState(int nState) {
    // The state is changed instead of returning early, so the base still carries out the hiding.
    if (nState == kStateShown && m_nShowAllowed == 0) nState = kStateHidden;
    return CBaseDlg::SetState(nState);
}

int CReconnectDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) (void)SetState(kStateHidden);
    return nResult;
}

int CReconnectDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    if (m_nState == kStateHidden) {
        // Also covers a box hidden by a button or by Enter: the next showing gets its full time.
        m_fShownTime = 0.0f;
        return nResult;
    }
    m_fShownTime += g_fFrameTime;
    // The test is strict: at 0.5 s a frame the tenth frame reaches 5.0 and the box stays, the
    // eleventh hides it.
    if (m_fShownTime > kShownSeconds) {
        m_fShownTime = 0.0f;
        (void)SetState(kStateHidden);
    }
    return nResult;
}

int CReconnectDlg::OnCommand(int nKind, int nId, int a, int b) {
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind != kCommandClicked) return 0;
    if (nId == kOkId)
        Reconnect();
    else if (nId == kCancelId || nId == kCloseButtonId)
        (void)SetState(kStateHidden);
    return 0;
}

void CReconnectDlg::Reconnect() {
    if (CClientSession* pSession = g_pClientSession) {
        // Copied first, because the session that holds the key is deleted below.
        g_LoginRecord.reconnectKey = pSession->reconnectKey;
        g_LoginRecord.reconnectServerId = static_cast<int>(pSession->reconnectKey >> kServerByteShift);
        (void)pSession->requests.SendQuit(0);
        ClearGameData();
        CharData::Clear();
        LeaveSteps::Hide(UI::EUIRow::HelpPages);
        LeaveSteps::HideRoomScreens();
        Sleep(kReconnectWaitMs);
        // Reset as every other end of a session does: it closes the connections and clears the
        // lobby's connected flag, without which the next server pick would be refused.
        DeleteClientSession();
    }
    // Runs without a session too: the authentication connection is replaced either way.
    DeleteAuthConnection();
    g_pAuthConnection = NewAuthConnection();
    CAuthConnection& auth = *g_pAuthConnection;
    if (auth.connected == 0)
        (void)auth.Open(auth.hostChoice == 0 ? auth.hostSlot1 : auth.hostSlot2, g_SessionEndpoints.authPort,
                        g_hMainWnd);
    (void)SetState(kStateHidden);
}
