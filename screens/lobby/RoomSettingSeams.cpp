// What the network and the console ask of the room settings panel: the relayed settings written
// into its indices, the panel shown for a room, its master's arrows, and the panel hidden for a
// map load. Nothing happens while the panel does not exist (before the UI manager made it, after
// it deleted it).
#include "engine/services/RoomScreens.h"
#include "net/services/CommandServices.h"
#include "net/services/RoomDialogs.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/RoomSettingSteps.h"

void CommandScreens::SetPanelMap(int nValue) {
    if (g_pRoomSettingPanel != nullptr) g_pRoomSettingPanel->m_nMapIndex = nValue;
}
void CommandScreens::SetPanelMode(int nValue) {
    if (g_pRoomSettingPanel != nullptr) g_pRoomSettingPanel->m_nModeIndex = nValue;
}
void CommandScreens::SetPanelRuleA(int nValue) {
    if (g_pRoomSettingPanel != nullptr) g_pRoomSettingPanel->m_nRoundIndex = nValue;
}
void CommandScreens::SetPanelTime(int nValue) {
    if (g_pRoomSettingPanel != nullptr) g_pRoomSettingPanel->m_nTimeIndex = nValue;
}
void CommandScreens::SetPanelKill(int nValue) {
    if (g_pRoomSettingPanel != nullptr) g_pRoomSettingPanel->m_nKillLimitIndex = nValue;
}

CBaseDlg* RoomDialogs::GetRoomSettingPanel() {
    return g_pRoomSettingPanel;
}

void HideRoomSettingPanel() {
    if (g_pRoomSettingPanel != nullptr) (void)g_pRoomSettingPanel->SetState(CGUIWindow::kStateHidden);
}

void RoomSettingSteps::ShowForRoom(int nGameMode, int nMapIndex, int nRuleA, int nRuleB, int nRuleC) {
    CRoomSettingPanel* pPanel = g_pRoomSettingPanel;
    if (pPanel == nullptr) return;
    // SetState(5) sets the channel's own indices; the room's values replace them after it.
    (void)pPanel->SetState(CGUIWindow::kStateShown);
    pPanel->ResetSelection();
    pPanel->m_nModeIndex = nGameMode;
    pPanel->m_nMapIndex = nMapIndex;
    pPanel->m_nRoundIndex = nRuleA;
    pPanel->m_nKillLimitIndex = nRuleB;
    pPanel->m_nTimeIndex = nRuleC;
}

void RoomSettingSteps::EnableMasterControls(bool bMaster) {
    if (g_pRoomSettingPanel != nullptr) g_pRoomSettingPanel->EnableMasterControls(bMaster);
}
