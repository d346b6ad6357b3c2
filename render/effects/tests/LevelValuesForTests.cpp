// The level values the client's level code defines that the effects and the water read: the sun's
// direction and the terrain. Each test sets what it needs and puts the start value back.
#include "game/leveldata/LevelDrawables.h"

CVector3 g_vLightDirection;
CTerrain* g_pTerrain = nullptr;
