// The level values the soldier code reads, which the level code (game/world) defines in the
// client: the level's lights and light colours, the water switch, the terrain and the ladders. The
// soldier tests set them.
#include <vector>

#include "game/leveldata/LadderInfo.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/WaterValues.h"

std::vector<Light*> g_Lights;
CVector3 g_vGlobalAmbient;
CVector3 g_vAmbient;
CVector3 g_vDiffuse;
CVector3 g_vLightDirection(0.0f, 1.0f, 0.0f);
std::int16_t g_bWaterEnable = 0;
float g_fWaterHeightRatio = 0.35f;
CTerrain* g_pTerrain = nullptr;
std::vector<LadderInfo*> g_Ladders;
