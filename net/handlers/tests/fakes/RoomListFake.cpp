// The recorders of the room list screen's calls, apart from the other screens', so that a program
// with the real room list (screens/lobby) takes the other recorders without these.
#include "net/services/LobbyScreens.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <string>

using session_fakes::Calls;

void LobbyScreens::AddRoomListChat(const char* szText) {
    Calls().push_back(std::string("RoomListChat ") + szText);
}

void LobbyScreens::ShowLobbyLists() {
    Calls().push_back("ShowLobbyLists");
}

void LobbyScreens::ShowRoomAndUserLists() {
    Calls().push_back("ShowRoomAndUserLists");
}

void LobbyScreens::StartRoomListBlink() {
    Calls().push_back("RoomListBlink");
}
