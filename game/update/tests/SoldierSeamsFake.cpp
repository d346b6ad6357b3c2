// The soldier seams the per-soldier update reaches that the tests of the update passes do not
// answer otherwise. There is no decal manager, so a ragdoll's blood marks are not kept. The
// soldiers are the owners' fake's (game/app/tests/fakes), not the soldier list's, so the test of
// the soldier in view asks that fake, as IsLocalChar asks the world fake's own slot. The session's
// and the world's soldier seams are the real ones (game/world/SoldierServices.cpp), and the
// session is absent (SoldierSessionFake.cpp). The local soldier's control, cameras and state
// sending are recorded among the owners' calls (the client update's tests ask who runs them), and
// so is the shots' flight.
#include "game/app/AppOwners.h"
#include "game/app/UpdatePasses.h"
#include "game/app/tests/fakes/AppOwnersFake.h"
#include "render/effects/CommandEffects.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/SoldierList.h"

void Effects::AddDecal(const CVector3&, const CVector3&, int, float) {}

// The shots fly in the soldier library, which these tests stand in for: the pass's call is recorded.
void AppLinks::UpdateShots(float) {
    app_fake::Record("UpdateShots");
}

bool IsLocalCharSlot(int nSlot) {
    return g_pLocalChar != nullptr && g_pLocalChar == Owners::GetCharInSlot(nSlot);
}

std::int16_t ControlLocalChar(CChar*) {
    app_fake::Record("ControlLocalChar");
    return 1;
}
int UpdateLocalCharCamera(CChar*) {
    app_fake::Record("UpdateLocalCharCamera");
    return 1;
}
int PlaceCameraAtCharEyes(CChar*) {
    app_fake::Record("PlaceCameraAtCharEyes");
    return 1;
}
int UpdateWatchedCharCamera(CChar*) {
    app_fake::Record("UpdateWatchedCharCamera");
    return 1;
}
std::int16_t SendCharState() {
    app_fake::Record("SendCharState");
    return 1;
}
