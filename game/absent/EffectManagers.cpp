// The decals, the light glow sprites, water, rain and flare are not built yet:
// none is made, so there is nothing to restore, release or reset. Delete this file when their passes
// land.
#include "game/loading/AbsentOwners.h"

CDecalManager* Absent::CreateDecalManager() {
    return nullptr;
}
// Never reached: the game managers call these only for a manager that exists.
void Absent::InvalidateDeviceObjects(CDecalManager*) {}
void Absent::RestoreDeviceObjects(CDecalManager*) {}
void Absent::Delete(CDecalManager*) {}

void Absent::ReleaseRain() {}
void Absent::ReleaseFlare() {}
