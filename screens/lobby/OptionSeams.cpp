// What the session, the round commands and the room steps ask of the options screen. Before the UI
// manager made it (and after it deleted it) there is nothing to select, enable or hide.
#include "net/services/CommandServices.h"
#include "net/services/RoomDialogs.h"
#include "net/services/SessionScreens.h"
#include "screens/lobby/LeaveSteps.h"
#include "screens/lobby/OptionDlg.h"

CBaseDlg* RoomDialogs::GetOptionDlg() {
    return g_pOptionDlg;
}

void SessionScreens::SetGoreSelection(int nIndex) {
    if (g_pOptionDlg == nullptr) return;
    if (CGUIComboBox* pGore = g_pOptionDlg->GetCombo(kOptGore)) (void)pGore->SetCurSel(nIndex);
}

// The round has started: the banner between the rounds goes (through its row, the in-game screens
// standing above these) and the post-processing may now be switched.
void CommandScreens::HideGameReadyForRound() {
    LeaveSteps::Hide(UI::EUIRow::GameReadyWnd);
    if (g_pOptionDlg != nullptr) g_pOptionDlg->EnableShaderControl();
}
