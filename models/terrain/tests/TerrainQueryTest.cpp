// Height, mirrored height, surface code and quad-range queries, the grid checks of Create and the
// checks of the height file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "models/terrain/tests/TerrainTestSupport.h"

namespace {

using terrain_test::TerrainFixture;

// Checks the answers a terrain gives about a point or a circle on it, the grids Create refuses and
// the height files ReadHeightFile refuses. Tests that depend on heights call Build with a function
// of x and z, so the expected value can be computed from the same function; the others call Create
// without a renderer. The tests run through tables of cases that put points on edges, just past
// them and at NaN or infinity. A failed query shows as false, or as code 8 from GetPropertyAt.
class TerrainQuery : public TerrainFixture {};

// One patch of 16 x 16 quads of size 8: heights 0 everywhere except 4 at grid point (1, 1), the
// far corner of quad (0, 0).
float OneRaisedCorner(float x, float z) {
    // Exact comparison is enough here, because grid coordinates are multiples of 8 and a float
    // holds those without rounding.
    return (x == 8.0f && z == 8.0f) ? 4.0f : 0.0f;
}

TEST_F(TerrainQuery, HeightComesFromTheTriangleUnderThePoint) {
    CTerrain terrain;
    Build(terrain, {1, 1, 16, 16, 8.0f}, &OneRaisedCorner);
    struct Case {
        float x, z;
        bool bFound;
        float fHeight;
    };
    // In triangle 1 the height is 4 * (u + w - 1) with u and w in quads, so (6, 6) gives 4 * (0.75
    // + 0.75 - 1) = 2. Along the diagonal both triangles of a quad agree.
    const Case cases[] = {
        {6.0f, 6.0f, true, 2.0f},    // u = w = 0.75 quad: triangle 1 rises to the raised corner
        {4.0f, 4.0f, true, 0.0f},    // the centre lies on the diagonal
        {2.0f, 2.0f, true, 0.0f},    // triangle 0 is flat
        {8.0f, 8.0f, true, 4.0f},    // the raised grid point itself (quad (1, 1), triangle 0)
        {12.0f, 4.0f, true, 2.0f},   // the neighbour quad's triangle 0 falls from the raised corner
        {-0.5f, 4.0f, false, 0.0f},  // patch 0 by truncation, then before the origin
        {4.0f, -0.5f, false, 0.0f},
        {128.0f, 4.0f, false, 0.0f},  // the far edge belongs to no patch
        {4.0f, 130.0f, false, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 4.0f, false, 0.0f},
        {4.0f, std::numeric_limits<float>::infinity(), false, 0.0f},
    };
    for (const Case& c : cases) {
        // A value no case expects, so a query that returns true without writing the height fails
        // the comparison.
        float h = -99.0f;
        EXPECT_EQ(terrain.GetHeight(&h, c.x, c.z), c.bFound) << c.x << ", " << c.z;
        if (c.bFound) {
            EXPECT_NEAR(h, c.fHeight, 1e-5f) << c.x << ", " << c.z;
        }
    }
}

TEST_F(TerrainQuery, PointOnTheDiagonalUsesTriangleOne) {
    CTerrain terrain;
    Build(terrain, {1, 1, 16, 16, 8.0f}, &OneRaisedCorner);
    // Give triangle 1 of quad (0, 0) a plane of its own (y = 7) so the choice shows.
    terrain.patches[0]->planes[1] = CPlane(0.0f, 1.0f, 0.0f, -7.0f);
    float h = 0.0f;
    // 2 + 6 = 8 is exactly the quad size, and the boundary belongs to triangle 1, whose plane is
    // now y = 7.
    ASSERT_TRUE(terrain.GetHeight(&h, 2.0f, 6.0f));  // u + w == quad size
    EXPECT_FLOAT_EQ(h, 7.0f);
    // 2 + 5.99 stays just short of 8, so the flat triangle 0 answers.
    ASSERT_TRUE(terrain.GetHeight(&h, 2.0f, 5.99f));
    EXPECT_FLOAT_EQ(h, 0.0f);
}

TEST_F(TerrainQuery, HeightsOfAllPatchesMatchTheFileAndSharedEdgesAgree) {
    CTerrain terrain;
    const formats::TerrainGridDesc grid = terrain_test::TestGrid();
    Build(terrain, grid, &terrain_test::TestHills);
    // Every grid point of the whole terrain (the last row and column belong to no patch).
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x) {
            float h = 0.0f;
            // The grid has 65 points each way; numbers 0 to 63 reach x = 504, and the point at 512
            // would lie outside.
            ASSERT_TRUE(terrain.GetHeight(&h, x * 8.0f, z * 8.0f)) << x << ", " << z;
            EXPECT_NEAR(h, terrain_test::TestHills(x * 8.0f, z * 8.0f), 1e-4f) << x << ", " << z;
        }
    // Patch 1 starts where patch 0 ends and both store the shared column.
    EXPECT_EQ(terrain.patches[0]->HeightAt(32, 5), terrain.patches[1]->HeightAt(0, 5));
    // The cells' boxes follow the heights.
    const TerrainCell& corner = *terrain.patches[0]->CellAt(0, 0);
    EXPECT_GT(corner.maxY, corner.minY);
    EXPECT_FLOAT_EQ(corner.minX, 0.0f);
    EXPECT_FLOAT_EQ(corner.maxX, 128.0f);
    const TerrainCell& far = *terrain.patches[3]->CellAt(1, 1);
    // Patch 3 starts at 256 on both axes and its second cell 128 further on, so the cell runs from
    // 384 to the terrain's end at 512.
    EXPECT_FLOAT_EQ(far.minX, 384.0f);
    EXPECT_FLOAT_EQ(far.maxZ, 512.0f);
}

TEST_F(TerrainQuery, MirroredHeightFoldsPointsOutsideBackOnce) {
    CTerrain terrain;
    // The slopes along x and z differ, so an answer with the axes swapped would not match.
    const auto slope = [](float x, float z) { return 0.01f * x + 0.03f * z; };
    Build(terrain, {1, 2, 16, 16, 8.0f}, slope);  // 256 wide, 128 deep
    struct Case {
        // x and z are the point asked for, fx and fz the point it folds back to: 266 becomes 2 *
        // 256 - 266 = 246, and z = 148 becomes 2 * 128 - 148 = 108.
        float x, z, fx, fz;
    };
    const Case cases[] = {
        {-10.0f, 20.0f, 10.0f, 20.0f},  {266.0f, 20.0f, 246.0f, 20.0f}, {10.0f, -20.0f, 10.0f, 20.0f},
        {10.0f, 148.0f, 10.0f, 108.0f}, {-3.0f, 130.0f, 3.0f, 126.0f},
    };
    for (const Case& c : cases) {
        float h = 0.0f;
        ASSERT_TRUE(terrain.GetHeightMirrored(&h, c.x, c.z)) << c.x << ", " << c.z;
        EXPECT_NEAR(h, slope(c.fx, c.fz), 1e-4f) << c.x << ", " << c.z;
        // The plain query must refuse the same point, which shows that the fold did the work.
        EXPECT_FALSE(terrain.GetHeight(&h, c.x, c.z));
    }
    float h = 0.0f;
    // -300 folds to 300, which is beyond the far edge at 256.
    EXPECT_FALSE(terrain.GetHeightMirrored(&h, -300.0f, 20.0f));  // folded once only: still outside
}

TEST_F(TerrainQuery, PropertyCodeOfTheQuadUnderThePoint) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(nullptr, nullptr, 1, 1, 64, 64, 4.0f, 16));
    // Each quad's code is its own index, so the answer tells which quad was read. Quad 8 shares
    // its code with the answer for outside points, but no inside case lands on it.
    for (int i = 0; i < 64 * 64; ++i) terrain.propertyMap[i] = i;
    struct Case {
        CVector3 p;
        std::int32_t code;
    };
    // Column and row come from x / 4 and z / 4: (5, 9) is column 1, row 2, code 129, and the y of
    // 100 plays no part. At x = -0.1 plain truncation would give column 0 and code 0, so the
    // expected 8 shows that negative points are turned away.
    const Case cases[] = {
        {{255.9f, 0.0f, 0.0f}, 63},      {{256.0f, 0.0f, 0.0f}, 8},
        {{0.0f, 0.0f, 0.0f}, 0},         {{5.0f, 100.0f, 9.0f}, 2 * 64 + 1},
        {{0.0f, 0.0f, 255.9f}, 63 * 64}, {{-0.1f, 0.0f, 0.0f}, 8},
        {{0.0f, 0.0f, 256.0f}, 8},       {{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(terrain.GetPropertyAt(&c.p), c.code) << c.p.x << ", " << c.p.z;
}

TEST_F(TerrainQuery, CellRangeInBothModesIsClamped) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(nullptr, nullptr, 1, 2, 32, 32, 8.0f, 16));
    // The second patch is used so that its origin has to be subtracted: x = 300 is 44 within the
    // patch.
    const CTerrainPatch* pSecond = terrain.patches[1].get();  // origin x 256
    struct Case {
        CVector3 centre;
        float radius;
        bool bWhole;
        int x0, x1, z0, z1;
    };
    // The two modes also clamp the upper end differently. With 32 quads per side, whole mode stops
    // at 31, the last quad, and the other at 32, the last grid line, as the cases around (520,
    // 250) show.
    const Case cases[] = {
        {{300.0f, 0.0f, 40.0f}, 10.0f, true, 4, 7, 3, 7},   // (34..54)/8 -> 4.25..6.75 (+1 -> 7)
        {{300.0f, 0.0f, 40.0f}, 10.0f, false, 4, 7, 3, 6},  // +0.5: 7.25 -> 7, 6.25 -> 6
        {{250.0f, 0.0f, 4.0f}, 20.0f, true, 0, 2, 0, 4},    // before the patch: raised to 0
        {{520.0f, 0.0f, 250.0f}, 16.0f, true, 31, 31, 29, 31},
        {{520.0f, 0.0f, 250.0f}, 16.0f, false, 31, 32, 29, 32},
        {{256.0f, 0.0f, 0.0f}, 1000.0f, false, 0, 32, 0, 32},
    };
    for (const Case& c : cases) {
        // No valid range contains -1, so an output that is left unwritten is noticed.
        int x0 = -1, x1 = -1, z0 = -1, z1 = -1;
        GetTerrainCellRange(pSecond, &x0, &x1, &z0, &z1, &c.centre, c.radius, c.bWhole);
        EXPECT_EQ(x0, c.x0) << c.centre.x << " r " << c.radius << " whole " << c.bWhole;
        EXPECT_EQ(x1, c.x1) << c.centre.x << " r " << c.radius << " whole " << c.bWhole;
        EXPECT_EQ(z0, c.z0) << c.centre.z << " r " << c.radius << " whole " << c.bWhole;
        EXPECT_EQ(z1, c.z1) << c.centre.z << " r " << c.radius << " whole " << c.bWhole;
    }
}

TEST_F(TerrainQuery, RefusedGridsLeaveAnEmptyTerrainThatAnswersOutside) {
    struct Case {
        int patchesZ, patchesX, quadsZ, quadsX;
        float quadSize;
        int cellQuads;
    };
    // The 300 x 300 patch needs 301 * 301 = 90601 vertices, more than a 16-bit index can number.
    // The NaN size matters because a plain test for "size <= 0" is false for NaN.
    const Case cases[] = {
        {0, 1, 16, 16, 8.0f, 16},
        {1, -1, 16, 16, 8.0f, 16},
        {1, 1, 0, 16, 8.0f, 16},
        {1, 1, 16, -1, 8.0f, 16},
        {1, 1, 16, 16, 0.0f, 16},
        {1, 1, 16, 16, -8.0f, 16},
        {1, 1, 16, 16, std::numeric_limits<float>::quiet_NaN(), 16},
        {1, 1, 16, 16, 8.0f, 0},
        {1, 1, 16, 16, 8.0f, 8},
        {1, 1, 300, 300, 8.0f, 16},
        {300, 300, 16, 16, 8.0f, 16},  // 4800 x 4800 quads in all
    };
    for (const Case& c : cases) {
        CTerrain terrain;
        EXPECT_FALSE(terrain.Create(nullptr, nullptr, c.patchesZ, c.patchesX, c.quadsZ, c.quadsX, c.quadSize,
                                    c.cellQuads))
            << c.patchesZ << " " << c.patchesX << " " << c.quadsZ << " " << c.quadsX;
        EXPECT_TRUE(terrain.patches.empty());
        float h = 0.0f;
        EXPECT_FALSE(terrain.GetHeight(&h, 1.0f, 1.0f));
        EXPECT_FALSE(terrain.GetHeightMirrored(&h, 1.0f, 1.0f));
        const CVector3 p(1.0f, 0.0f, 1.0f);
        EXPECT_EQ(terrain.GetPropertyAt(&p), 8);
        EXPECT_FALSE(terrain.ReadHeightFile("Maps\\height.raw"));
        // With no patches the answer is 0 even for a null renderer.
        EXPECT_EQ(terrain.Render(nullptr, -1, -1), 0);
    }
    // The largest patch 16-bit indices can address is accepted.
    CTerrain largest;
    // 256 * 256 = 65536 vertices use the indices 0 to 65535 completely.
    EXPECT_TRUE(largest.Create(nullptr, nullptr, 1, 1, 255, 255, 1.0f, 16));
}

TEST_F(TerrainQuery, DamagedHeightFilesAreRefusedAndKeepTheHeights) {
    const formats::TerrainGridDesc grid{1, 1, 16, 16, 8.0f};
    CTerrain terrain;
    const auto slope = [](float x, float z) { return 0.1f * x - 0.05f * z; };
    Build(terrain, grid, slope);
    // The 1.0 in every place differs from the slope loaded before, so values taken over from a
    // refused file would show.
    std::vector<float> good(17 * 17, 1.0f);
    std::vector<float> withNaN = good;
    withNaN[100] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> withInf = good;
    // 288 is the last of the 289 values, so the check has to reach the end of the file.
    withInf[288] = -std::numeric_limits<float>::infinity();
    // One byte short of the 1156 that 289 floats need.
    const std::string shortFile = formats::WriteHeightValues(good).substr(0, 17 * 17 * 4 - 1);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"short", shortFile},
        {"empty", ""},
        {"nan", formats::WriteHeightValues(withNaN)},
        {"inf", formats::WriteHeightValues(withInf)},
    };
    for (const Case& c : cases) {
        WriteMapFile(std::string(c.name) + ".raw", c.bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(terrain.ReadHeightFile((std::string("Maps\\") + c.name + ".raw").c_str())) << c.name;
        // Ends the capture; googletest allows one stderr capture at a time, so it must be
        // collected before the next case starts another.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.name), std::string::npos) << "the file is named: " << err;
        float h = 0.0f;
        ASSERT_TRUE(terrain.GetHeight(&h, 40.0f, 24.0f));
        // The slope gives 4 - 1.2 = 2.8 here. Counted row by row this point is value 56, ahead of
        // the NaN at 100, so a reader that stored values while still checking them would have left
        // 1 behind.
        EXPECT_NEAR(h, slope(40.0f, 24.0f), 1e-4f) << c.name;
    }
    EXPECT_FALSE(terrain.ReadHeightFile("Maps\\missing.raw"));
    // A longer file is read; the rest is reported and ignored.
    WriteMapFile("long.raw", formats::WriteHeightValues(good) + "tail");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(terrain.ReadHeightFile("Maps\\long.raw"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("ignored"), std::string::npos);
    float h = 0.0f;
    ASSERT_TRUE(terrain.GetHeight(&h, 40.0f, 24.0f));
    // The four extra bytes do not stop the load: the height is now the file's 1 and no longer 2.8.
    EXPECT_FLOAT_EQ(h, 1.0f);
}

}  // namespace
