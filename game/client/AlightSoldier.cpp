// The game keys' offline leave: the soldier is put on free ground beside the unit it rides, in a
// file of its own so that programs with the keys' recording stand-ins leave it out.
#include "game/app/AppOwners.h"
#include "physics/glue/Riding.h"
#include "soldier/chars/Char.h"

void Owners::AlightSoldier(CChar* pChar) {
    if (pChar != nullptr) Physic::AlightSoldier(pChar->m_pRideUnit, pChar);
}
