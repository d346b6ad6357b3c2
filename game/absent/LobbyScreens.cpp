// The lobby screens the packet handlers fill are not built yet (the prize notice is ui/panels'):
// no chat list, announcement, room, timer, result or item list screen exists, so nothing is
// shown, hidden or added; the room list screen is never shown, so the menu background draws the
// buttons of that state (the server list and the chosen channel are screens/lobby's). Delete this
// file when the lobby screens land.
#include "net/services/LobbyScreens.h"
#include "render/services/OverlayServices.h"

bool OverlayServices::IsRoomListShown() {
    return false;
}

void LobbyScreens::AddRoomListChat(const char*) {}
void LobbyScreens::ShowAnnouncement(const char*, const char*) {}
void LobbyScreens::SetSendStateInterval(float) {}
void LobbyScreens::SetSlotHighlight(int, int) {}
void LobbyScreens::ShowRoomLobbyAfterGame() {}
void LobbyScreens::ShowLobbyLists() {}
void LobbyScreens::ShowRoom(int, int, int, int, int, int, bool) {}
void LobbyScreens::SetMasterMode(bool) {}
void LobbyScreens::HidePasswordBox() {}
void LobbyScreens::ShowRoomAndUserLists() {}
void LobbyScreens::ResetRoomLobbyState() {}
void LobbyScreens::ShowHud(bool) {}
int LobbyScreens::ShownPlayerCount() {
    return 0;
}
void LobbyScreens::AddRoomLobbyChat(const char*, int, int, int) {}
// No invitation box exists to show one in.
bool LobbyScreens::CanShowInvitation() {
    return false;
}
void LobbyScreens::ShowInvitation(const char*, int, int, const char*, const char*) {}
void LobbyScreens::HideReadyBanner() {}
void LobbyScreens::ShowReadyBanner(bool) {}
void LobbyScreens::HideTeamRoster() {}
void LobbyScreens::SetRoundResult(int, DWORD, bool) {}
void LobbyScreens::ShowScoreBoard() {}
void LobbyScreens::ShowGameResult(DWORD, bool) {}
int LobbyScreens::ItemListSelection() {
    return -1;
}
void LobbyScreens::ClearItemListSelection() {}
