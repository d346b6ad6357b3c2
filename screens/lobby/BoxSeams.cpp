// What the session, the packet handlers and the in-game commands ask of the message, warning,
// timed and confirmation boxes. A box that does not exist (before the UI manager made it, after it
// deleted it) shows nothing.
#include "game/services/GameRenderer.h"
#include "net/services/CommandServices.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/TimedMessageBox.h"
#include "screens/lobby/WarningDlg.h"

namespace {

void ShowWithText(CMessageBox* pBox, const char* szText) {
    if (pBox == nullptr) return;
    (void)pBox->CMessageBox::SetText(szText);
    (void)pBox->SetState(CGUIWindow::kStateShown);
    (void)pBox->SetFocus(true);
}

}  // namespace

void SessionScreens::ShowMessageBox(const char* szText) {
    ShowWithText(g_pMessageBox, szText);
}

void SessionScreens::ShowWarning(const char* szText) {
    ShowWithText(g_pWarningDlg, szText);
}

int SessionScreens::ShowConfirm(const char* szText, const char* szTitle, UINT uFlags) {
    return CConfirmBox::ShowConfirm(GetGameRenderer(), szText, szTitle, uFlags);
}

void LobbyScreens::ShowTimedMessage(const char* szTitle, const char* szText) {
    if (g_pTimedMessageBox == nullptr) return;
    // The title bar shows the title; without one it goes back to the box's own name, so a title
    // never stays on a later message that has none.
    (void)g_pTimedMessageBox->CGUIWindow::SetText(szTitle != nullptr && szTitle[0] != '\0' ? szTitle
                                                                                           : "MESSAGE");
    (void)g_pTimedMessageBox->SetText(szText);
    (void)g_pTimedMessageBox->SetState(CGUIWindow::kStateShown);
    (void)g_pTimedMessageBox->SetFocus(true);
}

// The vehicle check's notice: the unit's name under its caption, with OK alone, as the program's
// own modal box.
void CommandScreens::ShowMessageBox(const char* szText, const char* szCaption) {
    (void)CConfirmBox::ShowConfirm(GetGameRenderer(), szText, szCaption, 0);
}

void ShopScreens::ShowMessageBox() {
    if (g_pMessageBox == nullptr) return;
    (void)g_pMessageBox->SetState(CGUIWindow::kStateShown);
    (void)g_pMessageBox->SetFocus(true);
}
