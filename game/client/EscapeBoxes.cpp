// The boxes of the game keys' Esc: the quit box, and the game exit box with the keys' own text.
// Apart from the client's objects, with the screen set's rows, since the loop tests stand in for
// the screens.
#include "engine/script/Script.h"
#include "game/app/AppOwners.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/QuitDlg.h"

void Owners::ShowQuitDialog() {
    if (g_pQuitDlg == nullptr) return;
    (void)g_pQuitDlg->SetState(CGUIWindow::kStateShown);
    (void)g_pQuitDlg->SetFocus(true);
}

void Owners::ToggleExitDialog(const char* szTextId) {
    if (g_pGameExitDlg == nullptr) return;
    if (g_pGameExitDlg->IsVisible() != 0) {
        (void)g_pGameExitDlg->SetState(CGUIWindow::kStateHidden);
        return;
    }
    (void)g_pGameExitDlg->GetTextControl().SetText(GetScriptString(szTextId).c_str());
    (void)g_pGameExitDlg->SetState(CGUIWindow::kStateShown);
    (void)g_pGameExitDlg->SetFocus(true);
}
