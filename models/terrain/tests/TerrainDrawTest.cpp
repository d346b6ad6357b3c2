// Drawing on the recording device: the strips written each frame, the buffers around a device
// loss, and mirrored linked copies.
#include <kv/d3d8/CallLog.h>

#include <gtest/gtest.h>

#include <cstring>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/terrain/Terrain.h"

namespace {

// Draws terrains on a device that records its calls, then compares the record with counts worked
// out by hand. Each test builds a terrain with Create, marks cells visible at a chosen level with
// ShowAll and draws through Draw, which hands back the index count that Render reports. Cells
// start out invisible, so a terrain that skips ShowAll draws nothing. A cell takes 576 indices at
// level 0, 160 at level 1 and 16 at level 3, and the expected totals are built from these.
class TerrainDraw : public texture_test::RecordRendererTest {
protected:
    // The scene calls are checked with EXPECT because googletest's fatal ASSERT cannot be used in
    // a function that returns a value.
    int Draw(CTerrain& terrain) {
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const int n = terrain.Render(&m_renderer, -1, -1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return n;
    }
};

// Sets the cells directly, so a test gets a known level without running Update. One level for all
// cells also means that none has a finer neighbour, which would lengthen its strip (at step 8 from
// 16 to as many as 36 indices).
void ShowAll(CTerrain& terrain, int nLevel) {
    for (auto& patch : terrain.patches)
        for (int i = 0; i < terrain.cellsX * terrain.cellsZ; ++i) {
            patch->cells[i].visible = 1;
            patch->cells[i].lodLevel = static_cast<std::int16_t>(nLevel);
        }
}

TEST_F(TerrainDraw, SixtyFourFinestCellsDrawOneStripPerPatch) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(&m_renderer, nullptr, 1, 1, 128, 128, 4.0f, 16));
    ShowAll(terrain, 0);
    // Drops the calls recorded during Create, so that the counts below cover this one frame.
    m_pLog->Clear();
    EXPECT_EQ(Draw(terrain), 64 * 576);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    EXPECT_EQ(m_pLog->Draw(0).type, D3DPT_TRIANGLESTRIP);
    // A strip of n indices makes n - 2 triangles. The 64 cells give 64 * 574 = 36736, and the 63
    // joints between them add two each, which makes 36862 = 64 * 576 - 2.
    EXPECT_EQ(m_pLog->Draw(0).nPrimitives, 64u * 576 - 2);
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.fvf, kTerrainVertexFvf);
    EXPECT_EQ(terrain.patches[0]->cells[63].stripTriangles, 574);
    const platform::d3d::CResourceAudit audit = platform::d3d::AuditResources(Dev());
    EXPECT_EQ(audit.nOutstandingLocks, 0);
}

TEST_F(TerrainDraw, EachPatchDrawsWithItsBaseVertexAndTexture) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(&m_renderer, nullptr, 2, 2, 32, 32, 8.0f, 16));
    ShowAll(terrain, 3);
    CTexture textures[4];
    for (int n = 0; n < 4; ++n) {
        ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &textures[n]),
                  D3D_OK);
        terrain.patches[static_cast<std::size_t>(n)]->texture = &textures[n];
    }
    // No visible cell in patch 2: it draws nothing.
    for (int i = 0; i < 4; ++i) terrain.patches[2]->cells[i].visible = 0;
    m_pLog->Clear();
    EXPECT_EQ(Draw(terrain), 3 * 4 * 16);
    ASSERT_EQ(m_pLog->DrawCount(), 3u);
    // Maps the k-th recorded draw to its patch, since patch 2 leaves no draw behind.
    const int drawn[3] = {0, 1, 3};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(m_pLog->TexturesAtDraw(k)[1], textures[drawn[k]].m_pTexture) << k;
        EXPECT_EQ(m_pLog->Draw(k).nVertices, 33u * 33);
    }
    std::vector<DWORD> bases;
    for (const auto& call : m_pLog->Calls())
        if (std::strcmp(call.szMethod, "SetIndices") == 0) bases.push_back(call.a);
    ASSERT_GE(bases.size(), 4u);
    // Each patch owns 33 * 33 = 1089 vertices in the shared buffer, so the bases run 0, 1089,
    // 2178, 3267. Patch 2 has its base set too, although it draws nothing.
    for (std::size_t n = 0; n < 4; ++n) EXPECT_EQ(bases[n], n * 33 * 33) << n;
}

TEST_F(TerrainDraw, BuffersGoAndComeBackAroundADeviceLoss) {
    // Counted first, so that default-pool resources the fixture already holds do not disturb the
    // comparison.
    const int nDefaultBefore = platform::d3d::AuditResources(Dev()).nDefaultPoolAlive;
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(&m_renderer, nullptr, 1, 1, 32, 32, 8.0f, 16));
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nDefaultPoolAlive, nDefaultBefore + 1);
    ShowAll(terrain, 1);
    EXPECT_EQ(Draw(terrain), 4 * 160);
    // Direct3D 8 cannot reset a device while default-pool resources are alive, so the count must
    // fall back to where it began.
    terrain.ReleaseBuffers();
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nDefaultPoolAlive, nDefaultBefore)
        << "the dynamic index buffer is gone";
    m_pLog->Clear();
    EXPECT_EQ(Draw(terrain), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    ASSERT_EQ(terrain.CreateBuffers(&m_renderer), D3D_OK);
    // The cells keep their visibility and level while the buffers are gone, so the same 640
    // indices come back without another ShowAll.
    EXPECT_EQ(Draw(terrain), 4 * 160);
    EXPECT_EQ(m_pLog->DrawCount(), 1u);
}

TEST_F(TerrainDraw, MirroredCopySharesDataButHasItsOwnCellsAndWorld) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(&m_renderer, nullptr, 1, 2, 32, 32, 8.0f, 16));  // 512 x 256
    // Set before the copy is made, to show that the copy takes over the source cell's box.
    terrain.patches[0]->cells[0].maxY = 20.0f;
    CMatrix4 mirror = CMatrix4::Identity();
    mirror.m[0][0] = -1.0f;  // x -> 1024 - x: the copy beyond the +x edge
    mirror.m[3][0] = 1024.0f;
    CTerrain copy;
    copy.InitLinkedCopy(&terrain, &mirror);
    EXPECT_EQ(copy.linked, 1);
    EXPECT_EQ(copy.source, &terrain);
    ASSERT_EQ(copy.patches.size(), 2u);
    EXPECT_EQ(copy.patches[0]->heights.get(), terrain.patches[0]->heights.get());
    EXPECT_EQ(copy.vertexBuffer, terrain.vertexBuffer);
    const TerrainCell& first = copy.patches[0]->cells[0];
    // Mirroring swaps the ends of the box: the source cell spans x 0 to 128, so the copy's minimum
    // is 1024 - 128 = 896 and its maximum 1024 - 0.
    EXPECT_FLOAT_EQ(first.minX, 1024.0f - 128.0f);
    EXPECT_FLOAT_EQ(first.maxX, 1024.0f);
    EXPECT_FLOAT_EQ(first.maxY, 20.0f);
    EXPECT_FLOAT_EQ(first.minZ, 0.0f);
    // Its own links: the copy's cells point at the copy's cells.
    EXPECT_EQ(first.neighbours[kNeighbourPlusX], &copy.patches[0]->cells[1]);
    // Links follow the source's grid columns and not world x: cell 1 is the last column of patch
    // 0, so its +x neighbour is in patch 1, which lies at smaller x after mirroring.
    EXPECT_EQ(copy.patches[0]->cells[1].neighbours[kNeighbourPlusX], &copy.patches[1]->cells[0]);
    // No height queries.
    float h = 0.0f;
    EXPECT_FALSE(copy.GetHeight(&h, 10.0f, 10.0f));
    // x = 1014 is where the source's x = 10 lands in the mirror, so the copy refuses its own
    // ground as well as the source's.
    EXPECT_FALSE(copy.GetHeight(&h, 1014.0f, 10.0f));
    EXPECT_TRUE(terrain.GetHeight(&h, 10.0f, 10.0f));
    // Drawn with its own world matrix and its own visibility.
    ShowAll(copy, 3);
    m_pLog->Clear();
    EXPECT_EQ(Draw(copy), 2 * 4 * 16);
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    EXPECT_EQ(std::memcmp(&m_pLog->StateAtDraw(0).state.world, mirror.m, sizeof mirror.m), 0);
    EXPECT_EQ(Draw(terrain), 0) << "the source's cells stay invisible";
    // Releasing the copy leaves the source's data whole.
    copy.Release();
    EXPECT_TRUE(terrain.GetHeight(&h, 10.0f, 10.0f));
    EXPECT_NE(terrain.vertexBuffer, nullptr);
}

}  // namespace
