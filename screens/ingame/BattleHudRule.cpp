/*
 * Switches the battle display and the windows that cover it, acting on the shared window objects.
 * Each hide or show is guarded by IsVisible, so a call that finds the windows already in the right
 * state changes nothing. The second function runs the first before making its own hides.
 */
#include "screens/ingame/BattleHudRule.h"

#include "game/leveldata/LevelFlags.h"
#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/ClientSession.h"
#include "screens/ingame/GameResultWnd.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/ScoreBoardWnd.h"

namespace ingame {

void ApplyBattleHudRule() {
    CEquipGrid* pGrid = CEquipGrid::GetInstance();
    const bool bCovered = g_GameResultWnd.IsVisible() != 0 || (pGrid != nullptr && pGrid->IsVisible() != 0) ||
                          g_ScoreBoardWnd.IsVisible() != 0;
    if (bCovered) {
        // Hiding closes the chat line and hands the input method's focus back.
        if (g_HudWnd.IsVisible() != 0) (void)g_HudWnd.SetState(CGUIWindow::kStateHidden);
        return;
    }
    // A display already shown keeps its chat kind, because the kind is set only on the change from
    // hidden to shown. Without a session it falls back to the chat to all.
    if (g_bLevelLoaded.load() == 0 || g_HudWnd.IsVisible() != 0) return;
    const CClientSession* pSession = g_pClientSession;
    g_HudWnd.m_nChatKind =
        pSession != nullptr && pSession->room.roomKind == 1 ? CHudWnd::kChatTeam : CHudWnd::kChatAll;
    (void)g_HudWnd.SetState(CGUIWindow::kStateShown);
}

void HideBattleWindowsUnderResult() {
    // Run while the result is visible, this takes the covered branch and hides the display.
    ApplyBattleHudRule();
    if (g_ScoreBoardWnd.IsVisible() != 0) (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
    CEquipGrid* pGrid = CEquipGrid::GetInstance();
    if (pGrid != nullptr && pGrid->IsVisible() != 0) {
        (void)pGrid->FreePreview();
        (void)pGrid->SetState(CGUIWindow::kStateHidden);
    }
    CSpawnMapWnd* pSpawnMap = CSpawnMapWnd::GetInstance();
    if (pSpawnMap != nullptr && pSpawnMap->IsVisible() != 0)
        (void)pSpawnMap->SetState(CGUIWindow::kStateHidden);
}

}  // namespace ingame
