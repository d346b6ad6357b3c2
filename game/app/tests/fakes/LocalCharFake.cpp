// The soldier list's local soldier and the choice of it by slot (the spectator's view): a test of
// the real soldier list links it in place of this file.
#include <cstdint>
#include <string>

#include "game/app/tests/fakes/AppOwnersFake.h"
#include "soldier/chars/SoldierList.h"

CChar* g_pLocalChar = nullptr;

// 1 when the view changed, -1 when the slot has no soldier to show, as the list answers.
std::int16_t CharData::SetLocalChar(int nSlot) {
    app_fake::Record("SetLocalChar " + std::to_string(nSlot));
    if (nSlot < 0) {
        g_pLocalChar = nullptr;
        return 1;
    }
    CChar* pChar = Owners::GetCharInSlot(nSlot);
    if (!pChar) return -1;
    g_pLocalChar = pChar;
    return 1;
}
