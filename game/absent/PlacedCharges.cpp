// The placed explosives the server reports are not kept yet: nobody places them in the world.
#include "game/absent/AbsentLog.h"
#include "net/services/GameStateServices.h"

void GameServices::AddMine(int, int, int, const float*, const float*, int16_t, float, float) {
    absent::LogMissing("placed explosives from the server are not kept yet: no soldiers to place them");
}
