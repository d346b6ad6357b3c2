// The level containers and the music pass of game/world are not built yet: no level objects
// exist, so clearing them does nothing, and no background music state is kept. Delete this file
// when they land.
#include "engine/services/GameData.h"
#include "net/services/RoomServices.h"

void ClearGameData() {}
void RoomServices::ResetMusicState() {}
