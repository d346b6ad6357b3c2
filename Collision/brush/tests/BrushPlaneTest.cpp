/*
 * Checks how a plane is derived from three points and then flipped, using a table of triangles
 * whose normals, distances and axis types are worked out by hand, including ties and a degenerate
 * triangle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Collision/brush/BrushPlane.h"

TEST(BrushPlane, FromTriangleFlipAndAxisType) {
    struct Case {
        const char* szWhat;
        CVector3 p0, p1, p2;
        CVector3 normal;
        float fDistance;
        int nAxisType;
    };
    // The slope row crosses (0, 0, -1) with (-1, 1, -1) to get (1, 1, 0), of length sqrt(2);
    // normalised, both components and the distance are r.
    const float r = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        // (p0 - p1) x (p2 - p1)
        {"floor facing up", {0, 5, 0}, {1, 5, 0}, {0, 5, 1}, {0, 1, 0}, 5, CBrushPlane::kAxisY},
        {"wall facing -x", {-3, 0, 0}, {-3, 1, 0}, {-3, 0, 1}, {-1, 0, 0}, 3, CBrushPlane::kAxisX},
        {"slope, x and y tie: x wins", {1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {r, r, 0}, r, CBrushPlane::kAxisX},
        {"y and z tie: y wins", {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {0, r, r}, r, CBrushPlane::kAxisY},
        {"degenerate: zero normal", {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 0, 0}, 0, CBrushPlane::kAxisX},
    };
    for (const Case& c : cases) {
        CBrushPlane plane;
        EXPECT_EQ(plane.m_nId, -1);
        EXPECT_EQ(plane.m_nAxisType, CBrushPlane::kAxisNone);
        plane.SetFromTriangle(c.p0, c.p1, c.p2);
        EXPECT_NEAR(plane.m_vNormal.x, c.normal.x, 1e-6) << c.szWhat;
        EXPECT_NEAR(plane.m_vNormal.y, c.normal.y, 1e-6) << c.szWhat;
        EXPECT_NEAR(plane.m_vNormal.z, c.normal.z, 1e-6) << c.szWhat;
        EXPECT_NEAR(plane.m_fDistance, c.fDistance, 1e-5) << c.szWhat;
        EXPECT_EQ(plane.m_vPoint.x, c.p0.x) << c.szWhat;
        EXPECT_EQ(plane.m_nAxisType, c.nAxisType) << c.szWhat;
        plane.Flip();
        // Only the y component is compared after the flip; the floor row goes from normal y 1 and
        // distance 5 to -1 and -5.
        EXPECT_NEAR(plane.m_vNormal.y, -c.normal.y, 1e-6) << c.szWhat;
        EXPECT_NEAR(plane.m_fDistance, -c.fDistance, 1e-5) << c.szWhat;
    }
}
