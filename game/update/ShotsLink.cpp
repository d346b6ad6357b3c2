// The shots' share of the global-object pass. Its own library: the client links the shot manager's
// flight here, while the tests of the update passes, built on stand-ins of the soldier list, record
// the call instead.
#include "game/app/UpdatePasses.h"
#include "soldier/chars/ShotManager.h"

void AppLinks::UpdateShots(float fFrameTime) {
    if (g_pShotManager != nullptr) (void)g_pShotManager->Update(fFrameTime);
}
