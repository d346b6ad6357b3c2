// Water, rain, flare, the soldiers' models, the damage effect and the lights' glow sprites are not
// built yet: a map loads without them. Delete this file when they land.
#include "game/world/LevelLoadOwners.h"
#include "game/absent/AbsentLog.h"

void Absent::InitRain() {}
void Absent::LoadFlare() {}
void Absent::AllocCharacterHandles() {
    absent::LogMissing("soldier models not built yet");
}
