// What the game keys ask of the lobby: the channel chosen on the server list, whether the session
// was opened to one of the list's special servers, and the quit and game exit boxes of Esc.
#include "engine/script/Script.h"
#include "game/app/AppOwners.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/QuitDlg.h"

int Absent::GetChannelType() {
    return g_ChannelType;
}

bool Absent::IsConnectedFromServerList() {
    return g_pClientSession != nullptr && g_pClientSession->specialServer != 0;
}

void Absent::ShowQuitDialog() {
    if (g_pQuitDlg == nullptr) return;
    (void)g_pQuitDlg->SetState(CGUIWindow::kStateShown);
    (void)g_pQuitDlg->SetFocus(true);
}

void Absent::ToggleExitDialog(const char* szTextId) {
    if (g_pGameExitDlg == nullptr) return;
    if (g_pGameExitDlg->IsVisible() != 0) {
        (void)g_pGameExitDlg->SetState(CGUIWindow::kStateHidden);
        return;
    }
    (void)g_pGameExitDlg->GetTextControl().SetText(GetScriptString(szTextId).c_str());
    (void)g_pGameExitDlg->SetState(CGUIWindow::kStateShown);
    (void)g_pGameExitDlg->SetFocus(true);
}
