#pragma once
// The data every map shares, loaded once per run on the loading thread before the first map: the
// soldiers' character meshes with their motions, textures and hit volumes, then the game managers,
// shadows and effect pools. The main thread reads the meshes only after g_bEngineDataLoaded is set;
// from then on all four exist until the program ends. The post-processing targets, which the main
// thread draws with and remakes at every device reset, are made by the main thread when it takes
// the load over (HandOverEngineData).
#include <atomic>
#include <cstdint>

#include "game/leveldata/FrameFlags.h"  // g_bEngineDataLoaded
#include "soldier/chars/CharMeshes.h"

// The character meshes, their texture manager and g_nHeadBone (CharMeshes.h) are defined here.

// Clears the flag, sends the system report, loads the character meshes, creates the game
// managers, the shadows and the effect pools, and sets the flag. 1. When a character file cannot
// be read the client quits instead: -1, the flag stays 0 and nothing after the meshes is created.
// Loading thread.
int16_t LoadEngineData();
// The main thread's share of a finished engine-data load: makes the post-processing targets
// (PostProcess::CreateTargets). Called by ProcessLoadingThread once the loader has ended. Main
// thread.
void HandOverEngineData();
// Loads the four character meshes loose from the Animation folder (files opened read-only),
// their textures from the Texture folder and the hit volumes. 1. A file that cannot be opened or
// read shows one box naming it, frees whatever meshes were made (all four stay null), posts the
// main window's close message and returns -1.
int16_t ReadCharMotions();
