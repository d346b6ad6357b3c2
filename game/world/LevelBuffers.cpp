// The level's share of the device hooks: the terrain's buffers (its linked copies share the new
// ones) and the part models of every physics unit go with a device loss and come back with the
// reset. The static objects' shared buffers are managed and survive the loss. Main thread.
#include "game/app/AppOwners.h"
#include "game/app/GameApp.h"
#include "game/leveldata/LevelDrawables.h"
#include "models/part/PartModelBatch.h"
#include "models/terrain/Terrain.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

template <class F>
void ForEachUnitBatch(F f) {
    if (g_pPhysicWorld == nullptr) return;
    const int nCount = g_pPhysicWorld->GetUnitCount();
    for (int nUnit = 0; nUnit < nCount; ++nUnit) {
        const CPhysicUnit* pUnit = g_pPhysicWorld->GetUnit(nUnit);
        if (CPartModelBatch* pBatch = pUnit != nullptr ? pUnit->GetPartModelBatch() : nullptr) f(*pBatch);
    }
}

}  // namespace

void Owners::RestoreLevelBuffers() {
    if (g_pTerrain != nullptr) {
        (void)g_pTerrain->CreateBuffers(g_pGameApp);
        for (CTerrain* pLink : g_pTerrainLinks)
            if (pLink != nullptr) pLink->ShareBuffers();
    }
    ForEachUnitBatch([](CPartModelBatch& batch) { (void)batch.CreateBuffers(g_pGameApp); });
}

void Owners::ReleaseLevelBuffers() {
    if (g_pTerrain != nullptr) g_pTerrain->ReleaseBuffers();
    ForEachUnitBatch([](CPartModelBatch& batch) { (void)batch.ReleaseBuffers(); });
}
