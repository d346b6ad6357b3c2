#pragma once
// Terrains for the tests: a temporary installation holding a height file written by the content
// writer, read back through the data-file layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/file/tests/DataFsTestSupport.h"
#include "models/terrain/Terrain.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace terrain_test {

// The terrain the tests share: 2 x 2 patches of 32 x 32 quads of size 8, smooth hills around a
// flat square, shared patch edges equal.
inline formats::TerrainGridDesc TestGrid() {
    return {2, 2, 32, 32, 8.0f};
}

inline float TestHills(float x, float z) {
    const formats::TerrainGridDesc g = TestGrid();
    return formats::HillsAroundFlatSquare(x, z, static_cast<float>(g.patchesX * g.quadsX) * g.quadSize,
                                          static_cast<float>(g.patchesZ * g.quadsZ) * g.quadSize);
}

class TerrainFixture : public datafs_test::InstallFixture {
protected:
    // Creates terrain on grid (no device) and reads heights from fHeight through a height file.
    void Build(CTerrain& terrain, const formats::TerrainGridDesc& grid,
               const std::function<float(float, float)>& fHeight) {
        ASSERT_TRUE(terrain.Create(nullptr, nullptr, grid.patchesZ, grid.patchesX, grid.quadsZ, grid.quadsX,
                                   grid.quadSize, 16));
        ASSERT_TRUE(m_tree.WriteFile("Maps/height.raw", formats::WriteHeightFile(grid, fHeight)));
        if (!m_bInstalled) Install();
        m_bInstalled = true;
        ASSERT_TRUE(terrain.ReadHeightFile("Maps\\height.raw"));
    }
    // Writes bytes as Maps\name and makes sure the installation is mounted.
    void WriteMapFile(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(m_tree.WriteFile("Maps/" + name, bytes));
        if (!m_bInstalled) Install();
        m_bInstalled = true;
    }
    bool m_bInstalled = false;
};

}  // namespace terrain_test
