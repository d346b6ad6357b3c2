#pragma once
// What the map's physics reader hands the physics glue once the units are in the world: the
// per-unit owner flags sized to the world and cleared, and whether the level has water. Defined
// beside the glue (UnitGlueLinks.cpp, in the world's links); the level tests link a recording
// stand-in. Loading thread, before the level is handed over.
namespace WorldLinks {

void ResetUnitGlue(int nUnitCount, bool bLevelHasWater);

}  // namespace WorldLinks
