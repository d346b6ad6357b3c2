// The placed explosives' share of the global-object pass. Its own library: the client links the
// manager with the game managers, the passes' tests a stand-in.
#include "game/app/UpdatePasses.h"
#include "game/world/MineManager.h"

void AppLinks::UpdatePlacedExplosives(float fFrameTime) {
    if (g_pMineManager) g_pMineManager->Update(fFrameTime);
}
