// The lobby screens the packet handlers fill are not built yet (the prize notice is ui/panels',
// the server list and the room list are screens/lobby's): no announcement, room, timer or item list
// screen exists, so nothing is shown, hidden or added. Delete this file when the lobby
// screens land.
#include "net/services/LobbyScreens.h"

void LobbyScreens::ShowAnnouncement(const char*, const char*) {}
void LobbyScreens::SetSendStateInterval(float) {}
int LobbyScreens::ItemListSelection() {
    return -1;
}
void LobbyScreens::ClearItemListSelection() {}
