#pragma once
// One thing inserted into the scene tree: a placed standard or tree mesh, or a terrain cell.
#include <cstdint>

#include "engine/math/Vector3.h"

class CSpatialTreeNode;
class CTerrain;

struct CSceneItem {
    static constexpr std::int32_t kKindStandardMesh = 0;
    static constexpr std::int32_t kKindTreeMesh = 1;
    static constexpr std::int32_t kKindTerrainCell = 2;
    static constexpr std::int32_t kKindLinkedTerrainCell = 3;  // a cell of a drawn-only terrain copy

    CVector3 min;  // world-space box
    CVector3 max;
    std::int32_t kind = kKindStandardMesh;
    // The CStandardMeshObject, the CTreeMeshObject or the TerrainCell.
    void* owner = nullptr;
    CSpatialTreeNode* node = nullptr;  // its leaf
    // The terrain a cell belongs to (cells carry no back pointer); null for mesh objects.
    const CTerrain* terrain = nullptr;
    // Its position in the tree's item list (what a unit's near-item lists store); -1 outside one.
    std::int32_t index = -1;
};
