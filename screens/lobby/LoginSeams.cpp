// What the authentication answer asks of the login screen. Before the UI manager made it and
// after it deleted it there is nothing to hide.
#include "net/services/SessionScreens.h"
#include "screens/lobby/LoginDlg.h"

void SessionScreens::HideLogin() {
    if (g_pLoginDlg != nullptr) (void)g_pLoginDlg->SetState(CGUIWindow::kStateHidden);
}
