// What the display's frame reads beyond the recording world of this program: no ammunition
// record, no slot-number texture, full stamina, and the physics glue's answers for a world whose
// units nobody rides. The application defines these in the client.
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/NameTagServices.h"
#include "soldier/services/SoldierSession.h"

float g_fStamina = 100.0f;

bool SoldierWorld::GetAmmunition(int, int*, int*) {
    return false;
}

CBaseTexture* SoldierApp::GetSlotNumberTexture() {
    return nullptr;
}

bool SessionGlue::HasSession() {
    return false;
}

int CharGlue::GetRideUnit(const CChar*) {
    return -1;
}

bool CharGlue::GetCharView(const CChar*, CharView*) {
    return false;
}
