#pragma once
// A flag the teams capture, with the player spawns linked to it.
#include "engine/math/Transform.h"
#include "game/leveldata/PlayerSpawn.h"

#include <vector>

struct ControlPoint {
    CTransform transform;
    char name[128] = {};
    float radius = 300.0f;
    int team = -1;  // -1: no team
    float time = 10.0f;
    char geometry[128] = {};
    int gameMode = 0;
    std::vector<PlayerSpawn*> spawns;  // not owned: g_PlayerSpawns owns them
    int index = -1;                    // the number at the end of the name
};

namespace LevelData {

// The live control points in file order, owned here; their team changes during play. Empty
// before a level is loaded. Filled on the loading thread, read on the main thread once
// g_bLevelLoaded is set, freed by ClearGameData.
extern std::vector<ControlPoint*> ControlPoints;

}  // namespace LevelData

// One copy of every control point as loaded (same order), owned here: the round reset copies
// each copy's team back into LevelData::ControlPoints. Their spawn lists stay empty.
extern std::vector<ControlPoint*> g_ControlPointDefaults;
