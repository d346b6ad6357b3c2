// The trace pass's call into the shot manager. In a file of its own, so that programs with their own
// stand-in of the pass's call keep it.
#include "render/services/PassServices.h"
#include "soldier/chars/ShotManager.h"

int PassServices::RenderShots(CShotManager* pShots, CRenderer* pRenderer) {
    return pShots != nullptr ? pShots->Render(pRenderer) : 0;
}
