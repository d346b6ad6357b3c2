// The light glow sprites, water, rain and flare are not built yet:
// none is made, so there is nothing to restore, release or reset. Delete this file when their passes
// land.
#include "game/loading/AbsentOwners.h"


void Absent::ReleaseRain() {}
void Absent::ReleaseFlare() {}
