// The per-soldier update's firing call, alone in its file: the update tests replace it with a
// recording stand-in (soldier/chars/fakes) and keep the rest of the firing code.
#include "soldier/chars/CharUpdate.h"
#include "soldier/chars/Firing.h"

std::int16_t FireWeapon(CChar* pChar, int nSlot, int nFireVariant, int nEventNumber, int nRemote) {
    return FireHeldWeapon(pChar, nSlot, nFireVariant, nEventNumber, nRemote);
}
