// What the room handlers, the in-game commands, the chat and the debug console ask of the room
// lobby screen. Before the UI manager made the screen (and after it deleted it) nothing is shown,
// highlighted or counted.
#include "engine/services/RoomScreens.h"
#include "net/services/CommandServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomDialogs.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "screens/lobby/RoomSettingSteps.h"
#include "screens/lobby/UserListDlg.h"

void LobbyScreens::SetSlotHighlight(int nSlot, int nValue) {
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->SetSlotHighlight(nSlot, nValue != 0);
}

void LobbyScreens::ShowRoom(int nRoomKind, int nMapIndex, int nRuleA, int nRuleB, int nRuleC, int nOwnTeam,
                            bool bKeepPasswordBox) {
    if (!bKeepPasswordBox) LobbyScreens::HidePasswordBox();
    if (g_pRoomLobbyDlg != nullptr) {
        (void)g_pRoomLobbyDlg->SetState(CGUIWindow::kStateShown);
        g_pRoomLobbyDlg->SetModeLayout(0);
    }
    RoomSettingSteps::ShowForRoom(nRoomKind, nMapIndex, nRuleA, nRuleB, nRuleC);
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->SelectSlot(0);
    if (g_pRoomListDlg != nullptr) (void)g_pRoomListDlg->SetState(CGUIWindow::kStateHidden);
    if (g_pUserListDlg != nullptr) (void)g_pUserListDlg->SetState(CGUIWindow::kStateHidden);
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->SetModeLayout(nOwnTeam);
}

void LobbyScreens::SetMasterMode(bool bMaster) {
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->SetMasterMode(bMaster);
    RoomSettingSteps::EnableMasterControls(bMaster);
}

int LobbyScreens::ShownPlayerCount() {
    return g_pRoomLobbyDlg != nullptr ? g_pRoomLobbyDlg->GetDrawnPlayers() : 0;
}

void CommandScreens::SetLobbyLayout(int nTeam) {
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->SetModeLayout(nTeam);
}

CBaseDlg* RoomDialogs::GetRoomLobbyDlg() {
    return g_pRoomLobbyDlg;
}

// The map's loading hides the lobby at once and leaves its chat as it is, for the return after the
// round: the window's own state change, without the screen's fade or its emptying of the chat.
void HideRoomLobby() {
    if (g_pRoomLobbyDlg != nullptr) (void)g_pRoomLobbyDlg->CGUIWindow::SetState(CGUIWindow::kStateHidden);
}
