#pragma once
// A convex volume bounded by planes: a collision hull of a static mesh. Mesh brushes are read
// from the mesh file on the loading thread (Load); every placed object gets world copies (Copy,
// BuildFromMesh, Build, BuildNodes, SnapNormals) that the movement code reads on the main thread
// once loading has finished. No locks.
#include <cstdio>
#include <memory>
#include <vector>

#include "Collision/brush/BrushEdge.h"
#include "Collision/brush/BrushFace.h"
#include "Collision/brush/BrushFacePolygon.h"
#include "Collision/brush/BrushList.h"
#include "Collision/brush/BrushPlane.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

class CBspBrush {
public:
    static constexpr int kKindHull = -1;    // an ordinary, solid collision hull
    static constexpr int kKindVolume0 = 1;  // volume hulls: not solid for movement
    static constexpr int kKindVolume1 = 2;
    static constexpr int kHeaderBytes = 32;  // kind, min, max and plane count of a record

    int m_nKind = kKindHull;
    CBrushList<CBrushPlane> m_Planes;  // file order, then any bevel planes
    CBrushList<CBrushFace> m_Faces;    // face k lies on plane k
    CVector3 m_vMin, m_vMax;
    std::vector<std::unique_ptr<CBrushFacePolygon>> m_Polygons;  // one per face, by BuildNodes
    std::vector<std::unique_ptr<CBrushEdge>> m_Edges;            // by Build
    bool m_bClipWarned = false;  // the clip warning box was shown for this brush

    // Reads one brush record at the file's position: int32 kind, float min and max, int32 plane
    // count n, n plane records of 32 bytes (little-endian). With bBuildFaces every plane gets a
    // face with its base winding, the faces are clipped against each other (ClipFaces) and the
    // box is recomputed from them (CalcBounds), replacing the file's box; without, the brush keeps
    // the file's box and gets one blank face. False, with the brush left empty as constructed
    // (whatever an earlier load gave it), when the record is cut short or n is negative or
    // larger than the bytes left in the file.
    [[nodiscard]] bool Load(FILE* file, bool bBuildFaces);
    // Clips every face's winding by the inside of every other face's plane, in list order, so each
    // face keeps the polygon of its plane inside all others. Windings of more than
    // CWinding::kMaxPoints points are kept whole; the warning box shows once per brush.
    void ClipFaces();
    // The box around all winding points (from min 100000 and max -100000), grown by 1.
    void CalcBounds();
    // Makes this a copy of source: kind, box, every plane, every face with its winding, each
    // copied face on the copied plane of the same list position. Edges and polygons are not
    // copied. Returns true.
    bool Copy(const CBspBrush& source);
    // Moves the brush into world space: winding points and plane points by the full matrix, normals
    // by its 3 x 3 part, renormalised, distances recomputed. The box is rebuilt around the moved
    // winding points (as CalcBounds, grown by 1), so it covers the hull at any turn; a brush
    // without winding points gets its two corners transformed and put back in order per axis.
    void BuildFromMesh(CMatrix4 world);
    // Rebuilds the edge list and adds a bevel plane along every sharp outward edge, so a swept
    // body cannot catch on it. False, without bevels, when there are no edges or an edge has only
    // one face (an open brush, which stays usable).
    [[nodiscard]] bool Build();
    // One polygon per face with texture coordinates, a copy of its plane and its box grown by 3.
    void BuildNodes();
    // Zeroes every normal component smaller than 0.00001 in magnitude (no renormalisation).
    void SnapNormals();

private:
    void ClearAll();
};
