// Levels of detail: the choice and smoothing of levels, and the cells' strips, which must cover the
// cell's square exactly once and meet every vertex of a finer neighbour's edge.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "models/terrain/Terrain.h"

namespace {

struct Point {
    double row, column;
};

class TerrainStrips : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_terrain.Create(nullptr, nullptr, 1, 1, 32, 32, 8.0f, 16)); }
    // The strip of cell (1, 1) of the patch (grid rows and columns 16 ... 32).
    std::vector<std::uint16_t> Strip(int nStep, const bool finer[4]) const {
        std::vector<std::uint16_t> out(kTerrainCellMaxIndices + 8, 0xFFFF);
        const int n =
            m_terrain.EmitCellIndices(out.data(), *m_terrain.patches[0]->CellAt(1, 1), nStep, finer);
        EXPECT_LE(n, kTerrainCellMaxIndices);
        for (std::size_t i = static_cast<std::size_t>(n); i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xFFFF) << "written past the count at " << i;
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    Point At(std::uint16_t nIndex) const {
        return {static_cast<double>(nIndex / 33) - 16.0, static_cast<double>(nIndex % 33) - 16.0};
    }
    CTerrain m_terrain;
};

double SignedArea(const Point& a, const Point& b, const Point& c) {
    return 0.5 * ((b.column - a.column) * (c.row - a.row) - (c.column - a.column) * (b.row - a.row));
}

TEST_F(TerrainStrips, IndexCountsPerLevel) {
    const bool none[4] = {false, false, false, false};
    const bool all[4] = {true, true, true, true};
    EXPECT_EQ(Strip(1, none).size(), 576u);
    EXPECT_EQ(Strip(2, none).size(), 160u);
    EXPECT_EQ(Strip(4, none).size(), 48u);
    EXPECT_EQ(Strip(8, none).size(), 16u);
    EXPECT_EQ(Strip(8, all).size(), 36u);
    // Every coarser cell stays below the finest count with all neighbours finer.
    for (const int nStep : {2, 4, 8}) EXPECT_LT(Strip(nStep, all).size(), 576u) << nStep;
}

TEST_F(TerrainStrips, EveryStripCoversTheCellOnceAndMeetsFinerEdges) {
    struct Config {
        int nStep;
        unsigned nFinerMask;
    };
    std::vector<Config> configs = {{1, 0}};
    for (const int nStep : {2, 4, 8})
        for (unsigned mask = 0; mask < 16; ++mask) configs.push_back({nStep, mask});
    for (const Config& config : configs) {
        bool finer[4];
        for (int k = 0; k < 4; ++k) finer[k] = (config.nFinerMask >> k) & 1u;
        const std::vector<std::uint16_t> strip = Strip(config.nStep, finer);
        SCOPED_TRACE(::testing::Message() << "step " << config.nStep << " finer mask " << config.nFinerMask);
        ASSERT_GE(strip.size(), 3u);
        std::vector<std::array<Point, 3>> triangles;
        std::set<std::uint16_t> used;                // corners of covering triangles
        std::set<std::set<std::uint16_t>> standing;  // three distinct corners on one line
        double fArea = 0.0;
        for (std::size_t i = 0; i + 2 < strip.size(); ++i) {
            const Point a = At(strip[i]), b = At(strip[i + 1]), c = At(strip[i + 2]);
            for (const Point& p : {a, b, c}) {
                ASSERT_GE(p.row, 0.0);
                ASSERT_LE(p.row, 16.0);
                ASSERT_GE(p.column, 0.0);
                ASSERT_LE(p.column, 16.0);
            }
            const double fSigned = SignedArea(a, b, c);
            const std::set<std::uint16_t> corners = {strip[i], strip[i + 1], strip[i + 2]};
            if (fSigned == 0.0 && corners.size() == 3) standing.insert(corners);
            if (fSigned == 0.0) continue;
            fArea += std::fabs(fSigned);
            triangles.push_back({a, b, c});
            used.insert({strip[i], strip[i + 1], strip[i + 2]});
        }
        EXPECT_DOUBLE_EQ(fArea, 256.0);
        // Points off every grid line and diagonal are covered exactly once.
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 64; ++j) {
                const Point p{(i + 0.31) / 4.0, (j + 0.57) / 4.0};
                int nCover = 0;
                for (const auto& t : triangles) {
                    const double s0 = SignedArea(t[0], t[1], p), s1 = SignedArea(t[1], t[2], p),
                                 s2 = SignedArea(t[2], t[0], p);
                    if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) ++nCover;
                }
                ASSERT_EQ(nCover, 1) << "at row " << p.row << " column " << p.column;
            }
        // A finer neighbour's edge has a vertex every half step. The cell's own edge vertices are
        // corners of its triangles; each half-step vertex stands in a triangle with the two
        // coarse vertices beside it (flat seen from above, upright on the edge), which fills the
        // gap between the coarse edge and the finer one.
        const int f = config.nStep / 2;
        if (f == 0) continue;
        struct Side {
            int nSlot;
            const char* name;
            std::uint16_t (*edge)(int k);
        };
        const Side sides[] = {
            {kNeighbourMinusX, "-x", [](int k) { return static_cast<std::uint16_t>((16 + k) * 33 + 16); }},
            {kNeighbourPlusX, "+x", [](int k) { return static_cast<std::uint16_t>((16 + k) * 33 + 32); }},
            {kNeighbourMinusZ, "-z", [](int k) { return static_cast<std::uint16_t>(16 * 33 + 16 + k); }},
            {kNeighbourPlusZ, "+z", [](int k) { return static_cast<std::uint16_t>(32 * 33 + 16 + k); }},
        };
        for (const Side& side : sides) {
            if (!finer[side.nSlot]) continue;
            for (int k = 0; k <= 16; k += config.nStep)
                EXPECT_EQ(used.count(side.edge(k)), 1u) << side.name << " corner " << k;
            for (int k = f; k < 16; k += config.nStep)
                EXPECT_EQ(standing.count({side.edge(k - f), side.edge(k), side.edge(k + f)}), 1u)
                    << side.name << " half step " << k;
        }
    }
}

// The levels after Update of the cells of a one-patch terrain, all visible, row-major.
std::vector<int> LevelsAfterUpdate(int nQuadsZ, int nQuadsX, const CPlane& plane, float fViewDistance) {
    CTerrain terrain;
    EXPECT_TRUE(terrain.Create(nullptr, nullptr, 1, 1, nQuadsZ, nQuadsX, 8.0f, 16));
    const int nCells = terrain.cellsX * terrain.cellsZ;
    for (int i = 0; i < nCells; ++i) terrain.patches[0]->cells[i].visible = 1;
    terrain.Update(&plane, fViewDistance);
    std::vector<int> levels;
    for (int i = 0; i < nCells; ++i) levels.push_back(terrain.patches[0]->cells[i].lodLevel);
    return levels;
}

TEST(TerrainLevels, LevelFollowsTheNearestCornerDistance) {
    struct Case {
        CPlane plane;
        int nLevel;
    };
    // One cell, x from 0 to 128: the nearest corner is at x = 0 for a +x normal, x = 128 for -x.
    const Case cases[] = {
        {{1, 0, 0, 19.9f}, 0}, {{1, 0, 0, 20}, 1}, {{1, 0, 0, 49.9f}, 1},     {{1, 0, 0, 50}, 2},
        {{1, 0, 0, 79.9f}, 2}, {{1, 0, 0, 80}, 3}, {{-1, 0, 0, 128 + 10}, 0}, {{-1, 0, 0, 128 + 60}, 2},
        {{1, 0, 0, -500}, 0},  // behind the camera plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelsAfterUpdate(16, 16, c.plane, 100.0f), std::vector<int>{c.nLevel}) << c.plane.d;
}

TEST(TerrainLevels, SmoothingKeepsNeighboursWithinOneLevel) {
    // Along x: 0, 3, 3, 3 by distance; the -x pass makes it 0, 1, 2, 3.
    EXPECT_EQ(LevelsAfterUpdate(16, 64, CPlane(1, 0, 0, 0), 100.0f), (std::vector<int>{0, 1, 2, 3}));
    // Along z: the -z pass.
    EXPECT_EQ(LevelsAfterUpdate(48, 16, CPlane(0, 0, 1, 0), 100.0f), (std::vector<int>{0, 1, 2}));
    // A coarse -x neighbour is pulled towards a fine cell: 3 then 0 becomes 1, 0.
    EXPECT_EQ(LevelsAfterUpdate(16, 32, CPlane(-1, 0, 0, 256), 100.0f), (std::vector<int>{1, 0}));
}

TEST(TerrainLevels, InvisibleCellsKeepTheirLevel) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(nullptr, nullptr, 1, 1, 16, 32, 8.0f, 16));
    // Cell 0 is invisible: its distance would give level 0, but it keeps the level it had (within
    // one of its visible neighbour's, so smoothing leaves it too).
    terrain.patches[0]->cells[0].lodLevel = 1;
    terrain.patches[0]->cells[1].visible = 1;
    const CPlane plane(-1, 0, 0, 256);
    terrain.Update(&plane, 1000.0f);
    EXPECT_EQ(terrain.patches[0]->cells[0].lodLevel, 1);
    EXPECT_EQ(terrain.patches[0]->cells[1].lodLevel, 0);
}

}  // namespace
