// The session as the soldier actions see it in the update passes' tests: there is none, so the
// actions run offline (their session path is tested with the soldier code); a command the actions
// send would be recorded among the owners' calls.
#include <string>

#include "game/app/tests/fakes/AppOwnersFake.h"
#include "physics/services/GlueGame.h"
#include "soldier/services/SoldierSession.h"

bool SessionGlue::HasSession() {
    return false;
}
bool SessionGlue::IsObserver() {
    return false;
}
int SessionGlue::GetOwnSlot() {
    return -1;
}
void SoldierSession::SendGameCommand(int nCommand, int nReserve0, int nReserve1) {
    app_fake::Record("SoldierCommand " + std::to_string(nCommand) + " " + std::to_string(nReserve0) + " " +
                     std::to_string(nReserve1));
}
