// Water, rain, flare, the damage effect and the lights' glow sprites are not
// built yet: a map loads without them. Delete this file when they land.
#include "game/world/LevelLoadOwners.h"

void Absent::InitWater() {}
void Absent::InitRain() {}
void Absent::LoadFlare() {}
bool Absent::GetWaterHeight(float*) {
    return false;
}
