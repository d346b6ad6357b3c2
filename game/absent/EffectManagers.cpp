// The shot manager, the light glow sprites, water, rain and flare are not built yet:
// none is made, so there is nothing to restore, release or reset. Delete this file when their passes
// land.
#include "game/loading/AbsentOwners.h"

CShotManager* Absent::CreateShotManager(CRenderer*, CTextureManager*) {
    return nullptr;
}
// Never reached: the game managers call these only for a manager that exists.
void Absent::InvalidateDeviceObjects(CShotManager*) {}
void Absent::RestoreDeviceObjects(CShotManager*) {}
void Absent::Delete(CShotManager*) {}

void Absent::ReleaseRain() {}
void Absent::ReleaseFlare() {}
