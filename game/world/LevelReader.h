#pragma once
// The level loader's driver: ReadLevelData (declared in game/loading/LoadingThread.h) runs the map
// readers in their fixed order on the loading thread, links what they made, builds the scene
// tree, loads the level's shared textures, finds the ladders and marks the level loaded.
#include <atomic>
#include <cstdint>

// Milliseconds the loader pauses before it reads (so the loading screen settles): 5000 by
// default. A test on the real clock sets 0; on a fake clock the pause costs no time. The pause
// is slept in short slices that watch the stop request.
extern std::atomic<std::uint32_t> g_nLevelLoadPauseMs;

// Inserts every terrain cell (of the terrain and its linked copies; a cell below the water
// surface is raised to it first), standard-mesh object and tree object into a new g_pSceneTree
// and builds it. 1; -1 without a terrain.
int16_t GenerateSceneHierachyTree();

// Appends to g_Ladders a record for every placed standard mesh whose model name holds "ladder",
// has exactly two climbing volumes and the bone "Bone_lad_Up" followed by "Bone_lad_01". Returns
// the number found.
int FindLadders();
