#pragma once
// The level's control points and the player spawns linked to them, as the level file gives them.
// The level loader fills the list on the loading thread before the map starts; afterwards it is
// read on the main thread only.
#include "engine/math/Transform.h"

#include <atomic>
#include <vector>

struct PlayerSpawn {
    CTransform transform;
    char name[128] = {};
    char controlPointName[128] = {};
    int id = -1;
    int gameMode = 0;
};

struct ControlPoint {
    CTransform transform;
    char name[128] = {};
    float radius = 300.0f;
    int team = -1;  // -1: no team
    float time = 10.0f;
    char geometry[128] = {};
    int gameMode = 0;
    std::vector<PlayerSpawn*> spawns;  // not owned: the level's player spawn list owns them
    int index = -1;                    // the number at the end of the name
};

// Set by the loading thread once the level is complete; the main thread treats the level as
// present only while it is set.
extern std::atomic<bool> g_bLevelLoaded;

namespace LevelData {

// The level's control points in file order; empty before a level is loaded.
extern std::vector<ControlPoint> ControlPoints;

}  // namespace LevelData
