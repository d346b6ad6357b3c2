// The soldier seams the per-soldier update reaches that the tests of the update passes do not
// answer otherwise. There is no decal manager, so a ragdoll's blood marks are not kept. The
// soldiers are the owners' fake's (game/app/tests/fakes), not the soldier list's, so the test of
// the soldier in view asks that fake, as IsLocalChar asks the world fake's own slot. The session's
// and the world's soldier seams are the real ones (game/world/SoldierServices.cpp), and the
// session is absent (SoldierSessionFake.cpp).
#include "game/app/AppOwners.h"
#include "render/effects/CommandEffects.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"

void Effects::AddDecal(const CVector3&, const CVector3&, int, float) {}

bool IsLocalCharSlot(int nSlot) {
    return g_pLocalChar != nullptr && g_pLocalChar == Absent::GetCharInSlot(nSlot);
}
