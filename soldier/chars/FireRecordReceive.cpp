// A room member's fire record (0x3400) on its soldier: the peer handler has checked the sender,
// the slot and the weapon and kept the record in the session, where the launcher reads its
// lock-on target.
#include "engine/services/CharData.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharUpdate.h"

void CharData::FireWeapon(int nSlot, int nFireVariant, int nEventNumber, int nRemote) {
    CChar* pChar = CharData::GetChar(nSlot);
    if (pChar == nullptr) return;
    (void)::FireWeapon(pChar, nSlot, nFireVariant, nEventNumber, nRemote);
}
