// What the network handlers, the session and the debug console ask of the info panels: the round
// clock fed by the server's ping and cleared with the session, the quick select shown on a kill
// and hidden when a game starts, and the level panel hidden when a map loads.
#include "engine/services/LevelPanel.h"
#include "net/services/CommandServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/SessionScreens.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/QuickSelectPanel.h"

// The handler passes the minutes and hours of the same seconds; the clock works them out itself,
// with the same arithmetic.
void LobbyScreens::SetGameTimer(int nSeconds, int, int) {
    CGameTimerPanel::GetInstance()->SetRemaining(nSeconds);
}

void LobbyScreens::ClearGameTimer() {
    CGameTimerPanel::GetInstance()->ClearRemaining();
}

void SessionScreens::ClearRoundClock() {
    CGameTimerPanel::GetInstance()->Deactivate();
}

void CommandScreens::ShowQuickSelect(bool bShow) {
    // Before the UI manager made the panel there is nothing to show.
    if (g_pQuickSelectPanel == nullptr) return;
    (void)g_pQuickSelectPanel->SetState(bShow ? CGUIWindow::kStateShown : CGUIWindow::kStateHidden);
}

void HideLevelPanel() {
    (void)g_LevelPanel.SetState(CGUIWindow::kStateHidden);
}

void ShowLevelPanel() {
    (void)g_LevelPanel.SetState(CGUIWindow::kStateShown);
}

void RoomServices::HideLevelPanel() {
    (void)g_LevelPanel.SetState(CGUIWindow::kStateHidden);
}
