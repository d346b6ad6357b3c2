// The session the shot manager asks for a thrown weapon's team, for the world tests that run the
// real manager without a session: there is none, so no thrown weapon shows a ribbon.
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"

bool SessionGlue::HasSession() {
    return false;
}
int SessionGlue::GetOwnSlot() {
    return -1;
}
int SessionGlue::GetSlotTeam(int) {
    return -1;
}
