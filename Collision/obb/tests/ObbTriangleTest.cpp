/*
 * Checks the planes that AddTri derives from three corners: the triangle's own plane and three
 * edge planes standing on its sides. The models here get BeginModel and AddTri but no EndModel,
 * since the triangles are read back straight after being added, at the index of their insertion.
 * One test compares against hand-computed planes, one checks geometric properties over many
 * shapes, and one covers triangles too small or too flat for a unit normal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Collision/obb/ObbTreeModel.h"
#include "Collision/obb/tests/ObbTestShapes.h"

namespace {

CVector3 V(const double p[3]) {
    return {float(p[0]), float(p[1]), float(p[2])};
}

}  // namespace

TEST(ObbTriangle, PlaneSignIsThatOfTheEdgePlanes) {
    // n = (p3 - p2) x (p1 - p2): for this counter-clockwise triangle seen from +z, n = (0, 0, 1).
    const double p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0}, p3[3] = {0, 1, 0};
    // Here p3 - p2 = (-1, 1, 0) and p1 - p2 = (-1, 0, 0), whose cross product is (0, 0, 1).
    // Swapping two corners would flip the sign.
    CObbTreeModel model;
    (void)model.BeginModel();
    ASSERT_EQ(model.AddTri(p1, p2, p3, 5), 0);
    const ObbTriangle& t = model.GetTriangles()[0];
    EXPECT_EQ(t.m_nId, 5);
    EXPECT_EQ(t.m_Plane.a, 0.0f);
    EXPECT_EQ(t.m_Plane.b, 0.0f);
    EXPECT_FLOAT_EQ(t.m_Plane.c, 1.0f);
    EXPECT_EQ(t.m_Plane.d, 0.0f);
    // Edge planes in the order p2-p3, p3-p1, p1-p2, each facing the opposite corner.
    const float r = 1.0f / std::sqrt(2.0f);
    // The first row is the line x + y = 1 through p2 and p3. At p1, the origin, it gives +r, the
    // distance to that side, so positive means inside and d is added rather than subtracted.
    const float expect[3][4] = {{-r, -r, 0, r}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(t.m_EdgePlanes[k].a, expect[k][0], 1e-6) << "edge plane " << k;
        EXPECT_NEAR(t.m_EdgePlanes[k].b, expect[k][1], 1e-6) << "edge plane " << k;
        EXPECT_NEAR(t.m_EdgePlanes[k].c, expect[k][2], 1e-6) << "edge plane " << k;
        EXPECT_NEAR(t.m_EdgePlanes[k].d, expect[k][3], 1e-6) << "edge plane " << k;
    }
}

TEST(ObbTriangle, EdgePlanesHoldTheTriangle) {
    std::vector<TestTriangle> tris = MakeCube();
    const std::vector<TestTriangle> sphere = MakeSphere();
    tris.insert(tris.end(), sphere.begin(), sphere.end());
    // The fixed seed gives the same 200 triangles on each run, so an index in a failure message
    // can be reproduced. Together with the 12 cube and 510 sphere triangles that makes 722.
    CTestRandom rng(16);
    for (int i = 0; i < 200; ++i) {
        TestTriangle t{};
        for (double* p : {t.p1, t.p2, t.p3})
            for (int k = 0; k < 3; ++k) p[k] = rng.Uniform(-1, 1);
        tris.push_back(t);
    }
    CObbTreeModel model;
    (void)model.BeginModel();
    for (const TestTriangle& t : tris) ASSERT_EQ(model.AddTri(t.p1, t.p2, t.p3, t.nId), 0);
    ASSERT_EQ(model.GetTriangleCount(), static_cast<int>(tris.size()));
    for (int i = 0; i < model.GetTriangleCount(); ++i) {
        const ObbTriangle& t = model.GetTriangles()[i];
        // The stored corners are doubles while the planes work in float, so the distances below
        // carry rounding error and need tolerances.
        const CVector3 corners[3] = {V(t.m_P1), V(t.m_P2), V(t.m_P3)};
        const CVector3 centroid = corners[0].Add(corners[1]).Add(corners[2]).Scale(1.0f / 3.0f);
        const CVector3 n(t.m_Plane.a, t.m_Plane.b, t.m_Plane.c);
        EXPECT_NEAR(n.Dot(n), 1.0f, 1e-5) << i;
        for (const CVector3& c : corners) EXPECT_NEAR(t.m_Plane.DistanceToPoint(c), 0.0f, 1e-4) << i;
        for (int k = 0; k < 3; ++k) {
            const CPlane& e = t.m_EdgePlanes[k];
            EXPECT_NEAR(e.a * n.x + e.b * n.y + e.c * n.z, 0.0f, 1e-5) << i << ": perpendicular";
            // Corners on the edge itself sit at distance 0 and may round slightly below it, hence
            // the small negative limit.
            for (const CVector3& c : corners) EXPECT_GE(e.DistanceToPoint(c), -1e-5f) << i << " edge " << k;
            // The strict test is what rules out an all-zero edge plane, which would pass the other
            // edge checks here.
            EXPECT_GT(e.DistanceToPoint(centroid), 0.0f) << i << " edge " << k;
        }
        // Edge k runs through corners k+1 and k+2 (p2-p3, p3-p1, p1-p2).
        for (int k = 0; k < 3; ++k)
            for (int j : {(k + 1) % 3, (k + 2) % 3})
                EXPECT_NEAR(t.m_EdgePlanes[k].DistanceToPoint(corners[j]), 0.0f, 1e-5f) << i << " edge " << k;
    }
}

TEST(ObbTriangle, DegenerateTriangleKeepsItsShortNormal) {
    // Legs of 1e-4 give a cross product of length 1e-4 x 1e-4 = 1e-8, which must be stored as it
    // is.
    const double p1[3] = {0, 0, 0}, p2[3] = {1e-4, 0, 0}, p3[3] = {0, 1e-4, 0};
    CObbTreeModel model;
    (void)model.BeginModel();
    ASSERT_EQ(model.AddTri(p1, p2, p3, 1), 0);
    // These corners lie on one line, so the cross product is zero and there is no direction to
    // normalise. AddTri still accepts the triangle and returns 0.
    const double q1[3] = {1, 1, 1}, q2[3] = {2, 2, 2}, q3[3] = {3, 3, 3};
    ASSERT_EQ(model.AddTri(q1, q2, q3, 2), 0);
    const CPlane& small = model.GetTriangles()[0].m_Plane;
    EXPECT_NEAR(small.c, 1e-8f, 1e-12f) << "the cross product, not its unit vector";
    EXPECT_EQ(small.a, 0.0f);
    const CPlane& line = model.GetTriangles()[1].m_Plane;
    EXPECT_EQ(line.a, 0.0f);
    EXPECT_EQ(line.b, 0.0f);
    EXPECT_EQ(line.c, 0.0f);
}
