// The session as the soldier code asks of it, for the update pass tests: there is none.
#include "physics/services/GlueGame.h"

bool SessionGlue::HasSession() {
    return false;
}
int SessionGlue::GetOwnSlot() {
    return -1;
}
