// What the frame's update passes and the game keys ask of the level's scene tree and terrain,
// answered by the level's own objects: the tree's frustum test marks what the camera sees (static
// objects and terrain cells) behind the frame's occluders, its segment test finds what a line
// meets, and the terrain answers height and property queries and takes the camera plane and the
// visible distance for its detail levels (with its linked copies). Main thread, between the frames.
#include <cmath>

#include "Collision/scene/OccluderVolume.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/Frustum.h"
#include "engine/math/Plane.h"
#include "game/app/AppOwners.h"
#include "game/leveldata/LevelDrawables.h"
#include "models/terrain/Terrain.h"

bool Owners::HasSceneTree() {
    return g_pSceneTree != nullptr;
}

void Owners::SceneTreeFrustumTest(const CFrustum& frustum) {
    if (g_pSceneTree != nullptr) g_pSceneTree->FrustumTest(frustum.planes);
}

void Owners::SetTerrainVisibility(const CPlane& plane, float fDistance) {
    if (g_pTerrain != nullptr) g_pTerrain->Update(&plane, fDistance);
    for (CTerrain* pLink : g_pTerrainLinks)
        if (pLink != nullptr) pLink->Update(&plane, fDistance);
}

// The occlusion pass's frustums become the tree's occluder volumes: planes 0 and 2 to 5 bound what
// an occluder hides, which the frustum's near (the occluder's own plane) and four side planes are.
void Owners::ClearSceneOccluders() {
    if (g_pSceneTree != nullptr) g_pSceneTree->m_Occluders.clear();
}

void Owners::AddSceneOccluder(const CFrustum& occluder) {
    if (g_pSceneTree == nullptr) return;
    COccluderVolume volume;
    for (int i = 0; i < CFrustum::kPlaneCount; ++i) volume.planes[i] = occluder.planes[i];
    g_pSceneTree->m_Occluders.push_back(volume);
}

bool Owners::TraceScene(const CVector3& vStart, const CVector3& vEnd, float* pfDistance) {
    if (g_pSceneTree == nullptr) return false;
    g_pSceneTree->RayTrace(vStart, vEnd, CSceneHirerachyTree::kRayNearest);
    if (!g_pSceneTree->m_bHit) return false;
    if (pfDistance != nullptr) *pfDistance = std::sqrt(g_pSceneTree->m_vHitPoint.Subtract(vStart).LengthSq());
    return true;
}

int Owners::GetTerrainProperty(const CVector3& vPoint) {
    return g_pTerrain != nullptr ? g_pTerrain->GetPropertyAt(&vPoint) : 0;
}

bool Owners::GetTerrainHeightMirrored(float x, float z, float* pfHeight) {
    return g_pTerrain != nullptr && pfHeight != nullptr && g_pTerrain->GetHeightMirrored(pfHeight, x, z);
}

bool Owners::GetTerrainHeight(float x, float z, float* pfHeight) {
    return g_pTerrain != nullptr && pfHeight != nullptr && g_pTerrain->GetHeight(pfHeight, x, z);
}
