// render/ is not built yet: no effects, blob shadows or post-processing chain exist to release.
// Delete this file when the render passes land.
#include "net/services/RoomServices.h"
#include "render/effects/Effects.h"
#include "render/postprocess/PostProcess.h"

void ReleaseBlobShadows() {}
void ReleaseEffects() {}
void PostProcess::ReleaseShaders() {}
void PostProcess::ReleaseTargets() {}

void RoomServices::StopScreenEffects() {}
void RoomServices::ResetRespawnSoundsAndEffects() {}
