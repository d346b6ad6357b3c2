// The recorders of the room password box and the invitation box, apart from the other screens',
// so that a program with the real boxes (screens/lobby) takes the other recorders without these.
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/services/LobbyScreens.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <cstdio>
#include <string>

using session_fakes::Calls;

void LobbyScreens::HidePasswordBox() {
    Calls().push_back("HidePasswordBox");
}

bool LobbyScreens::CanShowInvitation() {
    return lobby_fakes::Get().invitationAllowed;
}

void LobbyScreens::ShowInvitation(const char* szTitle, int nKind, int nRoomNumber, const char*, const char* szText) {
    char sz[64];
    std::snprintf(sz, sizeof sz, " %d %d|", nKind, nRoomNumber);
    Calls().push_back(std::string("Invitation ") + szTitle + sz + szText);  // the password is never shown
}
