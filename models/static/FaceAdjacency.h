#pragma once
// Which face lies across each edge of each face of a mesh: entry [f][e] is the face sharing edge e
// of face f (edge 0 joins corners a and b, edge 1 b and c, edge 2 c and a), or -1. The decal code
// walks it to spread a decal over neighbouring faces.
#include <array>
#include <cstdint>
#include <vector>

struct MeshFace;

class CFaceAdjacency {
public:
    explicit CFaceAdjacency(int nFaceCount)
        : m_Neighbours(static_cast<std::size_t>(nFaceCount), {-1, -1, -1}) {}

    [[nodiscard]] int GetFaceCount() const { return static_cast<int>(m_Neighbours.size()); }

    std::vector<std::array<std::int32_t, 3>> m_Neighbours;  // one entry per face
};

// The table of nFaces faces (none for a null array or a count below 1): for each face and edge,
// the lowest-numbered other face whose corners hold both corners of the edge (for an edge whose
// two corners are one vertex, the lowest other face holding that vertex). Built through an index
// of the faces by their corner pairs, in time linear in the faces.
[[nodiscard]] CFaceAdjacency BuildFaceAdjacencyTable(const MeshFace* pFaces, int nFaces);
