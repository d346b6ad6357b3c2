#pragma once
// Frame-wide switches of the game application that the passes below it read.
#include <atomic>
#include <cstdint>

// 0 while the common data load (start-up clears it before it starts the loading thread), 1 after.
// The loading thread stores with release order, the main thread loads with acquire order.
extern std::atomic<std::int16_t> g_bEngineDataLoaded;
// 1 while the interface is shown (initially); a game key toggles it. While 0 no window, marker
// or status line is drawn. Main thread only.
extern std::int16_t g_bShowInterface;
// The post-processing master switch: while non-zero the frame draws its scene through the chain
// (PostProcess::RenderChain). 0 at start; the options screen and the "/w" chat command set and
// clear it, ClearGameData clears it. Main thread only.
extern std::int16_t g_bPostProcessAvailable;
