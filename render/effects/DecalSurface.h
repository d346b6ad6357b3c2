#pragma once
// The faces a decal spreads over on the surface it hit: the first node's faces of a placed standard
// mesh, with the mesh's face adjacency, or the triangles of a terrain cell's patch. Each face gives
// its world triangle and the faces across its three edges.
#include "engine/math/Vector3.h"

class CMeshNode;
class CStandardMesh;
class CTerrainPatch;
struct CSceneItem;

struct DecalSurface {
    const CSceneItem* pItem = nullptr;
    const CMeshNode* pNode = nullptr;  // a standard mesh's first node, with its mesh
    const CStandardMesh* pMesh = nullptr;
    const CTerrainPatch* pPatch = nullptr;  // a terrain cell's patch
    int nFaces = 0;
};

// What a decal reads of the surface; false when it holds no faces a decal can lie on (another kind
// of item, a mesh without a collision node, a terrain cell off its grid).
[[nodiscard]] bool FindDecalSurface(const CSceneItem& item, DecalSurface& surface);
// The world corners of face nFace and the faces across its edges (-1 for none; the spreading never
// leaves a terrain patch). False, with nothing written to the neighbours, for a face outside the
// surface or one whose corners it lacks.
[[nodiscard]] bool DecalFaceTriangle(const DecalSurface& surface, int nFace, CVector3 corners[3], int neighbours[3]);
