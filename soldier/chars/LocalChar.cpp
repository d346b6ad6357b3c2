// The two local-player tests of the network handlers, apart from the list so that their callers'
// tests can stand in for them. Main thread only.
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"

bool IsLocalChar(int nSlot) {
    // An observer's own slot is -1, which names no soldier.
    if (SessionGlue::HasSession()) return nSlot >= 0 && nSlot == SessionGlue::GetOwnSlot();
    const CChar* pChar = CharData::GetChar(nSlot);
    return pChar != nullptr && pChar == CharData::GetLocalChar();
}

bool IsLocalCharSlot(int nSlot) {
    return g_pLocalChar != nullptr && g_pLocalChar == CharData::GetChar(nSlot);
}
