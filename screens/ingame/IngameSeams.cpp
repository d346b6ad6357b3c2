// The handlers' calls into the ready banner, the team roster, the slide notice and the heads-up
// display's values.
#include "net/services/BattleNotice.h"
#include "net/services/CommandServices.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "screens/ingame/GameReadyWnd.h"
#include "screens/ingame/HudIndicators.h"
#include "screens/ingame/SlideNoticeWnd.h"
#include "screens/ingame/TeamRosterWnd.h"

void LobbyScreens::HideReadyBanner() {
    (void)g_GameReadyWnd.SetState(CGUIWindow::kStateHidden);
}

void LobbyScreens::ShowReadyBanner(bool bWin) {
    // The banner names the round the room is in; on the round after which the sides swap it stays
    // empty. Without a session it shows round 1 of a one-round game.
    int nRound = 1, nRounds = 1;
    if (const CClientSession* pSession = g_pClientSession) {
        nRound = pSession->room.optionA;
        nRounds = ingame::RoundsOfChoice(pSession->room.ruleA);
    }
    g_GameReadyWnd.SetRound(bWin ? CGameReadyWnd::kOutcomeWon : CGameReadyWnd::kOutcomeLost,
                            ingame::IsHalfTimeRound(nRound, nRounds), nRound);
    // Every show slides in anew.
    (void)g_GameReadyWnd.SetState(CGUIWindow::kStateHidden);
    (void)g_GameReadyWnd.SetState(CGUIWindow::kStateShown);
}

void LobbyScreens::ShowBattleNotice(const char* szText) {
    g_SlideNoticeWnd.ShowNotice(szText);
}

void LobbyScreens::HideTeamRoster() {
    (void)g_TeamRosterWnd.SetState(CGUIWindow::kStateHidden);
}

void CommandScreens::SwitchHudIndicator(int nIndicator, bool bOn) {
    if (nIndicator != ingame::kIndicatorAmmoBox && nIndicator != ingame::kIndicatorMedicBox) return;
    CHudIndicator& indicator = g_HudIndicators[nIndicator];
    if (bOn) {
        indicator.fCoolDown = 0.0f;
        indicator.fElapsed = 0.0f;
    } else if (indicator.bOn) {
        indicator.fCoolDown =
            nIndicator == ingame::kIndicatorAmmoBox ? ingame::kAmmoBoxCoolDown : ingame::kMedicBoxCoolDown;
    }
    indicator.bOn = bOn;
}

void Hud::SetGameValue(int nValue) {
    g_nHudGameValue = nValue;
}

void Hud::SetSecondGameValue(int nValue) {
    g_nHudSecondGameValue = nValue;
}

void Hud::SetBombSeconds(int nSeconds) {
    g_nHudBombSeconds = nSeconds;
}
