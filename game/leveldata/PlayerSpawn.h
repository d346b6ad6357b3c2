#pragma once
// A point where soldiers appear, possibly tied to a control point by name.
#include "engine/math/Transform.h"

#include <vector>

struct PlayerSpawn {
    CTransform transform;
    char name[128] = {};
    char controlPointName[128] = {};
    int id = -1;
    int gameMode = 0;
};

// The level's player spawns in file order, owned here: the level loader fills the list on the
// loading thread, the main thread reads it once g_bLevelLoaded is set, and ClearGameData frees it.
extern std::vector<PlayerSpawn*> g_PlayerSpawns;
