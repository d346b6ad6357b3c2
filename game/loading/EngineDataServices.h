#pragma once
// What the engine-data load asks of the modules it starts: the game-wide managers, and the render
// passes' shadows, effect pools and post-processing targets. Their owners define these; the
// engine-data tests link recording fakes (and one of the system report, game/system). Called on
// the loading thread.

// Creates the game-wide managers (shots, placed explosives, lights, decals, ammunition). 1.
int CreateGameManagers();
// The blob shadows, the effect pools and the post-processing targets.
void InitBlobShadows();
void InitEffects();
namespace PostProcess {
void CreateTargets();
}  // namespace PostProcess
