// The level's drawables and the scope zoom values that the client's level code and soldier code
// define, for the pass tests: each test sets what its frame needs and clears it afterwards.
#include "game/leveldata/LevelDrawables.h"
#include "soldier/chars/ScopeZoom.h"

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
bool g_bZoomed = false;
float g_fFieldOfView = 60.0f;
