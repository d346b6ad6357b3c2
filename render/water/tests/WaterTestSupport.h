#pragma once
// A recording renderer over a throw-away installation, a 2 x 2-patch terrain of one 16 x 16-quad
// cell per patch (quad size 4, height scale 100), a scene tree whose visible list the test fills,
// the device capabilities of shader water switched on or off, and content rows written loose.
#include <gtest/gtest.h>

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/WaterValues.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/terrain/Terrain.h"
#include "models/terrain/TerrainCell.h"
#include "models/terrain/TerrainPatch.h"
#include "render/water/Water.h"
#include "tools/kvcontent/ContentTree.h"

namespace water_test {

constexpr float kQuad = 4.0f;
constexpr float kHeightScale = 100.0f;

class WaterFixture : public texture_test::RecordRendererFixture<datafs_test::InstallFixture> {
protected:
    void SetUp() override {
        texture_test::RecordRendererFixture<datafs_test::InstallFixture>::SetUp();
        ASSERT_TRUE(m_terrain.Create(&m_renderer, nullptr, 2, 2, 16, 16, kQuad, 16));
        m_terrain.heightScale = kHeightScale;
        // Cell (row, column) spans [lowest, lowest + 10]; the water at ratio 0.5 lies at 0.
        SetCellSpan(0, 0, -20.0f);
        SetCellSpan(0, 1, 5.0f);
        SetCellSpan(1, 0, 0.0f);  // lowest point exactly at the water
        SetCellSpan(1, 1, -3.0f);
        g_pTerrain = &m_terrain;
        m_pPreviousTree = g_pSceneTree;
        g_pSceneTree = &m_sceneTree;
        g_bWaterEnable = 1;
        g_fWaterHeightRatio = 0.5f;
        g_bUnderWater = 0;
        SetShaderCaps(true);
    }
    void TearDown() override {
        ReleaseWater(&m_renderer);
        g_pTerrain = nullptr;
        g_pSceneTree = m_pPreviousTree;
        g_bWaterEnable = 1;
        g_fWaterHeightRatio = 0.35f;
        g_bUnderWater = 0;
        SetShaderCaps(false);
        m_terrain.Release();
        texture_test::RecordRendererFixture<datafs_test::InstallFixture>::TearDown();
    }
    // The rows' files, loose under the installation (a loose file wins over its pack).
    void WriteContentRows(const std::vector<kvcontent::CContentRow>& rows) {
        for (const kvcontent::CContentRow& row : rows) {
            std::string bytes;
            ASSERT_TRUE(row.make(bytes)) << row.strName;
            std::string path = row.strFolder + "/" + row.strName;
            std::replace(path.begin(), path.end(), '\\', '/');
            ASSERT_TRUE(m_tree.WriteFile(path, bytes)) << path;
        }
    }
    TerrainCell* Cell(int row, int column) { return m_terrain.PatchAt(row, column)->CellAt(0, 0); }
    void SetCellSpan(int row, int column, float fLowest) {
        TerrainCell* p = Cell(row, column);
        p->minY = fLowest;
        p->maxY = fLowest + 10.0f;
        p->minX = static_cast<float>(column) * 16.0f * kQuad;
        p->minZ = static_cast<float>(row) * 16.0f * kQuad;
    }
    void ShowAllCells() {
        m_sceneTree.m_VisibleCells.clear();
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column) {
                Cell(row, column)->visible = 1;
                m_sceneTree.m_VisibleCells.push_back(Cell(row, column));
            }
    }
    static void SetShaderCaps(bool bOn) {
        D3DCAPS8 caps{};
        caps.MaxSimultaneousTextures = 4;
        caps.MaxActiveLights = 8;
        caps.VertexShaderVersion = bOn ? 0xFFFE0101u : 0u;
        caps.PixelShaderVersion = bOn ? 0xFFFF0104u : 0u;
        (void)StoreDeviceCaps(&caps);
    }

    CTerrain m_terrain;
    CSceneHirerachyTree m_sceneTree;
    CSceneHirerachyTree* m_pPreviousTree = nullptr;
};

}  // namespace water_test
