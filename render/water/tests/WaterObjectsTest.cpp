// The water objects on the recording device over a 2 x 2-cell terrain: the fixed-function grid and
// its strips, what each way draws per cell, the scroll, the shader grid and its cell table, the
// loading of the three shaders, the depth ramp, the constants and the ocean frames.
#include <gtest/gtest.h>

#include <kv/d3d8/TargetRefusal.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/renderer/Resources.h"
#include "game/options/GameOption.h"
#include "render/water/tests/WaterTestSupport.h"
#include "tools/kvcontent/ContentShaders.h"

namespace {

using water_test::WaterFixture;

std::string WaterShaderText(const char* szName) {
    for (const kvcontent::CShaderFile& f : kvcontent::ShaderFiles())
        if (std::string(f.szName) == szName) return f.Text();
    return {};
}

std::vector<std::uint16_t> ReadIndices(CIndexBuffer* pBuffer, int nCount) {
    std::vector<std::uint16_t> out;
    BYTE* p = nullptr;
    if (FAILED(pBuffer->Lock(0, 0, &p, 0))) return out;
    const auto* pIndex = reinterpret_cast<const std::uint16_t*>(p);
    out.assign(pIndex, pIndex + nCount);
    (void)pBuffer->Unlock();
    return out;
}

TEST_F(WaterFixture, WaterSwitchedOffBuildsNothing) {
    g_bWaterEnable = 0;
    EXPECT_EQ(InitWater(&m_renderer, nullptr), 0);
    EXPECT_EQ(g_pWaterSurface, nullptr);
    EXPECT_EQ(g_pWaterShader, nullptr);
    EXPECT_TRUE(g_OceanTextures.empty());
    float h = 1.0f;
    EXPECT_FALSE(GetWaterSurfaceHeight(&h));
}

TEST_F(WaterFixture, NoTerrainGivesNoWater) {
    g_pTerrain = nullptr;
    EXPECT_EQ(InitWater(&m_renderer, nullptr), 0);
    EXPECT_EQ(g_pWaterSurface, nullptr);
}

TEST_F(WaterFixture, HeightFollowsTheRatioAndTheHeightScale) {
    SetShaderCaps(false);
    const struct { float fRatio, fHeight; } cases[] = {{0.5f, 0.0f}, {0.25f, -25.0f}, {0.75f, 25.0f}};
    for (const auto& c : cases) {
        g_fWaterHeightRatio = c.fRatio;
        ASSERT_EQ(InitWater(&m_renderer, nullptr), 1);
        float h = 99.0f;
        ASSERT_TRUE(GetWaterSurfaceHeight(&h));
        EXPECT_FLOAT_EQ(h, c.fHeight) << c.fRatio;
        // Without shaders only the fixed-function way exists.
        EXPECT_EQ(g_pWaterShader, nullptr);
        EXPECT_EQ(g_pWaterReflectionTexture, nullptr);
    }
}

TEST_F(WaterFixture, FixedFunctionGridHasThreeStripsOver81Vertices) {
    SetShaderCaps(false);
    ASSERT_EQ(InitWater(&m_renderer, nullptr), 1);
    const CWaterSurface& s = *g_pWaterSurface;
    const WaterSurfaceLevel expected[] = {{0, 156}, {158, 44}, {204, 12}};
    for (int l = 0; l < kWaterSurfaceLevels; ++l) {
        EXPECT_EQ(s.Level(l).nFirstIndex, expected[l].nFirstIndex) << l;
        EXPECT_EQ(s.Level(l).nPrimitives, expected[l].nPrimitives) << l;
    }
    ASSERT_EQ(s.IndexCount(), 218);
    const std::vector<std::uint16_t> indices = ReadIndices(s.Indices(), 218);
    ASSERT_EQ(indices.size(), 218u);
    // The coarsest strip: two row pairs of step 4 joined by a repeated pair.
    const std::vector<std::uint16_t> coarse(indices.begin() + 204, indices.end());
    EXPECT_EQ(coarse, (std::vector<std::uint16_t>{0, 36, 4, 40, 8, 44, 44, 36, 36, 72, 40, 76, 44, 80}));
    // The finest strip starts and ends at the grid's corners and joins rows with repeats.
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 9);
    EXPECT_EQ(indices[157], 80);
    EXPECT_EQ(indices[18], 17);
    EXPECT_EQ(indices[19], 9);

    BYTE* p = nullptr;
    ASSERT_EQ(s.Vertices()->Lock(0, 0, &p, 0), D3D_OK);
    const auto* f = reinterpret_cast<const float*>(p);
    // Vertex 80 (row 8, column 8): spacing 16 x 4 / 8 = 8.
    EXPECT_FLOAT_EQ(f[80 * 6 + 0], 64.0f);
    EXPECT_FLOAT_EQ(f[80 * 6 + 1], 0.0f);
    EXPECT_FLOAT_EQ(f[80 * 6 + 2], 64.0f);
    EXPECT_FLOAT_EQ(f[80 * 6 + 4], 1.0f);
    const auto dwColour = reinterpret_cast<const std::uint32_t*>(p)[80 * 6 + 3];
    EXPECT_EQ(dwColour >> 24, 0xCCu);
    EXPECT_EQ(dwColour & 0xFFu, 36u);  // the deep colour's blue, 36/255
    (void)s.Vertices()->Unlock();
}

TEST_F(WaterFixture, FixedFunctionDrawsOnlyCellsReachingBelowTheWater) {
    SetShaderCaps(false);
    ASSERT_EQ(InitWater(&m_renderer, nullptr), 1);
    ShowAllCells();
    Cell(0, 0)->lodLevel = 3;  // coarser than the grid has: its coarsest strip
    Cell(1, 1)->lodLevel = 0;
    const size_t nBefore = m_pLog->DrawCount();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(g_pWaterSurface->Render(&m_renderer, CVector3(0.0f, 10.0f, 0.0f)), 12 + 156);
    (void)m_renderer.EndScene();
    ASSERT_EQ(m_pLog->DrawCount() - nBefore, 2u);
    // The cell at the water (lowest point equal to h) and the cell above it are not drawn.
    const auto& first = m_pLog->StateAtDraw(nBefore).state;
    EXPECT_EQ(m_pLog->Draw(nBefore).nPrimitives, 12u);
    EXPECT_FLOAT_EQ(first.world.m[3][0], 0.0f);
    const auto& second = m_pLog->StateAtDraw(nBefore + 1).state;
    EXPECT_EQ(m_pLog->Draw(nBefore + 1).nPrimitives, 156u);
    EXPECT_FLOAT_EQ(second.world.m[3][0], 64.0f);
    EXPECT_FLOAT_EQ(second.world.m[3][2], 64.0f);
    EXPECT_EQ(second.fvf, kWaterSurfaceFvf);

    g_pSceneTree = nullptr;
    EXPECT_EQ(g_pWaterSurface->Render(&m_renderer, CVector3()), 0);
}

TEST_F(WaterFixture, ScrollOffsetsStayWithinOneAfterADay) {
    CWaterSurface s(&m_renderer, 0.0f, &m_terrain, 0.7f, -1.3f, 5.0f, 5.0f, 1.0f, CVector3(1, 1, 1),
                    CVector3());
    for (int i = 0; i < 24 * 3600 * 30; ++i) {
        s.Update(1.0f / 30.0f);
        ASSERT_LT(std::fabs(s.OffsetU()), 1.0f);
        ASSERT_LT(std::fabs(s.OffsetV()), 1.0f);
    }
    EXPECT_NE(s.OffsetU(), 0.0f);
    // Both layers take the stage-1 offsets; the second exchanges u and v.
    EXPECT_EQ(s.TextureMatrix1().m[2][0], s.OffsetU());
    EXPECT_EQ(s.TextureMatrix2().m[2][1], s.OffsetV());
    EXPECT_EQ(s.TextureMatrix2().m[0][1], 1.0f);
    EXPECT_EQ(s.TextureMatrix2().m[1][0], 1.0f);
    EXPECT_EQ(s.TextureMatrix2().m[0][0], 0.0f);
}

TEST_F(WaterFixture, ShaderTableKeepsCellsBelowTheWaterAndRaisesTheirTops) {
    CWaterShader shader(&m_renderer, 0.0f, &m_terrain);
    EXPECT_EQ(shader.GridSize(), 8);
    EXPECT_EQ(shader.GridVertices(), 81);
    EXPECT_EQ(shader.GridIndices(), 158);
    ASSERT_TRUE(shader.HasGrid());
    ASSERT_EQ(shader.Table().size(), 2u);
    EXPECT_EQ(shader.Table()[0].pBounds, Cell(0, 0));
    EXPECT_EQ(shader.Table()[1].pBounds, Cell(1, 1));
    EXPECT_EQ(shader.Table()[1].nRow, 1);
    EXPECT_EQ(shader.Table()[1].nColumn, 1);
    EXPECT_FLOAT_EQ(Cell(0, 0)->maxY, 0.0f);  // -10 raised to the water
    EXPECT_FLOAT_EQ(Cell(1, 1)->maxY, 7.0f);  // already above
}

TEST_F(WaterFixture, ShadersLoadAndDrawEachVisibleCellWithItsConstants) {
    for (const char* szName : {"Shader\\Water.vsh", "Shader\\Water.psh", "Shader\\InWater.psh"}) {
        std::string path = std::string("Data/") + szName;
        for (char& c : path) c = c == '\\' ? '/' : c;
        ASSERT_TRUE(m_tree.WriteFile(path, WaterShaderText(szName))) << szName;
    }
    Install();
    ASSERT_EQ(InitWater(&m_renderer, nullptr), 1);
    ASSERT_NE(g_pWaterShader, nullptr);
    ASSERT_TRUE(g_pWaterShader->HasShaders());
    ASSERT_NE(g_pWaterReflectionTexture, nullptr);
    ASSERT_NE(g_pWaterRefractionTexture, nullptr);
    ASSERT_NE(g_pWaterDepthSurface, nullptr);
    ASSERT_NE(g_pWaterDepthRamp, nullptr);

    // The ramp: deep colour, alpha from 255 down to 0.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(g_pWaterDepthRamp->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const auto* pTexel = static_cast<const std::uint32_t*>(locked.pBits);
    EXPECT_EQ(pTexel[0], 0xFF001424u);
    EXPECT_EQ(pTexel[255], 0x00001424u);
    (void)g_pWaterDepthRamp->UnlockRect(0);

    ShowAllCells();
    Cell(0, 0)->visible = 0;  // only cell (1, 1) of the table is seen
    g_fFogNear = 100.0f;
    g_fFogFar = 1000.0f;
    const struct {
        std::int16_t nDetail;
        bool bUnder;
        float fEnd, fPixel2;
    } cases[] = {{0, false, 500.0f, 0.05f},
                 {1, false, 750.0f, 0.05f},
                 {2, false, 1000.0f, 0.05f},
                 {2, true, 750.0f, 0.35f}};
    const std::int16_t nSavedDetail = g_Option.m_nWorldDetail;
    for (const auto& c : cases) {
        g_Option.m_nWorldDetail = c.nDetail;
        g_bUnderWater = c.bUnder ? 1 : 0;
        m_renderer.m_matView = CMatrix4::Identity();
        m_renderer.m_matProj = CMatrix4::Identity();
        SetWaterShaderConstants(&m_renderer, 2.0f);
        const size_t k = m_pLog->DrawCount();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        EXPECT_EQ(g_pWaterShader->Render(&m_renderer, CVector3(1.0f, 2.0f, 3.0f)), 158);
        (void)m_renderer.EndScene();
        ASSERT_EQ(m_pLog->DrawCount(), k + 1);
        EXPECT_EQ(m_pLog->Draw(k).nPrimitives, 156u);
        const float* c18 = m_pLog->VertexConstantAtDraw(k, 18);
        const float fNear = c.bUnder ? 0.0f : 100.0f;
        EXPECT_FLOAT_EQ(c18[0], fNear);
        EXPECT_FLOAT_EQ(c18[1], c.fEnd);
        EXPECT_FLOAT_EQ(c18[2], 1.0f / (c.fEnd - fNear));
        EXPECT_FLOAT_EQ(m_pLog->PixelConstantAtDraw(k, 2)[1], c.fPixel2);
        EXPECT_FLOAT_EQ(m_pLog->PixelConstantAtDraw(k, 5)[1], 0.97963f);
        EXPECT_FLOAT_EQ(m_pLog->VertexConstantAtDraw(k, 16)[1], std::sin(0.8f));
        EXPECT_FLOAT_EQ(m_pLog->VertexConstantAtDraw(k, 8)[2], 3.0f);
        // The transposed world of cell (1, 1): translation (64, 0, 64) in the fourth column.
        EXPECT_FLOAT_EQ(m_pLog->VertexConstantAtDraw(k, 12)[3], 64.0f);
        EXPECT_FLOAT_EQ(m_pLog->VertexConstantAtDraw(k, 14)[3], 64.0f);
        EXPECT_FLOAT_EQ(m_pLog->VertexConstantAtDraw(k, 4)[3], 64.0f);
        // With view and projection identity the texture row maps x to 0.5 x + 0.5 w.
        EXPECT_FLOAT_EQ(m_pLog->VertexConstantAtDraw(k, 20)[0], 0.5f);
        EXPECT_FLOAT_EQ(m_pLog->VertexConstantAtDraw(k, 20)[3], 0.5f * 64.0f + 0.5f);
        const auto shaders = m_pLog->ShadersAtDraw(k);
        EXPECT_EQ(shaders[0], g_pWaterShader->m_nVertexShader);
        EXPECT_EQ(shaders[1],
                  c.bUnder ? g_pWaterShader->m_nUnderPixelShader : g_pWaterShader->m_nPixelShader);
    }
    g_Option.m_nWorldDetail = nSavedDetail;
    g_fFogNear = g_fFogFar = 0.0f;
}

TEST_F(WaterFixture, AMissingUnderWaterShaderLeavesTheFixedFunctionWaterAndNoExtractedCopy) {
    WritePack("Data/shader.fpk", {{"Shader\\Water.vsh", WaterShaderText("Shader\\Water.vsh")},
                                  {"Shader\\Water.psh", WaterShaderText("Shader\\Water.psh")}});
    Install();
    ASSERT_EQ(InitWater(&m_renderer, nullptr), 1);
    EXPECT_EQ(g_pWaterShader, nullptr);
    ASSERT_NE(g_pWaterSurface, nullptr);
    EXPECT_FALSE(datafs_test::ExistsByName(Win("Data\\Shader\\Water.vsh")));
    EXPECT_FALSE(datafs_test::ExistsByName(Win("Data\\Shader\\Water.psh")));
}

// A card out of video memory for the two 512 x 512 targets: shader water would read empty stages
// (black), so the plain water draws.
TEST_F(WaterFixture, RefusedRenderTargetsLeaveTheFixedFunctionWater) {
    WritePack("Data/shader.fpk", {{"Shader\\Water.vsh", WaterShaderText("Shader\\Water.vsh")},
                                  {"Shader\\Water.psh", WaterShaderText("Shader\\Water.psh")},
                                  {"Shader\\InWater.psh", WaterShaderText("Shader\\InWater.psh")}});
    Install();
    platform::d3d::SetTargetsRefusedForTests(Dev(), true);
    ASSERT_EQ(InitWater(&m_renderer, nullptr), 1);
    platform::d3d::SetTargetsRefusedForTests(Dev(), false);
    EXPECT_EQ(g_pWaterReflectionTexture, nullptr);
    EXPECT_EQ(g_pWaterShader, nullptr);
    ASSERT_NE(g_pWaterSurface, nullptr);
    // The same installation with the targets made: the shader water.
    ASSERT_EQ(InitWater(&m_renderer, nullptr), 1);
    EXPECT_NE(g_pWaterShader, nullptr);
}

TEST(WaterTables, DepthRampTexels) {
    EXPECT_EQ(DepthRampTexel(0, 0.0f, 0.5f, 1.0f) >> 24, 255u);
    EXPECT_EQ(DepthRampTexel(255, 0.0f, 0.5f, 1.0f) >> 24, 0u);
    EXPECT_EQ(DepthRampTexel(128, 0.0f, 0.5f, 1.0f) >> 24, 63u);
    // Channels beyond 0 to 1 are clamped and never spill into a neighbour.
    EXPECT_EQ(DepthRampTexel(255, 2.0f, -1.0f, 1.5f), 0x00FF00FFu);
}

TEST(WaterTables, OceanFramesCycleEveryOneAndAHalfSeconds) {
    EXPECT_EQ(OceanFrameAt(0.0f, 30), 0);
    EXPECT_EQ(OceanFrameAt(0.75f, 30), 15);
    EXPECT_EQ(OceanFrameAt(1.49f, 30), 29);
    EXPECT_EQ(OceanFrameAt(1.5f, 30), 0);
    EXPECT_EQ(OceanFrameAt(3.0f + 0.75f, 30), 15);
    EXPECT_EQ(OceanFrameAt(1.0f, 0), 0);
    // A shorter list cycles through what it holds; the index never reaches the count.
    for (int i = 0; i < 200000; ++i) {
        const float t = static_cast<float>(i) * 0.0137f;
        const int n = OceanFrameAt(t, 7);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7) << t;
        ASSERT_LT(OceanFrameAt(t, 30), 30) << t;
    }
}

}  // namespace
