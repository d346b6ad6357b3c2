/*
 * Runs a table of segments against one rotated, off-centre box and checks three results: whether
 * the segment meets the solid box, how many times it crosses the surface, and where. Cases are
 * written in box axes, where the answers can be read off the extents, and a local function turns
 * both the inputs and the expected points into world space before comparing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Collision/obb/SegmentIntersectsOBB.h"

TEST(SegmentIntersectsOBB, TurnedBoxTable) {
    // A box turned 30 degrees about z; points are given in its own axes and turned into the world.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    // Each row is one box axis in world coordinates, so a box point (x, y, z) maps to the centre
    // plus x, y and z times the rows.
    const float axes[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    const CVector3 centre(1, 2, 3);
    // These are half sizes: the faces lie at x = ±1, y = ±2 and z = ±0.5.
    const CVector3 extents(1, 2, 0.5f);
    auto world = [&](float x, float y, float z) {
        return CVector3(centre.x + x * axes[0][0] + y * axes[1][0] + z * axes[2][0],
                        centre.y + x * axes[0][1] + y * axes[1][1] + z * axes[2][1],
                        centre.z + x * axes[0][2] + y * axes[1][2] + z * axes[2][2]);
    };
    struct Case {
        const char* szWhat;
        CVector3 from, to;  // box axes
        bool bHit;
        int nCount;
        CVector3 points[2];  // box axes
    };
    // A hit means touching the solid, so a segment wholly inside is a hit with no points. Two
    // points come in order of travel: going from y = 5 to -5 lists y = 2 before y = -2.
    const Case cases[] = {
        {"wholly inside", {-0.5f, 0, 0}, {0.5f, 0.5f, 0.2f}, true, 0, {}},
        {"parallel, outside the y slab", {-3, 3, 0}, {3, 3, 0}, false, 0, {}},
        {"parallel, outside the z slab", {-3, 0, 0.6f}, {3, 0, 0.6f}, false, 0, {}},
        {"entering", {-3, 0, 0}, {0, 0, 0}, true, 1, {{-1, 0, 0}}},
        {"leaving", {0, 0, 0}, {3, 0, 0}, true, 1, {{1, 0, 0}}},
        {"passing through", {-3, 0, 0}, {3, 0, 0}, true, 2, {{-1, 0, 0}, {1, 0, 0}}},
        {"passing through backwards", {0.5f, 5, 0}, {0.5f, -5, 0}, true, 2, {{0.5f, 2, 0}, {0.5f, -2, 0}}},
        {"stops short", {-5, 0, 0}, {-2, 0, 0}, false, 0, {}},
        {"slanting, outside the y slab", {-3, 3, 0}, {3, 2.5f, 0}, false, 0, {}},
        {"zero length inside", {0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}, true, 0, {}},
        {"zero length outside", {0.2f, 2.5f, 0.2f}, {0.2f, 2.5f, 0.2f}, false, 0, {}},
    };
    for (const Case& k : cases) {
        const CVector3 start = world(k.from.x, k.from.y, k.from.z);
        const CVector3 end = world(k.to.x, k.to.y, k.to.z);
        // Starts at a value that no case expects, so a count left unwritten is noticed on misses
        // too.
        int nCount = -1;
        CVector3 points[2] = {{99, 99, 99}, {99, 99, 99}};
        // The second argument is the vector from start to end, not the end point. For the
        // zero-length cases it is zero, and only whether the start lies inside decides.
        EXPECT_EQ(SegmentIntersectsOBB(start, end.Subtract(start), centre, axes, extents, nCount, points),
                  k.bHit)
            << k.szWhat;
        EXPECT_EQ(nCount, k.nCount) << k.szWhat;
        for (int i = 0; i < k.nCount && i < 2; ++i) {
            const CVector3 w = world(k.points[i].x, k.points[i].y, k.points[i].z);
            EXPECT_NEAR(points[i].x, w.x, 1e-4) << k.szWhat << " point " << i;
            EXPECT_NEAR(points[i].y, w.y, 1e-4) << k.szWhat << " point " << i;
            EXPECT_NEAR(points[i].z, w.z, 1e-4) << k.szWhat << " point " << i;
        }
    }
}
