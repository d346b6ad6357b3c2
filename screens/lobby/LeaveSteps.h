#pragma once
// The steps that take the player out of a room or out of the lobby, shared by the exit, warning
// and reconnect boxes and by the answers to the network's leave and loss calls. Each screen is
// reached through its row of the UI manager (UI::GetRowWindow), so a screen that does not exist
// yet is skipped by its placeholder. Main thread only.
#include "ui/manager/UIRows.h"

namespace LeaveSteps {

// CGUIWindow::SetState(0) (a fade for the screens) on the row's window.
void Hide(UI::EUIRow key);
// CGUIWindow::SetState(5) on the row's window.
void Show(UI::EUIRow key);
// Hides, in this order: the create room screen, the game exit box, the room lobby, the room
// settings panel, the room list, the user list, the game result and game ready windows; closes
// the equipment grid (its preview freed, the grid and the spawn map hidden); hides the room
// password box.
void HideRoomScreens();
// The leave action of the exit boxes: the equipment grid closed; with a session an observer (own
// slot 32 or more) sends the room entry request with kind 0 for its room and a player the exit
// request (neither answer is looked at); without a session the game data and the soldiers are
// cleared, the screen damage effects 0 to 5 stopped and the level panel shown.
void LeaveRoom();

}  // namespace LeaveSteps
