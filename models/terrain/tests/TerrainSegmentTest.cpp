// The segment walk through a cell's quads and the triangle test beneath it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "models/terrain/tests/TerrainTestSupport.h"

namespace {

using terrain_test::TerrainFixture;

// The fixture owns the terrain, and gtest makes a new fixture for each test, so no test sees the
// heights another one built.
class TerrainSegment : public TerrainFixture {
protected:
    // One patch, one cell of 16 x 16 quads of size 8, rising along x: y = x / 2.
    void BuildSlope() {
        // The single cell spans 0 to 128 on x and z, so the ground climbs from 0 to 64. The cases
        // with x or z below 0 or above 128 start outside it.
        Build(m_terrain, {1, 1, 16, 16, 8.0f}, [](float x, float) { return 0.5f * x; });
    }
    // Row (z) comes before column (x), as in CellAt. The defaults name the only cell of a terrain
    // with one patch of 16 x 16 quads. nPatch is not range-checked.
    const TerrainCell* Cell(int nPatch = 0, int cz = 0, int cx = 0) const {
        return m_terrain.patches[static_cast<std::size_t>(nPatch)]->CellAt(cz, cx);
    }
    CTerrain m_terrain;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs each segment through IntersectSegmentEx on the slope and checks the point, the quad, the
// triangle and the normal against values worked out by hand.
TEST_F(TerrainSegment, WalkFindsTheSlopeOrMissesIt) {
    BuildSlope();
    struct Case {
        const char* what;
        CVector3 start, end;
        bool bHit;
        CVector3 hit;
    };
    // Sloped: y(t) = 30 - 50t meets x(t) / 2 = 2 + 28t at t = 28 / 78. Along z = 40 moving -x:
    // 60 - 60t meets (100 - 98t) / 2 at t = 10 / 11.
    const float tSlope = 28.0f / 78.0f, tBack = 10.0f / 11.0f;
    // The y of an expected hit is not compared; the loop checks hit.y against the slope instead,
    // so some rows leave it 0. Worked row, "start before x, moving in": y = 20 - 40t meets x / 2 =
    // -10 + 40t at t = 0.375, which gives x = 10 and y = 5.
    const Case cases[] = {
        {"sloped segment", {4, 30, 4}, {60, -20, 40}, true, {4 + 56 * tSlope, 0, 4 + 36 * tSlope}},
        {"above the ground", {4, 100, 4}, {60, 80, 40}, false, {}},
        {"along the grid line x = 16", {16, 50, 4}, {16, -50, 100}, true, {16, 8, 4 + 96 * 0.42f}},
        {"along the grid line z = 40, moving -x", {100, 60, 40}, {2, 0, 40}, true, {100 - 98 * tBack, 0, 40}},
        {"vertical", {30, 50, 30}, {30, -50, 30}, true, {30, 15, 30}},
        {"vertical, ending above", {30, 50, 30}, {30, 20, 30}, false, {}},
        {"start before x, moving in", {-20, 20, 30}, {60, -20, 30}, true, {10, 5, 30}},
        {"start before x, moving away", {-20, 20, 30}, {-60, -20, 30}, false, {}},
        {"start beyond x, moving away", {140, 5, 30}, {180, -20, 30}, false, {}},
        {"start beyond z, moving in", {30, 60, 150}, {30, 0, 100}, true, {30, 15, 112.5f}},
        {"start before z, moving away", {30, 60, -10}, {30, 0, -60}, false, {}},
        {"zero length", {30, 60, 30}, {30, 60, 30}, false, {}},
        {"NaN start", {kNaN, 60, 30}, {30, 0, 30}, false, {}},
        {"NaN end", {30, 60, 30}, {30, kNaN, 30}, false, {}},
        {"infinite end", {30, 60, 30}, {std::numeric_limits<float>::infinity(), 0, 30}, false, {}},
    };
    for (const Case& c : cases) {
        CVector3 hit;
        float normal[3] = {};
        // No quad or triangle has the number -1, so an output the call forgets to write fails the
        // checks below.
        int nRow = -1, nColumn = -1, nTriangle = -1;
        const bool bHit =
            m_terrain.IntersectSegmentEx(Cell(), &c.start, &c.end, &hit, &nRow, &nColumn, &nTriangle, normal);
        EXPECT_EQ(bHit, c.bHit) << c.what;
        // After a miss the outputs mean nothing, and a wrong result has already been reported by
        // the line above.
        if (!bHit || !c.bHit) continue;
        EXPECT_NEAR(hit.y, 0.5f * hit.x, 1e-3f) << c.what << ": the hit lies on the ground";
        EXPECT_NEAR(hit.x, c.hit.x, 1e-3f) << c.what;
        EXPECT_NEAR(hit.z, c.hit.z, 1e-3f) << c.what;
        // The reported quad holds the hit.
        EXPECT_GE(hit.x, nColumn * 8.0f - 1e-3f) << c.what;
        // Bounds are inclusive with a small tolerance because a hit on a grid line belongs to both
        // neighbours: x = 16 passes for column 1 (8 to 16) and for column 2 (16 to 24).
        EXPECT_LE(hit.x, nColumn * 8.0f + 8.0f + 1e-3f) << c.what;
        EXPECT_GE(hit.z, nRow * 8.0f - 1e-3f) << c.what;
        EXPECT_LE(hit.z, nRow * 8.0f + 8.0f + 1e-3f) << c.what;
        EXPECT_TRUE(nTriangle == 0 || nTriangle == 1) << c.what;
        // The normal of y = x / 2 points up and back along x.
        EXPECT_NEAR(normal[0], -0.4472136f, 1e-5f) << c.what;
        // The upward normal of y = x / 2 is (-0.5, 1, 0) divided by its length, the root of 1.25:
        // about (-0.447, 0.894, 0).
        EXPECT_NEAR(normal[1], 0.8944272f, 1e-5f) << c.what;
        EXPECT_NEAR(normal[2], 0.0f, 1e-6f) << c.what;
        // The plain call finds the same.
        CVector3 plain;
        EXPECT_TRUE(m_terrain.IntersectSegment(Cell(), &c.start, &c.end, &plain, nullptr));
        EXPECT_NEAR(plain.x, hit.x, 1e-6f);
    }
}

// The ground is flat at y = 0 and the segments are vertical, so each one surely crosses the
// triangle's plane, and only the edge tests decide between hit and miss.
TEST_F(TerrainSegment, TriangleFootprintNeedsAllThreeEdges) {
    Build(m_terrain, {1, 1, 16, 16, 8.0f}, [](float, float) { return 0.0f; });
    const CTerrainPatch& patch = *m_terrain.patches[0];
    struct Case {
        const char* what;
        int nRow, nColumn, nTriangle;
        float x, z;  // where a vertical segment crosses y = 0
        bool bHit;
    };
    // Each miss lies outside just one edge, so leaving out any single edge test turns one row into
    // a false hit. Quad (0, 1) spans x 8 to 16, for example: the point (4, 2) is left of it, yet
    // within its z range and on triangle 0's side of the diagonal. The point (4, 4) is on the
    // diagonal of quad (0, 0) and counts as inside.
    const Case cases[] = {
        {"inside triangle 0", 0, 1, 0, 10, 2, true},
        {"beside quad (0, 1), on triangle 0's side of the diagonal", 0, 1, 0, 4, 2, false},
        {"before quad (1, 0) in z, triangle 0's side", 1, 0, 0, 2, 6, false},
        {"beyond triangle 0's diagonal", 0, 0, 0, 6, 6, false},
        {"on the diagonal", 0, 0, 0, 4, 4, true},
        {"inside triangle 1", 0, 0, 1, 6, 7, true},
        {"beyond quad (0, 0) in x, triangle 1's side", 0, 0, 1, 12, 7, false},
        {"beyond quad (0, 0) in z, triangle 1's side", 0, 0, 1, 7, 12, false},
        {"before triangle 1's diagonal", 0, 0, 1, 2, 2, false},
    };
    for (const Case& c : cases) {
        const CVector3 start(c.x, 5, c.z), end(c.x, -5, c.z);
        CVector3 hit;
        EXPECT_EQ(patch.IntersectTriangle(c.nRow, c.nColumn, c.nTriangle, &start, &end, &hit), c.bHit)
            << c.what;
        // This runs for the misses as well, so hit.y must read 0 after a failed edge test too.
        EXPECT_NEAR(hit.y, 0.0f, 1e-6f) << c.what;
    }
    // A segment lying in the plane has no crossing point: no hit, and no NaN written.
    const CVector3 start(1, 0, 1), end(5, 0, 2);
    // Starts from finite values, so a NaN found afterwards can only have been written by the call.
    CVector3 hit(7, 7, 7);
    EXPECT_FALSE(patch.IntersectTriangle(0, 0, 0, &start, &end, &hit));
    EXPECT_FALSE(std::isnan(hit.x));
    // The walk over the whole cell must reject the same flat segment, not just the single triangle
    // test.
    EXPECT_FALSE(m_terrain.IntersectSegment(Cell(), &start, &end, &hit, nullptr));
    // Both ends on one side.
    const CVector3 high0(1, 1, 1), high1(5, 2, 2);
    // Heights 1 and 2 are both above the plane at 0, so the segment never reaches it.
    EXPECT_FALSE(patch.IntersectTriangle(0, 0, 0, &high0, &high1, &hit));
    // A quad outside the patch.
    EXPECT_FALSE(patch.IntersectTriangle(16, 0, 0, &high0, &end, &hit));
    // Rows and columns run from 0 to 15 in this patch, so 16 is the first row past the end and -1
    // the column just before the start.
    EXPECT_FALSE(patch.IntersectTriangle(0, -1, 1, &high0, &end, &hit));
}

// The nearest hit among every triangle of the cell, with the same triangle test.
bool BruteForce(const CTerrain& terrain, const CTerrainPatch& patch, const TerrainCell& cell,
                const CVector3& start, const CVector3& end, CVector3& best, int& nBestId) {
    // best and nBestId are written only when a triangle is hit; on false the caller's values stay
    // as they were.
    bool bFound = false;
    float fBest = 0.0f;
    // A cell covers 16 quads each way, counted from the patch's corner: cell row 1 takes rows 16
    // to 31.
    for (int r = 16 * cell.cellRow; r < 16 * cell.cellRow + 16; ++r)
        for (int c = 16 * cell.cellColumn; c < 16 * cell.cellColumn + 16; ++c)
            for (int t = 0; t < 2; ++t) {
                CVector3 hit;
                if (!patch.IntersectTriangle(r, c, t, &start, &end, &hit)) continue;
                // Squared length orders the hits just as the length does, without a square root.
                const float d = hit.Subtract(start).LengthSq();
                // The strict comparison keeps the first of equally near hits, that is the lowest
                // row, then column, then triangle.
                if (!bFound || d < fBest) {
                    bFound = true;
                    fBest = d;
                    best = hit;
                    // Packs triangle, column and row into one number. With quadsX = 32, row 1,
                    // column 2, triangle 1 gives 1 + (2 + 32) * 2 = 69. The test below packs the
                    // walk's answer the same way.
                    nBestId = t + (c + terrain.quadsX * r) * 2;
                }
            }
    return bFound;
}

// Checks the walk against an exhaustive search that shares its triangle test, so a difference
// points to the choice of quads visited or to their order.
TEST_F(TerrainSegment, WalkAgreesWithEveryTriangleTestedOnRandomSegments) {
    Build(m_terrain, terrain_test::TestGrid(), &terrain_test::TestHills);
    // The fixed seed repeats the same segments on each run of a build, so the number in a failure
    // message can be reproduced.
    std::mt19937 engine(28);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int nHits = 0;
    for (int n = 0; n < 1000; ++n) {
        const int nPatch = n % 4;
        const CTerrainPatch& patch = *m_terrain.patches[static_cast<std::size_t>(nPatch)];
        // Together with nPatch this goes through all 16 cells of the grid, four patches of 2 x 2
        // cells, once every 16 segments. n = 13 gives patch 1, cell row 1, cell column 1.
        const TerrainCell& cell = *patch.CellAt((n / 4) % 2, (n / 8) % 2);
        // Draws from 40 units (five quads) outside the cell on either side, so many segments enter
        // or leave through its border. For a cell from 0 to 128, a draw of 0.5 gives 64.
        auto around = [&](float lo, float hi) { return lo - 40.0f + (hi - lo + 80.0f) * unit(engine); };
        const CVector3 start(around(cell.minX, cell.maxX), 30.0f + 30.0f * unit(engine),
                             around(cell.minZ, cell.maxZ));
        const CVector3 end(around(cell.minX, cell.maxX), -10.0f + 20.0f * unit(engine),
                           around(cell.minZ, cell.maxZ));
        CVector3 walked, brute;
        int nRow = 0, nColumn = 0, nTriangle = 0, nBruteId = -1;
        const bool bWalked =
            m_terrain.IntersectSegmentEx(&cell, &start, &end, &walked, &nRow, &nColumn, &nTriangle, nullptr);
        const bool bBrute = BruteForce(m_terrain, patch, cell, start, end, brute, nBruteId);
        // Stops at the first disagreement, because the points and ids below can be compared only
        // when both sides agree that there is a hit.
        ASSERT_EQ(bWalked, bBrute) << "segment " << n;
        if (!bWalked) continue;
        ++nHits;
        EXPECT_NEAR(walked.x, brute.x, 1e-4f) << n;
        EXPECT_NEAR(walked.y, brute.y, 1e-4f) << n;
        EXPECT_NEAR(walked.z, brute.z, 1e-4f) << n;
        // Catches a walk that finds the right point but reports the wrong quad or triangle for it.
        EXPECT_EQ(nTriangle + (nColumn + m_terrain.quadsX * nRow) * 2, nBruteId) << n;
    }
    EXPECT_GT(nHits, 300);  // most segments reach the ground: the comparison is not empty
}

}  // namespace
