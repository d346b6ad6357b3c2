// The in-game commands' call for a unit's vehicle numbers, by unit index (a vehicle that
// respawns gets its item's numbers again).
#include "game/world/PhysicDataReader.h"
#include "net/services/UnitServices.h"
#include "physics/world/PhysicWorld.h"

void Physic::ApplyVehicleData(int nUnit, const ItemData* pVehicle) {
    CPhysicUnit* pUnit = g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnit(nUnit) : nullptr;
    (void)::ApplyVehicleData(pUnit, pVehicle);
}
