#pragma once
// Whether a level is loaded or loading. The loading thread stores with release order, the main
// thread loads with acquire order: a main thread that sees g_bLevelLoaded set also sees every
// container the loader filled, and it touches no level object while g_bLevelLoading is set.
#include <atomic>
#include <cstdint>

// 1 once a level is completely loaded; cleared when a load starts and by ClearGameData.
extern std::atomic<std::int16_t> g_bLevelLoaded;
// 1 while the level loader runs.
extern std::atomic<std::int16_t> g_bLevelLoading;
// 1 while the camera eye is below the water level; the water pass writes it, and the next frame's
// fog choice and sky read it. Main thread only.
extern std::int16_t g_bUnderWater;
// 1 while the main scene is drawn (at start); 0 while the water or rain targets draw their mirrored or
// under-water scene, when the soldiers and units cast no shadow. Main thread only.
extern std::int16_t g_bMainScenePass;
// 1 while the rain shows (0 at start): the falling and screen rain update and draw and the ground
// takes the rain reflection. The options screen sets it. Main thread only.
extern std::int16_t g_bRainEnabled;
