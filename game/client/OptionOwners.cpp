// What clearing the game data asks of the options screen: its in-game page locked again. Before
// the UI manager made the screen (and after it deleted it) there is nothing to lock.
#include "game/loading/LoadingOwners.h"
#include "screens/lobby/OptionDlg.h"

void Owners::DisableOptionControls() {
    if (g_pOptionDlg != nullptr) g_pOptionDlg->DisableControls();
}
