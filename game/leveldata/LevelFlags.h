#pragma once
// Whether a level is loaded. Set by the loading thread when a level is complete and cleared when
// the game data are cleared; read by the main thread.
#include <atomic>
#include <cstdint>

extern std::atomic<int16_t> g_bLevelLoaded;
