/*
 * Moves the player out of a room or the lobby by switching window states. LeaveRoom takes one of
 * two paths: with a session it only sends a request and leaves the screens as they are until the
 * answer comes, without one it cleans up locally at once. Both paths close the equipment grid
 * first.
 */
#include "screens/lobby/LeaveSteps.h"

#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "net/session/RoomRecords.h"
#include "render/effects/DamageEffect.h"
#include "ui/panels/LevelPanel.h"
#include "ui/toolkit/GUIWindow.h"

void LeaveSteps::Hide(UI::EUIRow key) {
    (void)UI::GetRowWindow(key)->SetState(CGUIWindow::kStateHidden);
}

void LeaveSteps::Show(UI::EUIRow key) {
    (void)UI::GetRowWindow(key)->SetState(CGUIWindow::kStateShown);
}

void LeaveSteps::HideRoomScreens() {
    using UI::EUIRow;
    for (EUIRow key : {EUIRow::CreateRoomDlg, EUIRow::GameExitDlg, EUIRow::RoomLobbyDlg, EUIRow::RoomSettingPanel,
                       EUIRow::RoomListDlg, EUIRow::UserListDlg, EUIRow::GameResultWnd, EUIRow::GameReadyWnd})
        Hide(key);
    CloseEquipGrid();
    Hide(EUIRow::RoomPasswordDlg);
}

void LeaveSteps::LeaveRoom() {
    CloseEquipGrid();
    // The own slot picks the request: with 32 room slots, slot 31 is a player and exits, slot 32
    // is an observer.
    if (CClientSession* pSession = g_pClientSession) {
        // The server's answer to either request switches the screens.
        if (pSession->ownSlot.slotIndex >= kRoomSlots)
            (void)pSession->requests.SendRoomEntry(0, pSession->room.roomNumber, nullptr);
        else
            (void)pSession->requests.ExitRoom();
        // The game data must survive here, since the server has not answered yet.
        return;
    }
    // A game that runs without the lobby ends here and now.
    ClearGameData();
    CharData::Clear();
    for (int nKind = DAMAGEEFFECT_FLASH; nKind <= DAMAGEEFFECT_INTRO; ++nKind) g_DamageEffect.Stop(nKind);
    (void)g_LevelPanel.SetState(CGUIWindow::kStateShown);
}
