#pragma once
// The start of a game round on the loaded level: control points back to the teams they were
// loaded with, every unit back to its spawn, no soldiers (32 empty slots), no placed explosives
// and a full bomb countdown. Main thread; no loader runs when a round starts.
#include <cstdint>

// Returns 1.
std::int16_t ResetGameRound();
