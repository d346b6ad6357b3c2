// The game managers are not linked into the client yet (their creation is absent, Loading.cpp):
// the device hooks have none to release or restore, and there is no placed-explosives manager to
// update. Delete this file together with the absent CreateGameManagers when the client links
// game/world's managers (and kv_game_update_links).
#include "game/app/UpdatePasses.h"
#include "game/world/GameManagers.h"

int InvalidateGameManagers() {
    return 1;
}
int RestoreGameManagers() {
    return 1;
}
void AppLinks::UpdatePlacedExplosives(float) {}
