// The frame's occlusion step (Update::UpdateOcclusion, game/update), which the target scenes run
// before they draw, as nothing: for programs that draw through the passes without the update passes.
#include "render/passes/RenderPasses.h"

void Update::UpdateOcclusion() {}
