#pragma once
// The unit class a demo unit's name gives, as the map's unit loader chooses it: the first of
// "FIXED_", "MOTORCYCLE_", "CAR_", "TANK_", "BOAT_", "HEL_" and "AIRPLANE_" that the name
// contains, after "Explosion_", "Fragment_" and "RAG_" for the pooled kinds. The scene picks the
// class itself, so it runs without the map loader.
#include <cstddef>

class CPhysicUnit;
class CPhysicWorld;

namespace testscene {

// A new unit of the class szName gives (kind set, nothing loaded), or null when no text matches
// or the kind is not built here.
[[nodiscard]] CPhysicUnit* NewUnitForName(const char* szName, CPhysicWorld* pWorld);
// The kind's own state in one line ("drive 1.000 steer 0.000 ..."), cut to nSize - 1 characters.
void DescribeKindState(const CPhysicUnit& unit, char* szOut, std::size_t nSize);

}  // namespace testscene
