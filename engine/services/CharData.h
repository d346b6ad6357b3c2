#pragma once
// The soldier list, as far as the debug console's "/map" command and the offline room use it.
// The soldier code defines it; tests link a recording stand-in. Main thread only.

struct PlayerSpawn;

namespace CharData {

// Deletes all soldiers and the two first-person models; the 32 soldier slots are left empty and
// there is no local soldier.
void Clear();
// Creates the soldier of room slot nSlot when it is missing, builds its model for the slot's team
// and places it at the spawn point; the own slot's soldier becomes the local soldier.
void SpawnChar(int nSlot, const PlayerSpawn* pSpawn);

}  // namespace CharData
