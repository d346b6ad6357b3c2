// game/leveldata has no definitions yet: no level is ever loaded, so its lists stay empty and the
// level flag clear. Delete this file when the level loader defines them.
#include "game/leveldata/LevelData.h"

std::vector<ControlPoint> LevelData::ControlPoints;
std::atomic<bool> g_bLevelLoaded{false};
