// The round result's and the score board's answers to the handlers, the game keys' seams, the
// damage feedback and the shop screens' rule for the heads-up display.
#include "net/services/LobbyScreens.h"
#include "render/services/DamageEffectServices.h"
#include "screens/ingame/BattleHudRule.h"
#include "screens/ingame/GameResultWnd.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "screens/shop/services/BattleHud.h"
#include "ui/toolkit/WindowManager.h"

namespace {

void ShowFocused(CGUIWindow& window) {
    (void)window.SetState(CGUIWindow::kStateShown);
    (void)window.SetFocus(true);
}

}  // namespace

void LobbyScreens::SetRoundResult(int nWinningTeam, DWORD nTime, bool bShow) {
    g_GameResultWnd.SetShown(nTime, nWinningTeam, 0);
    if (bShow) ShowFocused(g_GameResultWnd);
}

void LobbyScreens::ShowGameResult(DWORD nTime, bool bWinner) {
    g_GameResultWnd.SetShown(nTime, bWinner ? 1 : 0, 1);
    ShowFocused(g_GameResultWnd);
}

void LobbyScreens::KeepGameResultInFront() {
    if (g_GameResultWnd.IsVisible() != 0) (void)GUI::RaiseWindow(&g_GameResultWnd);
}

void LobbyScreens::ShowScoreBoard() {
    ShowFocused(g_ScoreBoardWnd);
}

void DamageEffectServices::HideScoreBoard() {
    (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
}

void BattleHud::ApplyHudRule() {
    ingame::ApplyBattleHudRule();
}
