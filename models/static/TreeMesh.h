#pragma once
// A tree: solid nodes (trunk, branches) that block segment tests and are lit when the map loads,
// and pass-through nodes (foliage) whose triangles the segment tests let through. Read from a
// ".tmf" file once per distinct name on the loading thread, read-only afterwards.
#include <cstdio>
#include <memory>
#include <vector>

#include "models/mesh/MeshNode.h"
#include "models/static/StaticMesh.h"

class CRenderer;
class CTextureManager;

// The 15-byte version text that opens every tree and standard mesh file.
constexpr char kStaticMeshVersion[] = "V.e.r.0.0.1.1.";
constexpr int kStaticMeshVersionBytes = 15;
// Segment-test ids: solid node i, face f is i x 20000 + f; pass-through node j, face f is
// (j + 1) x 100000 + f.
constexpr int kSolidNodeIdStep = 20000;
constexpr int kPassNodeIdStep = 100000;

class CTreeMesh : public CStaticMesh {
public:
    CTreeMesh();
    ~CTreeMesh() override;

    // Reads the version text, name, box, the solid and the pass-through nodes (loading each
    // material's textures) and the tail, which also builds the segment-test tree with nFlags.
    // 1. -1 for a null file; -1 with the warning box "Invalid TreeMesh file version." for another
    // version text; -1 with the file and the reason on stderr, no box and an empty mesh for any
    // other damage (a node or tail its reader refuses, a node count that is negative or larger
    // than the bytes left, a list whose vertices add up to more than 65,536, which its 16-bit
    // indices cannot address).
    [[nodiscard]] int Load(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures, int nFlags);

    // Box over every vertex of both lists, in world axes, from (1e9, 1e9, 1e9) and
    // (-1e9, -1e9, -1e9). 1.
    int CalcBoundingBox() override;
    // A new segment-test tree of every face of both lists (ids as above); with the low 16 bits of
    // nFlags 0, faces whose flag is "r" or "f" are left out. 1.
    int BuildObbTree(int nFlags) override;
    // Trees keep no adjacency: builds nothing. 0.
    int BuildFaceAdjacency() override;

    std::vector<std::unique_ptr<CMeshNode>> m_SolidNodes;
    std::vector<std::unique_ptr<CMeshNode>> m_PassThroughNodes;
};

// Shared by both mesh kinds' readers: reads the version text and says whether it matches.
[[nodiscard]] bool ReadStaticMeshVersion(FILE* pFile, bool& bMatches);
// Adds the triangles of one node to the segment-test tree being built, with ids nIdBase + face.
void AddNodeTriangles(CObbTreeModel& tree, const CMeshGeometry& geometry, long long nIdBase, int nFlags);
// Widens the box by every vertex of the geometry, in world axes.
void WidenBoxByNode(CBoundBox& box, const CMeshGeometry& geometry);
