// The soldier list's local soldier and the choice of it by slot (the spectator's view): a test of
// the real soldier list links it in place of this file.
#include <string>

#include "game/app/tests/fakes/AppOwnersFake.h"
#include "soldier/chars/SoldierList.h"

CChar* g_pLocalChar = nullptr;

bool Absent::SetLocalChar(int nSlot) {
    app_fake::Record("SetLocalChar " + std::to_string(nSlot));
    if (nSlot < 0) {
        g_pLocalChar = nullptr;
        return true;
    }
    CChar* pChar = Absent::GetCharInSlot(nSlot);
    if (!pChar) return false;
    g_pLocalChar = pChar;
    return true;
}
