#pragma once
// The per-frame sounds and effects of a physics unit: engine pitch and volume, the fire and
// crackle of a damaged vehicle, a helicopter's rotor dust, a boat's wake, an aeroplane's wing
// trails and afterburners. The effects keep their own state; this decides every frame afresh
// whether each runs, where and how strongly. Main thread only.
class CPhysicUnit;

namespace Physic {

// FIXED units and units without a vehicle sound are left untouched; missing emitters, effects
// and nodes skip only their own step. The rotor dust stands on the unit's world's terrain
// (CPhysicWorld::m_pTerrain); outside the terrain grid, or without one, the dust stops. Allocates nothing
// beyond the short node lists.
void UpdateUnitEffects(CPhysicUnit* pUnit);

}  // namespace Physic
