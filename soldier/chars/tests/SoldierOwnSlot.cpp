// IsLocalChar as the soldier tests answer it (the soldier actions define it in the client): with a
// session of the services fake, the slot is its own slot.
#include "soldier/chars/Char.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

bool IsLocalChar(int nSlot) {
    return soldier_fake::Get().bSession && nSlot >= 0 && nSlot == soldier_fake::Get().nOwnSlot;
}
