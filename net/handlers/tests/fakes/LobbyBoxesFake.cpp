// The recorders of the timed message box, of the shop's notice in the message box and of the exit
// reply's screen changes, apart from the other screens', so that a program with the real boxes
// (screens/lobby) takes the other recorders without these.
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <string>

using session_fakes::Calls;

void LobbyScreens::ShowTimedMessage(const char* szTitle, const char* szText) {
    Calls().push_back(std::string("TimedMessage ") + szTitle + "|" + szText);
}

void ShopScreens::ShowMessageBox() {
    Calls().push_back("ShowMessageBox");
}

void LobbyScreens::LeaveRoomAsObserver() {
    Calls().push_back("LeaveRoomAsObserver");
}

void LobbyScreens::LeaveRoomAsPlayer() {
    Calls().push_back("LeaveRoomAsPlayer");
}
