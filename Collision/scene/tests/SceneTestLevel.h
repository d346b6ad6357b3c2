#pragma once
// Levels for the scene tree tests: terrain from the content writer's height files, the demo crate
// and pine read from the writer's mesh files, placed objects, and a brute-force triangle scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/SquaredDistancePointTriangle.h"
#include "models/anim/tests/RecordStream.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"
#include "models/terrain/Terrain.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace scene_test {

template <class Mesh>
void LoadMesh(Mesh& mesh, const std::string& bytes) {
    anim_test::CRecordStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(mesh.Load(stream.File(), nullptr, nullptr, 0), 1);
}

inline void MakeTerrain(CTerrain& terrain, const formats::TerrainGridDesc& grid,
                        const std::function<float(float, float)>& fHeight) {
    ASSERT_TRUE(terrain.Create(nullptr, nullptr, grid.patchesZ, grid.patchesX, grid.quadsZ, grid.quadsX,
                               grid.quadSize, 16));
    const std::string bytes = formats::WriteHeightFile(grid, fHeight);
    ASSERT_TRUE(terrain.ReadHeightBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                        "height.raw"));
}

inline void AddAllCells(CSceneHirerachyTree& tree, CTerrain& terrain) {
    for (int pz = 0; pz < terrain.patchesZ; ++pz)
        for (int px = 0; px < terrain.patchesX; ++px)
            for (int cz = 0; cz < terrain.cellsZ; ++cz)
                for (int cx = 0; cx < terrain.cellsX; ++cx)
                    tree.AddPatch(&terrain, terrain.PatchAt(pz, px)->CellAt(cz, cx));
}

// A triangle as its three corners, for comparing collections as sets.
using Tri = std::array<float, 9>;

inline Tri MakeTri(const CVector3& a, const CVector3& b, const CVector3& c) {
    return {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
}

// Whether two triangle lists hold the same triangles (within eps per coordinate), in any order.
inline ::testing::AssertionResult SameTriangles(std::vector<Tri> a, std::vector<Tri> b, float eps) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "counts " << a.size() << " and " << b.size();
    std::sort(a.begin(), a.end());
    std::vector<bool> used(b.size(), false);
    for (const Tri& t : a) {
        bool bFound = false;
        for (std::size_t k = 0; k < b.size() && !bFound; ++k) {
            if (used[k]) continue;
            bool bSame = true;
            for (int i = 0; i < 9 && bSame; ++i) bSame = std::fabs(t[i] - b[k][i]) <= eps;
            if (bSame) used[k] = bFound = true;
        }
        if (!bFound)
            return ::testing::AssertionFailure()
                   << "missing (" << t[0] << "," << t[1] << "," << t[2] << ")...";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace scene_test
