/*
 * Defines GetClanMarkTextureManager over a file-local pointer that a test sets beforehand; it
 * starts null and isn't owned.
 */
#include "game/system/tests/SystemTestSeams.h"

#include "game/services/ClanMarkTextures.h"

namespace {
CTextureManager* s_pClanMarks = nullptr;  // main thread only
}

CTextureManager* GetClanMarkTextureManager() {
    return s_pClanMarks;
}

void system_test::SetClanMarkTextureManager(CTextureManager* pManager) {
    s_pClanMarks = pManager;
}
