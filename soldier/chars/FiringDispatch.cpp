// The fire event's dispatch to the family of the weapon-type letter.
#include "game/tables/FiringValues.h"
#include "game/tables/ItemTable.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/Firing.h"

namespace {
constexpr int kWeaponItemKind = 3;
}

// The result tells which weapon was looked up, not whether it fired: the families' own results are
// dropped. A launcher event that FireLauncher refuses still returns 'J', which is 74.
std::int16_t FireHeldWeapon(CChar* pChar, int nSlot, int nFireVariant, int nEventNumber, int nRemote) {
    if (pChar == nullptr) return -1;
    const ItemData* pItem = g_ItemTable.GetItem(pChar->m_nWeaponInHand, kWeaponItemKind);
    if (pItem == nullptr) return -1;
    const char cLetter = WeaponTypeLetter(*pItem);
    // Only guns receive the event number, as they alone split a shot over several events.
    // Launched, thrown and placed weapons receive nRemote instead, to tell a received record from
    // an animation event; close combat receives neither.
    switch (cLetter) {
        case 'A':
        case 'Q':
        case 'R':
        case 'U':
        case 'W':
            (void)MeleeAttack(pChar, pItem, nSlot);
            break;
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G':
        case 'H':
        case 'I':
        case 'T':
            (void)FireGun(pChar, pItem, nSlot, nEventNumber);
            break;
        case 'J':
        case 'K':
            (void)FireLauncher(pChar, pItem, nSlot, nRemote);
            break;
        case 'M':
        case 'N':
        case 'O':
            (void)ThrowGrenade(pChar, pItem, nFireVariant, nSlot, nRemote);
            break;
        case 'L':
        case 'P':
            (void)PlaceExplosive(pChar, pItem, nSlot, nRemote);
            break;
        // An unlisted letter does nothing, yet is still returned below, unlike the -1 for missing
        // item data.
        default:
            break;
    }
    return static_cast<std::int16_t>(cLetter);
}
