// The decal pass's call of the manager. A file of its own, so that a pass test that records the
// call links the rest of the library without a clash.
#include "render/effects/DecalManager.h"
#include "render/services/PassServices.h"

int PassServices::RenderDecals(CDecalManager* pDecals, CRenderer* pRenderer) {
    return pDecals != nullptr ? pDecals->Render(pRenderer) : 0;
}
