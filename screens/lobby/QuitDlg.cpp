/*
 * Asks the player to confirm leaving and ends the program on OK or Enter. Both ways meet in Quit,
 * while Cancel and the close button only hide the box; layout and pictures come from the lobby
 * box.
 */
#include "screens/lobby/QuitDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include "engine/services/GameGlobals.h"
#include "net/session/ClientSession.h"
#include "ui/toolkit/GUIThread.h"

CQuitDlg* g_pQuitDlg = nullptr;

namespace {

constexpr DWORD kQuitTextStyle = 0xa00;

}  // namespace

CQuitDlg::CQuitDlg() = default;

CQuitDlg::~CQuitDlg() = default;

int CQuitDlg::Create(CRenderer* pDevice) {
    return CreateLobbyBox(pDevice, "QUIT", kQuitId, "m231", kQuitTextStyle, 113);
}

void CQuitDlg::LoadTextures(CRenderer* pDevice) {
    ReloadLobbyBox(pDevice, "m231");
}

int CQuitDlg::SetState(int nState) {
    // The base runs last, so both buttons are already shown when the box itself appears.
    if (nState == kStateShown) {
        (void)m_Ok.SetState(kStateShown);
        (void)m_Cancel.SetState(kStateShown);
    }
    return CBaseDlg::SetState(nState);
}

void CQuitDlg::Quit() {
    // The request goes first because SendMessageA returns only once the window procedure has
    // handled WM_CLOSE.
    if (g_pClientSession != nullptr) (void)g_pClientSession->requests.SendQuit(0);
    // The window procedure sets the quit flag; the main loop ends the program after this frame.
    (void)SendMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
    (void)SetState(kStateHidden);
}

int CQuitDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    // Tested after the base's routing, so an Enter that returned 2 there does not quit.
    if (msg == WM_KEYDOWN && wParam == VK_RETURN && IsFocused() != 0) Quit();
    return nResult;
}

int CQuitDlg::OnCommand(int nKind, int nId, int a, int b) {
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind != kCommandClicked) return 0;
    if (nId == kOkId)
        Quit();
    else if (nId == kCancelId || nId == kCloseButtonId)
        (void)SetState(kStateHidden);
    return 0;
}
