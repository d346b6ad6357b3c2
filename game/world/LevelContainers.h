#pragma once
// The objects of one loaded level: growable arrays of owning pointers, the level pointers and the
// environment values. The level loader fills them on the loading thread; the main thread walks
// them only while g_bLevelLoaded is set; ClearGameData releases them. Static storage: at exit only
// the arrays' storage goes, the elements are ClearGameData's to release. The control points,
// spawns and bomb sites are in game/leveldata.
#include "engine/math/Vector3.h"
#include "game/leveldata/LadderInfo.h"
#include "game/leveldata/LevelBox.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/Light.h"
#include "game/leveldata/Occlusion.h"
#include "game/leveldata/StartCamera.h"
#include "game/leveldata/WaterValues.h"

#include <vector>

class CDecoration;
class CSceneHirerachyTree;
class CStandardMesh;
class CStandardMeshObject;
class CStaticObjectRenderer;
class CTerrain;
class CTreeMesh;
class CTreeMeshObject;
struct SpriteVertex;

extern std::vector<Occlusion*> g_Occlusions;
// Not owned: the occluders in use this frame, refilled by the occlusion pass (main thread).
extern std::vector<Occlusion*> g_VisibleOccluders;
// One model per name; the placed objects below refer to them.
extern std::vector<CStandardMesh*> g_StandardMeshes;
extern std::vector<CStandardMeshObject*> g_StandardMeshObjects;
extern std::vector<CTreeMesh*> g_TreeMeshes;
extern std::vector<CTreeMeshObject*> g_TreeMeshObjects;


// Level pointers, each null while no level is loaded. g_pTextureManager is the loading screen's
// (game/loading/LoadingScreen.h), g_pCableManager the cables' (game/world/CableManager.h),
// g_pPhysicWorld the physics world's (physics/world/PhysicWorld.h).
extern CStandardMesh* g_pSkyBoxMesh;
extern CSceneHirerachyTree* g_pSceneTree;

// The level's environment, written by the terrain reader; they keep the last level's values
// after a clear.
extern CVector3 g_vSpecular;
// g_vMapMin and g_vMapMax: game/leveldata/LevelBox.h; g_vCameraLookAt: game/leveldata/StartCamera.h.
