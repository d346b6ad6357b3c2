/*
 * Tests the nearest-hit query of a segment against a placed triangle model. The models are built
 * in their own space; the query takes world-space ends plus the world matrix and returns a
 * world-space hit and a triangle id. The small tables pin down edge cases such as ends on a plane,
 * shared edges, models not ready for use and corners that are not finite. A large random run then
 * compares the tree with a plain scan over the same triangles, and the chain test stresses very
 * deep trees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Collision/obb/SegmentQuery.h"
#include "Collision/obb/tests/ObbTestShapes.h"
#include "engine/math/Matrix4.h"

namespace {

CVector3 Apply(const CMatrix4& m, const CVector3& p) {
    // Drops w without dividing by it, which is enough for the rotate, scale and move matrices used
    // here.
    const CVector4 v = m.Transform(p);
    return {v.x, v.y, v.z};
}

// Turned about a slanted axis, scaled by 2 and moved.
CMatrix4 TurnedWorld(float fScale) {
    CMatrix4 world;
    world.SetRotationAxis(CVector3(0.3f, 1.0f, -0.5f), 0.9f);
    // Scales the three axis rows by fScale, which the tests set to 2 or 3. The move sits in row 3,
    // outside this loop, so it is not scaled.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) world.m[r][c] *= fScale;
    world.m[3][0] = 10;
    world.m[3][1] = -4;
    world.m[3][2] = 7;
    return world;
}

// The nearest crossing over every triangle in order, with the query's own leaf test.
bool LinearScan(const CMatrix4& world, const CObbTreeModel& model, const CVector3& start, const CVector3& end,
                CVector3& hit, int& nId) {
    // Moving the two ends into model space once avoids transforming the triangles, and it lets the
    // scan use the leaf test on them as stored.
    const CMatrix4 inverse = world.InverseAffine();
    const CVector3 s = Apply(inverse, start);
    CVector3 e = Apply(inverse, end);
    nId = -1;
    for (int i = 0; i < model.GetTriangleCount(); ++i) {
        CVector3 p;
        if (SegmentCrossesTriangle(model.GetTriangles()[i], s, e, p)) {
            // Pulling the end back to the crossing means a later triangle can win only by crossing
            // the part that is left. After the loop, e is therefore the nearest crossing, whatever
            // the order of the triangles.
            e = p;
            nId = model.GetTriangles()[i].m_nId;
        }
    }
    // -1 can mark a miss because the models scanned have ids from 0 up. The hit is left unwritten
    // in that case.
    if (nId == -1) return false;
    hit = Apply(world, e);
    return true;
}

}  // namespace

TEST(SegmentQuery, TwoQuadsTable) {
    struct Case {
        const char* szWhat;
        CVector3 start, end;
        bool bHit;
        std::vector<int> ids;  // any of these
        CVector3 hit;
    };
    // The table fixes the limits: touching a plane with an end of the segment is no crossing,
    // while passing through an outer edge or the shared diagonal is. For the slanted case, z = 0
    // is reached a quarter of the way along, at x = -0.9 + 1.8 / 4 = -0.45 and y = -0.9 + 1.5 / 4
    // = -0.525.
    const Case cases[] = {
        {"ends on the near plane", {0.3f, 0.2f, -1}, {0.3f, 0.2f, 0}, false, {-1}, {}},
        {"starts on the near plane", {0.3f, 0.2f, 0}, {0.3f, 0.2f, 1}, false, {-1}, {}},
        {"starts on the near plane, reaches the far one",
         {0.3f, 0.2f, 0},
         {0.3f, 0.2f, 3},
         true,
         {3, 4},
         {0.3f, 0.2f, 2}},
        {"through both from below", {0.3f, 0.2f, -1}, {0.3f, 0.2f, 3}, true, {1}, {0.3f, 0.2f, 0}},
        {"through both from above", {-0.5f, 0.6f, 5}, {-0.5f, 0.6f, -5}, true, {4}, {-0.5f, 0.6f, 2}},
        {"slanted through both", {-0.9f, -0.9f, -1}, {0.9f, 0.6f, 3}, true, {1, 2}, {-0.45f, -0.525f, 0}},
        {"on the shared diagonal", {0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}, true, {1, 2}, {0.25f, 0.25f, 0}},
        {"on the outer edge", {1, 0.3f, -1}, {1, 0.3f, 1}, true, {1}, {1, 0.3f, 0}},
        {"just outside the outer edge", {1.001f, 0.3f, -1}, {1.001f, 0.3f, 3}, false, {-1}, {}},
        {"parallel between the quads", {-5, 0, 1}, {5, 0, 1}, false, {-1}, {}},
        {"zero length", {0.3f, 0.2f, 0}, {0.3f, 0.2f, 0}, false, {-1}, {}},
        {"short of both", {0.3f, 0.2f, -3}, {0.3f, 0.2f, -0.5f}, false, {-1}, {}},
    };
    // Running both insertion orders shows that the nearer quad wins by distance and not by its
    // place in the model.
    for (bool bFarFirst : {false, true}) {
        CObbTreeModel model;
        BuildModel(model, MakeTwoQuads(bFarFirst));
        const CMatrix4 identity;
        for (const Case& c : cases) {
            CVector3 hit(99, 99, 99);
            // A miss on a built model must write -1, so the starting value differs from that and
            // from the real ids.
            int nId = 12345;
            EXPECT_EQ(SegmentQuery(identity, model, c.start, c.end, hit, nId), c.bHit)
                << c.szWhat << (bFarFirst ? " (far quad added first)" : "");
            bool bExpectedId = false;
            for (int id : c.ids) bExpectedId = bExpectedId || id == nId;
            EXPECT_TRUE(bExpectedId) << c.szWhat << ": id " << nId;
            if (c.bHit) {
                EXPECT_NEAR(hit.x, c.hit.x, 1e-5) << c.szWhat;
                EXPECT_NEAR(hit.y, c.hit.y, 1e-5) << c.szWhat;
                EXPECT_NEAR(hit.z, c.hit.z, 1e-5) << c.szWhat;
            }
        }
    }
}

TEST(SegmentQuery, UnprocessedModelsLeaveTheIdAlone) {
    // The segment used below passes through the inside of this triangle, so a false result comes
    // from the model's state and not from the geometry.
    const double a[3] = {-1, -1, 0}, b[3] = {1, -1, 0}, c[3] = {0, 1, 0};
    CObbTreeModel fresh;
    CObbTreeModel empty;
    (void)empty.BeginModel();
    EXPECT_EQ(empty.EndModel(), 5);
    CObbTreeModel neverEnded;
    (void)neverEnded.BeginModel();
    ASSERT_EQ(neverEnded.AddTri(a, b, c, 1), 0);
    CObbTreeModel restarted;
    (void)restarted.BeginModel();
    ASSERT_EQ(restarted.AddTri(a, b, c, 1), 0);
    ASSERT_EQ(restarted.EndModel(), 0);
    // Adding after EndModel is refused with 4, and from then on the model, though built before, no
    // longer answers queries.
    ASSERT_EQ(restarted.AddTri(a, b, c, 2), 4);
    const CObbTreeModel* models[] = {&fresh, &empty, &neverEnded, &restarted};
    for (const CObbTreeModel* pModel : models) {
        CVector3 hit(7, 7, 7);
        int nId = 4321;
        EXPECT_FALSE(SegmentQuery(CMatrix4(), *pModel, {0, 0, -1}, {0, 0, 1}, hit, nId));
        // This is how a caller can tell an unready model from a miss: here the id keeps its old
        // value, whereas a miss sets it to -1.
        EXPECT_EQ(nId, 4321);
        EXPECT_EQ(hit.x, 7.0f);
    }
}

TEST(SegmentQuery, HitComesBackInWorldSpace) {
    CObbTreeModel model;
    BuildModel(model, MakeTwoQuads(false));
    const CMatrix4 world = TurnedWorld(2.0f);
    const CVector3 start = Apply(world, {0.3f, 0.2f, -1});
    const CVector3 end = Apply(world, {0.3f, 0.2f, 3});
    const CVector3 expect = Apply(world, {0.3f, 0.2f, 0});
    CVector3 hit;
    int nId = 0;
    ASSERT_TRUE(SegmentQuery(world, model, start, end, hit, nId));
    EXPECT_EQ(nId, 1);
    EXPECT_NEAR(hit.x, expect.x, 1e-4);
    EXPECT_NEAR(hit.y, expect.y, 1e-4);
    EXPECT_NEAR(hit.z, expect.z, 1e-4);
    // The same segment in model space misses: the model really was placed.
    EXPECT_FALSE(SegmentQuery(world, model, {0.3f, 0.2f, -1}, {0.3f, 0.2f, 3}, hit, nId));
    // The miss has to replace the 1 left by the query before it.
    EXPECT_EQ(nId, -1);
}

TEST(SegmentQuery, CubeIdsAreFacePlusNodeTimes20000) {
    CObbTreeModel model;
    BuildModel(model, MakeCube());
    // For each side, a segment from outside to the centre through a point near the corner (-,-)
    // of its in-plane axes (face 0), and one near (+,+) (face 1).
    for (int node = 0; node < 6; ++node) {
        const int axis = node / 2;
        const float s = node % 2 == 0 ? -1.0f : 1.0f;
        for (int face = 0; face < 2; ++face) {
            // The side's diagonal runs where the two in-plane coordinates add up to 0. The sums
            // here are -1.2 and 1.2, well clear of it, so just one face can be the answer.
            const float inPlane = face == 0 ? -0.6f : 0.6f;
            float from[3], to[3];
            from[axis] = 3 * s;
            // Ending at the centre plane keeps the opposite side out of reach, so the only
            // crossing is at s.
            to[axis] = 0;
            from[(axis + 1) % 3] = to[(axis + 1) % 3] = inPlane;
            from[(axis + 2) % 3] = to[(axis + 2) % 3] = inPlane;
            CVector3 hit;
            int nId = -7;
            ASSERT_TRUE(
                SegmentQuery(CMatrix4(), model, {from[0], from[1], from[2]}, {to[0], to[1], to[2]}, hit, nId))
                << "node " << node << " face " << face;
            // For example, face 1 of node 3, the +y side, must give 60001.
            EXPECT_EQ(nId, face + 20000 * node);
            const float got[3] = {hit.x, hit.y, hit.z};
            EXPECT_FLOAT_EQ(got[axis], s);
        }
    }
}

TEST(SegmentQuery, AgreesWithLinearScanOnATurnedSphere) {
    CObbTreeModel model;
    BuildModel(model, MakeSphere());
    ASSERT_EQ(model.GetTriangleCount(), 510);
    const CMatrix4 world = TurnedWorld(3.0f);
    CTestRandom rng(20000);
    int nHits = 0;
    for (int i = 0; i < 10000; ++i) {
        // Ends in a cube around the placed sphere (radius 3 around (10, -4, 7)), some inside it.
        auto point = [&] {
            return CVector3(float(rng.Uniform(5, 15)), float(rng.Uniform(-9, 1)), float(rng.Uniform(2, 12)));
        };
        const CVector3 start = point();
        const CVector3 end = point();
        CVector3 treeHit, scanHit;
        int nTreeId = 0, nScanId = 0;
        const bool bTree = SegmentQuery(world, model, start, end, treeHit, nTreeId);
        const bool bScan = LinearScan(world, model, start, end, scanHit, nScanId);
        // Both sides share the leaf test, so a difference points to the tree: a box wrongly
        // skipped or a nearer hit overlooked.
        ASSERT_EQ(bTree, bScan) << "segment " << i;
        // Compared on misses too, where both must have written -1.
        ASSERT_EQ(nTreeId, nScanId) << "segment " << i;
        if (!bTree) continue;
        ++nHits;
        EXPECT_NEAR(treeHit.x, scanHit.x, 1e-4) << "segment " << i;
        EXPECT_NEAR(treeHit.y, scanHit.y, 1e-4) << "segment " << i;
        EXPECT_NEAR(treeHit.z, scanHit.z, 1e-4) << "segment " << i;
    }
    // Guards against a run in which nearly all segments miss and the comparison proves little.
    EXPECT_GT(nHits, 2000) << "the segments must exercise the tree";
}

TEST(SegmentQuery, ChainTrees) {
    // Each triangle doubles the last one's size and distance, so every split cuts off one triangle
    // and the tree is as deep as the chain is long.
    auto chain = [](int nCount, double dSide) {
        std::vector<TestTriangle> tris;
        // Triangle k spans x from 2^k to 1.5 x 2^k times dSide, and the next starts at 2^(k+1), so
        // neighbours never overlap.
        double x = dSide;
        for (int k = 0; k < nCount; ++k, x *= 2.0)
            tris.push_back({{x, 0, 0}, {x * 1.5, 0, 0}, {x, 0.01 * x, 0}, k});
        return tris;
    };
    const CMatrix4 identity;
    CVector3 hit;
    int nId = 0;
    // Within float range every triangle is found, down to the bottom of the chain.
    CObbTreeModel model;
    BuildModel(model, chain(20, 1.0));
    for (int k = 0; k < 20; ++k) {
        // Scales one inner point along with the chain. For k = 3 it is (8.8, 0.008), inside the
        // triangle that runs from x = 8 to 12 and is 0.08 high at x = 8.
        const float fX = static_cast<float>(std::ldexp(1.1, k)),
                    fY = static_cast<float>(std::ldexp(0.001, k));
        ASSERT_TRUE(SegmentQuery(identity, model, {fX, fY, 1}, {fX, fY, -1}, hit, nId)) << k;
        EXPECT_EQ(nId, k);
        EXPECT_EQ(hit.z, 0.0f);
    }
    // 70 levels, far past float range at the top: the descent still ends, and a huge segment
    // through a corner of every triangle, lying in all their planes, crosses none of them.
    for (double dSide : {1.0, -1.0}) {
        // The last triangle starts at 2^69, about 5.9e20, and the square of that no longer fits a
        // float. The negative side mirrors the chain, so the growth is tried in both directions.
        CObbTreeModel deep;
        BuildModel(deep, chain(70, dSide));
        EXPECT_FALSE(SegmentQuery(identity, deep, {-1e30f, 0, 0}, {1e30f, 0, 0}, hit, nId));
        EXPECT_EQ(nId, -1);
    }
}

TEST(SegmentQuery, NanCornersAreNeverHit) {
    std::vector<TestTriangle> tris = MakeCube();
    // BuildModel expects AddTri to return 0 for these as well: corners that are NaN or infinite
    // are accepted, and it is the query that must never report them.
    tris.push_back({{NAN, 0, 0}, {0, NAN, 0}, {0, 0, 0.5}, 777});
    tris.push_back({{-0.5, -0.5, 0}, {0.5, -0.5, NAN}, {0, 0.5, 0}, 778});
    tris.push_back({{-0.5, -0.5, 0.2}, {INFINITY, -0.5, 0.2}, {0, 0.5, 0.2}, 779});
    CObbTreeModel model;
    BuildModel(model, tris);
    CVector3 hit;
    int nId = 0;
    // Straight through where the bad triangles lie, from inside the cube: nothing until the cube.
    ASSERT_TRUE(SegmentQuery(CMatrix4(), model, {0.01f, 0.01f, -0.9f}, {0.01f, 0.01f, 3}, hit, nId));
    // At (0.01, 0.01) the in-plane sum is just above 0, so the +z side is left through its face 1,
    // id 100001.
    EXPECT_EQ(nId, 1 + 20000 * 5);
    // Comes in from outside through the -x side, to show that the bad triangles do not hide good
    // ones elsewhere in the tree. Id 0 is a real hit here, not a default.
    ASSERT_TRUE(SegmentQuery(CMatrix4(), model, {-3, -0.6f, -0.6f}, {0, -0.6f, -0.6f}, hit, nId));
    EXPECT_EQ(nId, 0);
}
