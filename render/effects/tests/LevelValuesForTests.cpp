// The level values and the game-wide decal manager pointer that the game world defines and the
// effect and water libraries read (the sun's direction for the blob shadows and the shader water,
// the light colours for the dust of bullet impacts, the terrain for the water's set-up, the ambient
// colour of the decals), for the render test programs: each test sets what it needs and puts it back.
#include "game/leveldata/LevelDrawables.h"
#include "render/effects/DecalManager.h"

CTerrain* g_pTerrain = nullptr;
CVector3 g_vLightDirection;
CVector3 g_vAmbient;
CVector3 g_vDiffuse;
CVector3 g_vGlobalAmbient;
CDecalManager* g_pDecalManager = nullptr;
