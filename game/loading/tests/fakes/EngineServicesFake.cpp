// Stand-ins for what the engine-data load starts beside the game managers (shadows, effect pools,
// post-processing targets), so the loader's tests link with the real engine-data load as its
// default job. They do nothing: the tests replace that job. The renderer it draws with stands in
// its own file (GameRendererServiceFake.cpp), so a program that links another renderer stand-in
// still takes these.
#include "game/loading/EngineDataServices.h"

void InitBlobShadows() {}
void InitEffects() {}
void PostProcess::CreateTargets() {}
