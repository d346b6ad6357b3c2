/*
 * Presents a placed mesh and a terrain patch alike, as numbered triangles with world-space corners
 * and three neighbour numbers, so that a decal can spread over either. FindDecalSurface must
 * succeed first: it fills in the node or the patch and the face count. DecalFaceTriangle then
 * looks at which of the two is set and either transforms stored mesh vertices or computes corners
 * from the terrain's height grid.
 */
#include "render/effects/DecalSurface.h"

#include <algorithm>
#include <cstdint>

#include "Collision/scene/SceneItem.h"
#include "engine/math/Matrix4.h"
#include "models/mesh/MeshNode.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"

namespace {

// Stored mesh positions keep the up axis third; the world is y-up.
CVector3 DecalWorldAxes(const float v[3]) {
    return {v[0], v[2], v[1]};
}

// Takes the first entry of m_Lods, whichever level is being drawn. ppMesh is written only on
// success, so a caller's null stays null on failure.
const CMeshNode* FirstCollisionNode(const CSceneItem& surface, const CStandardMesh** ppMesh) {
    const auto* pObject = static_cast<const CStandardMeshObject*>(surface.owner);
    if (pObject == nullptr || pObject->m_pStandardMesh == nullptr) return nullptr;
    const CStandardMesh* pMesh = pObject->m_pStandardMesh;
    if (pMesh->m_Lods.empty() || pMesh->m_Lods.front() == nullptr) return nullptr;
    const CMeshNode* pNode = pMesh->m_Lods.front().get();
    if (pNode->m_pFaces == nullptr || pNode->m_pVertices == nullptr) return nullptr;
    *ppMesh = pMesh;
    return pNode;
}

// The patch of the terrain under the centre of the cell's box; null outside the grid.
const CTerrainPatch* DecalPatchOf(const CSceneItem& surface) {
    const CTerrain* pTerrain = surface.terrain;
    if (pTerrain == nullptr || pTerrain->patches.empty() || !(pTerrain->quadSize > 0.0f)) return nullptr;
    const float cx = (surface.min.x + surface.max.x) * 0.5f;
    const float cz = (surface.min.z + surface.max.z) * 0.5f;
    // Patches are counted from world 0. With quads of size 10 and 16 quads to a patch, a patch is
    // 160 wide, so a box centre at x = 400 gives 2.5, column 2.
    const float fColumn = cx / (pTerrain->quadSize * static_cast<float>(pTerrain->quadsX));
    const float fRow = cz / (pTerrain->quadSize * static_cast<float>(pTerrain->quadsZ));
    // Tested before the casts, since -0.5 would be cut to 0 and pass as the first column. The
    // negated comparisons also refuse NaN.
    if (!(fColumn >= 0.0f) || !(fRow >= 0.0f) || fColumn >= static_cast<float>(pTerrain->patchesX) ||
        fRow >= static_cast<float>(pTerrain->patchesZ))
        return nullptr;
    const CTerrainPatch* pPatch = pTerrain->PatchAt(static_cast<int>(fRow), static_cast<int>(fColumn));
    return pPatch != nullptr && pPatch->heights != nullptr ? pPatch : nullptr;
}

bool MeshFaceTriangle(const DecalSurface& spread, int nFace, CVector3 corners[3], int neighbours[3]) {
    const CMeshNode* pNode = spread.pNode;
    if (nFace < 0 || nFace >= pNode->m_nFaceCount) return false;
    const MeshFace& face = pNode->m_pFaces[nFace];
    const std::uint16_t indices[3] = {face.a, face.b, face.c};
    const CMatrix4& world = static_cast<const CStandardMeshObject*>(spread.pItem->owner)->m_Transform.world;
    for (int i = 0; i < 3; ++i) {
        if (indices[i] >= pNode->m_nVertexCount) return false;
        // The decal's planes are in world space, so the axes are reordered first and the object's
        // matrix applied after.
        const CVector4 p = world.Transform(DecalWorldAxes(pNode->m_pVertices[indices[i]].position));
        corners[i] = CVector3(p.x, p.y, p.z);
    }
    // Without adjacency data for the face every neighbour is -1, and the decal stays on the face
    // that was hit.
    const CFaceAdjacency* pAdjacency = spread.pMesh->m_pAdjacency.get();
    for (int e = 0; e < 3; ++e)
        neighbours[e] = pAdjacency != nullptr && nFace < pAdjacency->GetFaceCount()
                            ? pAdjacency->m_Neighbours[static_cast<std::size_t>(nFace)][static_cast<std::size_t>(e)]
                            : -1;
    return true;
}

bool PatchFaceTriangle(const DecalSurface& spread, int nFace, CVector3 corners[3], int neighbours[3]) {
    const CTerrainPatch* pPatch = spread.pPatch;
    const CTerrain& terrain = *spread.pItem->terrain;
    const int w = terrain.quadsX;
    const int nFaces = spread.nFaces;
    if (nFace < 0 || nFace >= nFaces) return false;
    // Two faces to a quad, quads counted along x and then z. With w = 16, face 37 is in quad 18,
    // column 2 of row 1, and being odd is its second triangle.
    const int nQuad = nFace / 2;
    const int col = nQuad % w, row = nQuad / w;
    const float q = terrain.quadSize;
    auto corner = [&](int x, int z) {
        return CVector3(static_cast<float>(x) * q, pPatch->HeightAt(x, z), static_cast<float>(z) * q)
            .Add(pPatch->origin);
    };
    // The even triangle holds the quad's low corner and the odd one its high corner, and they
    // share the diagonal. Inside the patch, with w = 16, face 36 borders 37 across the diagonal,
    // 35 in the quad before and 5 in the row before; face 37 borders 38, 36 and 68. A change to
    // the corner order must be matched here and in the odd case.
    if (nFace % 2 == 0) {
        corners[0] = corner(col, row);
        corners[1] = corner(col, row + 1);
        corners[2] = corner(col + 1, row);
        neighbours[0] = nFace + 1;
        neighbours[1] = nFace - 1;
        neighbours[2] = nFace + 1 - 2 * w;
    } else {
        corners[0] = corner(col + 1, row);
        corners[1] = corner(col, row + 1);
        corners[2] = corner(col + 1, row + 1);
        neighbours[0] = nFace + 1;
        neighbours[1] = nFace - 1;
        neighbours[2] = nFace - 1 + 2 * w;
    }
    // The spreading never leaves the patch.
    for (int e = 0; e < 3; ++e)
        if (neighbours[e] < 0 || neighbours[e] >= nFaces) neighbours[e] = -1;
    return true;
}

}  // namespace

bool FindDecalSurface(const CSceneItem& item, DecalSurface& surface) {
    surface = DecalSurface{};
    surface.pItem = &item;
    if (item.kind == CSceneItem::kKindStandardMesh) {
        surface.pNode = FirstCollisionNode(item, &surface.pMesh);
        if (surface.pNode == nullptr) return false;
        // A negative count becomes 0, so BuildSquare refuses every face number.
        surface.nFaces = std::max(surface.pNode->m_nFaceCount, 0);
        return true;
    }
    if (item.kind == CSceneItem::kKindTerrainCell) {
        surface.pPatch = DecalPatchOf(item);
        if (surface.pPatch == nullptr) return false;
        // DecalPatchOf has already refused a null terrain. A patch of 16 by 16 quads has 512
        // faces.
        surface.nFaces = 2 * item.terrain->quadsX * item.terrain->quadsZ;
        return true;
    }
    return false;
}

// Goes by the pointer that is set, not by the item's kind; a surface with neither gives false.
bool DecalFaceTriangle(const DecalSurface& surface, int nFace, CVector3 corners[3], int neighbours[3]) {
    if (surface.pNode != nullptr) return MeshFaceTriangle(surface, nFace, corners, neighbours);
    if (surface.pPatch != nullptr) return PatchFaceTriangle(surface, nFace, corners, neighbours);
    return false;
}
