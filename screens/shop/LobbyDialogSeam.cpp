// The game-state handlers' hide of a lobby dialog before a large room's respawn: the lobby's
// message box, which is the dialog that can stand over the respawn screens. A file of its own, so
// that the programs that compile the shop's answers beside the handlers' recorders keep those.
#include "net/services/GameStateServices.h"
#include "screens/lobby/MessageBox.h"

void ShopScreens::HideLobbyDialog() {
    if (g_pMessageBox != nullptr) (void)g_pMessageBox->SetState(CGUIWindow::kStateHidden);
}
