#pragma once
// A point where a vehicle or another physics unit stands; the target names its physics file.
#include "engine/math/Transform.h"

#include <vector>

struct ObjectSpawn {
    CTransform transform;
    char name[128] = {};
    char target[128] = {};
    float delayMin = 10.0f;
    float delayMax = 20.0f;
    float radius = 300.0f;
    int gameMode = 0;
};

// The level's object spawns in file order, owned here; filled on the loading thread, freed by
// ClearGameData.
extern std::vector<ObjectSpawn*> g_ObjectSpawns;
