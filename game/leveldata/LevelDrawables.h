#pragma once
// What the render passes draw of a loaded level: the terrain with its linked copies, the sky box,
// the decorations, the static-object renderer, the lights with their glow vertices, and the
// level's light and fog values. Declared here, below the passes; the level code (game/world)
// defines them, fills them on the loading thread and frees them in ClearGameData. The main thread
// reads them only while g_bLevelLoaded is set.
#include <vector>

#include "engine/math/Vector3.h"
#include "game/leveldata/Light.h"

class CBaseTexture;
class CDecoration;
class CStandardMeshObject;
class CStaticObjectRenderer;
class CTerrain;
struct SpriteVertex;

inline constexpr int kTerrainLinkCount = 8;
inline constexpr int kLightGlowVertexCount = 3000;

extern std::vector<Light*> g_Lights;
extern std::vector<CDecoration*> g_Decorations;

// Each null while no level is loaded.
extern CTerrain* g_pTerrain;
extern CTerrain* g_pTerrainLinks[kTerrainLinkCount];  // linked copies around the playable terrain
extern CStandardMeshObject* g_pSkyBox;
extern CStaticObjectRenderer* g_pStaticObjectRenderer;
extern SpriteVertex* g_LightGlowVertices;  // kLightGlowVertexCount glow sprite vertices
// The glow and beam textures ("Sprite\omni_light.dds", "Sprite\spot_light.dds") of the level's
// texture manager.
extern CBaseTexture* g_pOmniGlowTexture;
extern CBaseTexture* g_pSpotGlowTexture;
// The scope pictures of the level's texture manager: "InGame\Scope.dds", "InGame\Stinger_scope.dds",
// "InGame\Panzer_scope.dds" and "InGame\Rpg-7_scope.dds".
extern CBaseTexture* g_pScopeTexture;
extern CBaseTexture* g_pStingerScopeTexture;
extern CBaseTexture* g_pPanzerScopeTexture;
extern CBaseTexture* g_pRpgScopeTexture;
// How many glow and beam triangles the frame's light update wrote into g_LightGlowVertices (glows
// first, beams after them); both 0 when it did not run. Main thread only.
extern int g_nLightGlowTriangles;
extern int g_nLightBeamTriangles;

// The level's light values, written by the terrain reader ("Init.dat"); colours in 0 to 1 as the
// map gives them (the passes clamp what they pack).
extern CVector3 g_vGlobalAmbient;
extern CVector3 g_vAmbient;
extern CVector3 g_vDiffuse;
extern CVector3 g_vLightDirection;
extern CVector3 g_vFogColor;
