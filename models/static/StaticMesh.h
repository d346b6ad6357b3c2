#pragma once
// The base of the two static mesh kinds (tree meshes and standard meshes): the mesh name, its
// convex collision hulls, its box, its helper nodes, its face adjacency and its segment-test tree.
// Filled once on the loading thread (a file load through LoadCommon, or an export through
// BuildBrushes) and read-only afterwards, until the map is unloaded.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "Collision/brush/BspBrush.h"
#include "Collision/obb/ObbTreeModel.h"
#include "engine/math/BoundBox.h"
#include "models/anim/MeshBone.h"
#include "models/static/FaceAdjacency.h"

class CAseModel;

constexpr int kStaticMeshNameSize = 128;

class CStaticMesh {
public:
    static constexpr int kKindStandard = 0;
    static constexpr int kKindTree = 1;

    // Empty lists, null pointers, the given kind.
    explicit CStaticMesh(int nKind);
    virtual ~CStaticMesh();
    CStaticMesh(const CStaticMesh&) = delete;
    CStaticMesh& operator=(const CStaticMesh&) = delete;

    // Rebuilds the segment-test tree from the mesh's triangles.
    virtual int BuildObbTree(int nFlags) = 0;
    // Recomputes m_Box from the mesh's vertices.
    virtual int CalcBoundingBox() = 0;
    // Builds the face-adjacency table when the kind keeps one.
    virtual int BuildFaceAdjacency() = 0;

    // Reads the tail that ends every tree and standard mesh file from the file's position: kind,
    // name, hulls (with their faces built), box, helpers and face adjacency; then BuildObbTree with
    // nFlags. 1. -1 for a null file, and -1 without calling BuildObbTree for a short or damaged
    // tail (a count that is negative or larger than the bytes left, a hull or helper record its
    // reader refuses, an adjacency entry other than -1 or a face of the table); then the name,
    // hulls, box, helpers and adjacency are left empty and the kind as it was. A name without its
    // terminator is cut inside its field. Loading thread.
    [[nodiscard]] int LoadCommon(FILE* pFile, int nFlags);
    // Hulls and helpers from an export, object by object: a faceless object becomes a helper; in
    // the others the first of "COL1", "COL2", "VOL0", "VOL1" in the name decides (a hull of kind
    // -1, nothing, a hull of kind 1, a hull of kind 2). A hull that cannot be built shows the
    // warning box "\"<name>\" : build brush error occupied." and is skipped. Then CalcBoundingBox,
    // BuildObbTree (nFlags) and BuildFaceAdjacency, in this order. -1 for a null model, else 1.
    int BuildBrushes(const CAseModel* pModel, int nFlags);

    std::int32_t m_nKind;
    char m_szName[kStaticMeshNameSize] = {};
    std::vector<std::unique_ptr<CBspBrush>> m_Brushes;  // mesh space, world axes
    CBoundBox m_Box;                                    // world axes, as stored
    std::unique_ptr<CFaceAdjacency> m_pAdjacency;       // null when absent
    std::vector<std::unique_ptr<CMeshBone>> m_Helpers;
    std::unique_ptr<CObbTreeModel> m_pObbTree;  // null until built

private:
    void ClearTail();
};
