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
#include "soldier/services/LocalControlValues.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/services/ChatScreens.h"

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

void LobbyScreens::AddRoomLobbyChat(const char* szText, int r, int g, int b) {
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->AddChatLine(szText, r, g, b);
}

// Joining a room: the last room's hold does not carry over.
void LobbyScreens::ResetRoomLobbyState() {
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->SetHoldFlag(0);
}

// The in-game windows the round leaves behind (result window, score board, sliding notice) are
// not reached from here.
void LobbyScreens::ShowRoomLobbyAfterGame() {
    LobbyScreens::HidePasswordBox();
    if (g_pRoomLobbyDlg != nullptr) (void)g_pRoomLobbyDlg->ShowAfterRound();
    if (CBaseDlg* pPanel = RoomDialogs::GetRoomSettingPanel())
        (void)pPanel->SetState(CGUIWindow::kStateShown);
    if (g_pRoomListDlg != nullptr) (void)g_pRoomListDlg->SetState(CGUIWindow::kStateHidden);
    if (g_pUserListDlg != nullptr) (void)g_pUserListDlg->SetState(CGUIWindow::kStateHidden);
    LobbyScreens::HideReadyBanner();
    (void)g_LevelPanel.SetState(CGUIWindow::kStateShown);
    g_bZoomed = false;
    g_fFieldOfView = 60.0f;
}

void CommandScreens::SetLobbyHold(int nValue) {
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->SetHoldFlag(nValue);
}

void CommandScreens::AddLobbyTimeLine(const char* szText) {
    if (g_pRoomLobbyDlg == nullptr) return;
    (void)g_pRoomLobbyDlg->GetChatList().AddString(szText != nullptr ? szText : "");
    (void)g_pRoomLobbyDlg->GetChatList().ScrollTo(CGUIListBox::kScrollToLast);
}

bool ChatScreens::IsAutoReady() {
    return g_bAutoReady;
}

void ChatScreens::SetAutoReady(bool bOn) {
    g_bAutoReady = bOn;
}

void ChatScreens::SetLastReadyTime(DWORD dwTickCount) {
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->SetLastReadyTime(dwTickCount);
}
