// The post-processing chain and the blood the command handlers start are not built yet: none is
// made or released, nothing starts and nothing is drawn. Delete this file when those passes land.
#include "game/loading/EngineDataServices.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/Effects.h"
#include "render/postprocess/PostProcess.h"
#include "render/services/PassServices.h"

void PostProcess::CreateTargets() {}
void PostProcess::ReleaseShaders() {}
void PostProcess::ReleaseTargets() {}


