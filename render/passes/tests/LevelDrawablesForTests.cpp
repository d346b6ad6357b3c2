// The level's drawables and the game-wide managers and flags that the client's level code and game
// world define, for the pass tests: each test sets what its frame needs and clears it afterwards.
#include "game/leveldata/LevelDrawables.h"
#include "render/services/PassServices.h"
#include "soldier/chars/ShotManager.h"

std::vector<Light*> g_Lights;
std::vector<CDecoration*> g_Decorations;
CTerrain* g_pTerrain = nullptr;
CTerrain* g_pTerrainLinks[kTerrainLinkCount] = {};
CStandardMeshObject* g_pSkyBox = nullptr;
CStaticObjectRenderer* g_pStaticObjectRenderer = nullptr;
SpriteVertex* g_LightGlowVertices = nullptr;
CBaseTexture* g_pOmniGlowTexture = nullptr;
CBaseTexture* g_pSpotGlowTexture = nullptr;
int g_nLightGlowTriangles = 0;
int g_nLightBeamTriangles = 0;
CVector3 g_vGlobalAmbient;
CVector3 g_vAmbient;
CVector3 g_vDiffuse;
CVector3 g_vLightDirection;
CVector3 g_vFogColor;
CBaseTexture* g_pScopeTexture = nullptr;
CBaseTexture* g_pStingerScopeTexture = nullptr;
CBaseTexture* g_pPanzerScopeTexture = nullptr;
CBaseTexture* g_pRpgScopeTexture = nullptr;
CShotManager* g_pShotManager = nullptr;
CDecalManager* g_pDecalManager = nullptr;
CPrefabMesh* g_pFlagPrefabs[kFlagPrefabCount] = {};
