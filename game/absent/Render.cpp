// render/ is not built yet: no effects, blob shadows or post-processing chain are made or released.
// Delete this file when the render passes land.
#include "game/loading/EngineDataServices.h"
#include "render/effects/Effects.h"
#include "render/postprocess/PostProcess.h"

void InitBlobShadows() {}
void InitEffects() {}
void PostProcess::CreateTargets() {}
void ReleaseBlobShadows() {}
void ReleaseEffects() {}
void PostProcess::ReleaseShaders() {}
void PostProcess::ReleaseTargets() {}
