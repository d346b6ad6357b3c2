// Stand-ins for what the engine-data load starts beside the game managers (shadows, effect pools,
// post-processing targets) and for the renderer it draws with, so the loader's tests link with
// the real engine-data load as its default job. They do nothing: the tests replace that job.
#include "game/app/GameApp.h"
#include "game/loading/EngineDataServices.h"
#include "game/services/GameRenderer.h"

CRenderer* GetGameRenderer() {
    return g_pGameApp;
}
void InitBlobShadows() {}
void InitEffects() {}
void PostProcess::CreateTargets() {}
