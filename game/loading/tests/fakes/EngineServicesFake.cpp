// Stand-ins for what the engine-data load starts beside the game managers (shadows, effect pools),
// so the loader's tests link with the real engine-data load as its default job. They do nothing:
// the tests replace that job. The renderer it draws with and the post-processing targets stand in
// files of their own (GameRendererServiceFake.cpp, PostProcessTargetsFake.cpp), so a program that
// links another renderer stand-in or the real chain still takes these.
#include "game/loading/EngineDataServices.h"

void InitBlobShadows() {}
void InitEffects() {}
