#pragma once
// What the engine-data load asks of the modules it starts: the game-wide managers, and the render
// passes' shadows, effect pools and post-processing targets. Their owners define these; the
// engine-data tests link recording fakes (and one of the system report, game/system). Called on
// the loading thread.
#include "render/effects/Effects.h"
#include "render/postprocess/PostProcess.h"  // PostProcess::CreateTargets

// Creates the game-wide managers (shots, placed explosives, lights, decals, ammunition). 1.
int CreateGameManagers();
// The blob shadows and the post-processing targets; the effect pools come from the effect
// manager's InitEffects (render/effects/Effects.h).
void InitBlobShadows();
