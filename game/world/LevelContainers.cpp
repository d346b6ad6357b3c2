/*
 * Defines the arrays, pointers and environment values of one loaded level; the arrays start empty
 * and the pointers null, so before the first load there is nothing to walk or release.
 */
#include "game/world/LevelContainers.h"

std::vector<Occlusion*> g_Occlusions;
std::vector<Occlusion*> g_VisibleOccluders;
std::vector<Light*> g_Lights;
std::vector<CDecoration*> g_Decorations;
std::vector<CStandardMesh*> g_StandardMeshes;
std::vector<CStandardMeshObject*> g_StandardMeshObjects;
std::vector<CTreeMesh*> g_TreeMeshes;
std::vector<CTreeMeshObject*> g_TreeMeshObjects;
std::vector<LadderInfo*> g_Ladders;

CTerrain* g_pTerrain = nullptr;
CTerrain* g_pTerrainLinks[kTerrainLinkCount] = {};
CStandardMesh* g_pSkyBoxMesh = nullptr;
CStandardMeshObject* g_pSkyBox = nullptr;
CStaticObjectRenderer* g_pStaticObjectRenderer = nullptr;
SpriteVertex* g_LightGlowVertices = nullptr;
int g_nLightGlowTriangles = 0;
int g_nLightBeamTriangles = 0;

CVector3 g_vGlobalAmbient(0.0f, 0.0f, 0.0f);
CVector3 g_vAmbient(0.0f, 0.0f, 0.0f);
CVector3 g_vDiffuse(0.0f, 0.0f, 0.0f);
CVector3 g_vSpecular(0.0f, 0.0f, 0.0f);
CVector3 g_vLightDirection(0.0f, 0.0f, 0.0f);
CVector3 g_vFogColor(0.0f, 0.0f, 0.0f);
CVector3 g_vWaterShallowColor(1.0f, 1.0f, 1.0f);
// The two fractions are 20/255 and 36/255, so the default deep water is the byte colour (0, 20,
// 36).
CVector3 g_vWaterDeepColor(0.0f, 0.078431375f, 0.14117648f);
