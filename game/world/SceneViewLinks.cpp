// What the frame's update passes ask of the level's scene tree and terrain, answered by the
// level's own objects: the tree's frustum test marks what the camera sees (static objects and
// terrain cells), and the terrain and its linked copies take the camera plane and the visible
// distance for their detail levels. Main thread, between the frames.
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/Frustum.h"
#include "engine/math/Plane.h"
#include "game/app/AppOwners.h"
#include "game/leveldata/LevelDrawables.h"
#include "models/terrain/Terrain.h"

bool Absent::HasSceneTree() {
    return g_pSceneTree != nullptr;
}

void Absent::SceneTreeFrustumTest(const CFrustum& frustum) {
    if (g_pSceneTree != nullptr) g_pSceneTree->FrustumTest(frustum.planes);
}

void Absent::SetTerrainVisibility(const CPlane& plane, float fDistance) {
    if (g_pTerrain != nullptr) g_pTerrain->Update(&plane, fDistance);
    for (CTerrain* pLink : g_pTerrainLinks)
        if (pLink != nullptr) pLink->Update(&plane, fDistance);
}
