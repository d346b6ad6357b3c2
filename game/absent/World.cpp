// game/world is not built yet: no level objects exist, so clearing them does nothing. Delete this
// file when the level containers land.
#include "engine/services/GameData.h"
#include "net/services/RoomServices.h"

void ClearGameData() {}

void RoomServices::ClearCameraShake() {}
