// For programs that draw a level through the passes without the soldier list: no soldier in any
// slot, no session, no ridden unit, the cockpit view.
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/services/LocalControlValues.h"

int g_nVehicleViewMode = 0;
CPhysicUnit* g_pLocalRideUnit = nullptr;

CChar* CharData::GetChar(int) {
    return nullptr;
}
int SessionGlue::GetOwnSlot() {
    return -1;
}
