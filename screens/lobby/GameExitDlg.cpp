/*
 * Turns the exit box into one for use during a round, with its own text id, Enter as a second way
 * to leave, and a position renewed after each drawing.
 */
#include "screens/lobby/GameExitDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include "screens/lobby/BoxParts.h"
#include "ui/toolkit/GUIThread.h"

CGameExitDlg* g_pGameExitDlg = nullptr;

namespace {

constexpr DWORD kGameExitTextStyle = 0x600;

}  // namespace

CGameExitDlg::CGameExitDlg() {
    // Runs after the base has set "m229", and before Create or LoadTextures reads the field.
    m_szTextId = "m230";
}

CGameExitDlg::~CGameExitDlg() = default;

int CGameExitDlg::Create(CRenderer* pDevice) {
    return CreateLobbyBox(pDevice, "EXIT", kGameExitId, m_szTextId, kGameExitTextStyle, 113);
}

int CGameExitDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN && IsFocused() != 0) Leave();
    return nResult;
}

int CGameExitDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    // The drawing is already done, so a changed position shows from the next frame.
    if (m_nState == kStateShown) LobbyBoxes::CentreOnBackBuffer(*this);
    return nResult;
}
