// Rain and flare are not built yet: a map loads without them. Delete this file when they land.
#include "game/world/LevelLoadOwners.h"

void Absent::InitRain() {}
void Absent::LoadFlare() {}
