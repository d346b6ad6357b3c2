/*
 * Puts the leave question on a shared lobby box. Creation and reload both read the text id from
 * one field, so a derived box changes its question by replacing that field.
 */
#include "screens/lobby/ExitDlg.h"

#include "screens/lobby/LeaveSteps.h"

CExitDlg* g_pExitDlg = nullptr;

namespace {

constexpr DWORD kExitTextStyle = 0xa00;

}  // namespace

CExitDlg::CExitDlg() = default;

CExitDlg::~CExitDlg() = default;

int CExitDlg::Create(CRenderer* pDevice) {
    return CreateLobbyBox(pDevice, "EXIT", kExitId, m_szTextId, kExitTextStyle, 113);
}

void CExitDlg::LoadTextures(CRenderer* pDevice) {
    ReloadLobbyBox(pDevice, m_szTextId);
}

void CExitDlg::Leave() {
    LeaveSteps::LeaveRoom();
    (void)SetState(kStateHidden);
}

int CExitDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    // Commands other than clicks end here with the base's result and change nothing.
    if (nKind != kCommandClicked) return nResult;
    if (nId == kOkId)
        Leave();
    else if (nId == kCancelId || nId == kCloseButtonId)
        (void)SetState(kStateHidden);
    return nResult;
}
