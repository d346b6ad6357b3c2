// The effect pools the map's units draw from are not built yet: every unit gets no flame, dust,
// wake, trail or afterburner. Delete this file when the effects land.
#include "game/world/LevelLoadOwners.h"

void* Absent::GetPooledEffect(EffectPool, int) {
    return nullptr;
}
