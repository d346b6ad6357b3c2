// What the physics glue and the soldiers' shadow pass ask of the chain: whether it runs, and its
// viewport, which they set again after drawing into the shadow map.
#include "game/leveldata/FrameFlags.h"
#include "physics/services/GlueFrame.h"
#include "render/postprocess/PostProcess.h"

bool GameGlue::HasPostProcess() {
    return g_bPostProcessAvailable != 0;
}

void GameGlue::SetPostProcessTargetViewport() {
    PostProcess::SetTargetViewport();
}
