#pragma once
// A convex collision hull from the closed triangle mesh of an export object.
#include "models/mesh/MeshRecords.h"

class CBspBrush;

// Builds the hull bounded by the planes of the mesh's flat regions. Positions are stored with the
// up axis third and turned into world axes here; every face must wind so that its plane
// (CBrushPlane::SetFromTriangle of corners a, b, c in world axes) faces out of the solid. Null,
// owning nothing, when a count is not positive or an array is missing, a corner lies outside the
// vertex array, a position is not finite, a face has no area, the mesh is not a closed surface
// where every edge joins exactly two faces, or it is concave. The caller owns the result.
[[nodiscard]] CBspBrush* BuildBrushFromTriangles(int nVertexCount, int nFaceCount,
                                                 const MeshVertex* pVertices, const MeshFace* pFaces);
