#pragma once
// A standard mesh: buildings, walls, props, control-point templates and the sky box, made of
// level-of-detail nodes of which the first is drawn, collided and counted. Read from a ".smf"
// file or built from an export once on the loading thread, read-only afterwards.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "models/mesh/MeshNode.h"
#include "models/static/StaticMesh.h"

class CAseModel;
class CRenderer;
class CTextureManager;

// Levels named in exports ("LOD<level>_<name>") go up to this; other names are appended.
constexpr int kStandardMeshMaxLevel = 255;

class CStandardMesh : public CStaticMesh {
public:
    static constexpr std::int32_t kDefaultFileValue = 128;

    CStandardMesh();
    ~CStandardMesh() override;

    // Reads the version text, fileValue, the LOD nodes (loading each material's textures) and the
    // tail, which builds the segment-test tree with nFlags. 1. -1 for a null file; -1 with the
    // warning box "Invalid StandardMesh file version." for another version text; -1 with the
    // reason on stderr, no box and an empty mesh for any other damage (a node or tail its reader
    // refuses, a node count that is negative or larger than the bytes left, an adjacency table
    // whose face count is neither 0 nor the first node's).
    [[nodiscard]] int Load(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures, int nFlags);
    // Builds the nodes from the export's geometry objects (skipping faceless ones and those whose
    // name holds "COL1" or "COL2"): "LOD<n>_<name>" with n in 0..255 fills entry n, any other name
    // is appended; empty entries are then dropped keeping the order. Then BuildBrushes (hulls,
    // helpers, box, segment-test tree, adjacency). 1, or -1 for a null model.
    int BuildFromAse(const CAseModel* pModel, CRenderer* pRenderer, CTextureManager* pTextures, int nFlags);

    // Box over every vertex of every LOD node, in world axes, from (1e9, ...) and (-1e9, ...). 1.
    int CalcBoundingBox() override;
    // A new segment-test tree over the first LOD node (id = face index); with the low 16 bits of
    // nFlags 0, faces whose flag is "r" or "f" are left out. Begun and ended empty without nodes. 1.
    int BuildObbTree(int nFlags) override;
    // Which face lies across each edge of the first LOD node's faces: for each face and edge, the
    // first other face holding both corners of the edge. 1; -1 without a LOD node.
    int BuildFaceAdjacency() override;

    std::int32_t m_nFileValue = kDefaultFileValue;  // kept with the mesh; nothing reads it
    std::vector<std::unique_ptr<CMeshNode>> m_Lods;
};

// The level a node name asks for ("LOD<n>_<rest>" with n in 0..kStandardMeshMaxLevel), or -1.
[[nodiscard]] int StandardMeshLevelOf(const char* szName);
