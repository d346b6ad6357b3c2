// game/leveldata has no definitions yet: no level is ever loaded, so its lists stay empty and the
// level flag clear. Delete this file when the level loader defines them.
#include "game/leveldata/LevelData.h"
#include "game/leveldata/LevelFlags.h"

std::vector<ControlPoint> LevelData::ControlPoints;
std::atomic<int16_t> g_bLevelLoaded{0};
