// The level containers of game/world are not built yet: no level objects exist, so clearing them
// does nothing. Delete this file when the level containers land.
#include "engine/services/GameData.h"

void ClearGameData() {}
