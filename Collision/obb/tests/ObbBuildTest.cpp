/*
 * Builds small box trees and checks their shape, their fit around the triangles and the result
 * codes of the build calls, along with the moment and eigenvector helpers. BuildModel produces a
 * tree; ComposePlacements then derives model-space placements from the root down, CollectLeaves
 * gathers the triangles under a box, and BoxHolds tests corners against a placement. The tests
 * make their own models and share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Collision/obb/ObbEigen.h"
#include "Collision/obb/ObbMatrix.h"
#include "Collision/obb/ObbTreeModel.h"
#include "Collision/obb/tests/ObbTestShapes.h"

namespace {

// Placement of a box in model space, composed from the relative placements from the root down.
struct Placement {
    const ObbBox* pBox;
    // The columns are the box axes, which is how BoxHolds and ExpectOrthonormal read it.
    double R[3][3];
    double T[3];
};

// Works from m_Rotation and m_Position alone, so the cube test can hold the result against the
// model-space values the build stored. The root's relative placement is already in model space; a
// child gets R = parent R x own rotation and T = parent R x own position + parent T. The model
// must have been built, since the root is read unchecked.
std::vector<Placement> ComposePlacements(const CObbTreeModel& model) {
    std::vector<Placement> out;
    const ObbBox* pRoot = model.GetBoxes();
    Placement root{pRoot, {}, {}};
    for (int i = 0; i < 3; ++i) {
        root.T[i] = pRoot->m_Position[i];
        for (int j = 0; j < 3; ++j) root.R[i][j] = pRoot->m_Rotation[i][j];
    }
    std::vector<Placement> pending{root};
    while (!pending.empty()) {
        // A copy, not a reference: pop_back ends the element's life, and the pushes below may move
        // the vector's storage.
        const Placement p = pending.back();
        pending.pop_back();
        out.push_back(p);
        if (p.pBox->IsLeaf()) continue;
        for (const ObbBox* pChild : {p.pBox->m_pFirst, p.pBox->m_pSecond}) {
            Placement c{pChild, {}, {}};
            for (int i = 0; i < 3; ++i) {
                c.T[i] = p.T[i];
                for (int k = 0; k < 3; ++k) c.T[i] += p.R[i][k] * pChild->m_Position[k];
                for (int j = 0; j < 3; ++j) {
                    c.R[i][j] = 0;
                    for (int k = 0; k < 3; ++k) c.R[i][j] += p.R[i][k] * pChild->m_Rotation[k][j];
                }
            }
            pending.push_back(c);
        }
    }
    return out;
}

// Appends to out without clearing it, one entry per leaf, so a triangle held by two leaves would
// show up twice in the count. The explicit stack keeps a very deep tree off the thread's stack.
void CollectLeaves(const ObbBox* pBox, std::vector<const ObbTriangle*>& out) {
    std::vector<const ObbBox*> pending{pBox};
    while (!pending.empty()) {
        const ObbBox* p = pending.back();
        pending.pop_back();
        if (p->IsLeaf()) {
            out.push_back(p->m_pTriangle);
        } else {
            pending.push_back(p->m_pFirst);
            pending.push_back(p->m_pSecond);
        }
    }
}

// Whether the corner lies in the box placed by (R, T), up to a rounding margin.
bool BoxHolds(const double R[3][3], const double T[3], const double e[3], const double p[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        double d = 0;
        // Projects the offset from the centre onto one box axis, a column of R.
        for (int i = 0; i < 3; ++i) d += (p[i] - T[i]) * R[i][axis];
        // The margin is needed for flat boxes: with a half extent of 0, rounding alone would push
        // a triangle's own corners outside.
        if (std::fabs(d) > e[axis] + 1e-9) return false;
    }
    return true;
}

// The dot product of each column pair must be 1 on the diagonal (unit length) and 0 elsewhere
// (right angles). Handedness is not checked.
void ExpectOrthonormal(const double R[3][3], const char* szWhat) {
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const double d = R[0][a] * R[0][b] + R[1][a] * R[1][b] + R[2][a] * R[2][b];
            EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-9) << szWhat << " columns " << a << ", " << b;
        }
}

double Length(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

}  // namespace

TEST(ObbBuild, OneTriangleIsARootLeafAlongItsLongestEdge) {
    // Each row makes a different edge the longest: e12 = p1 - p2, e23 = p2 - p3, e31 = p3 - p1.
    struct Case {
        const char* szWhat;
        TestTriangle tri;
        // The expected first axis, compared with its sign, so the direction of the edge difference
        // matters. In the first row p1 - p2 = (-5, 0, 0), which gives (-1, 0, 0) and not (1, 0,
        // 0).
        double longest[3];
    };
    const Case cases[] = {
        {"e12 longest", {{0, 0, 0}, {5, 0, 0}, {1, 1, 0}, 7}, {-1, 0, 0}},
        {"e23 longest", {{1, 0, 3}, {0, 0, 0}, {0, 0, 6}, 7}, {0, 0, -1}},
        {"e31 longest", {{0, 3, 0}, {1, 1, 1}, {0, -4, 0}, 7}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        CObbTreeModel model;
        BuildModel(model, {c.tri});
        const ObbBox& root = model.GetBoxes()[0];
        ASSERT_TRUE(root.IsLeaf()) << c.szWhat;
        ASSERT_EQ(root.m_pTriangle, &model.GetTriangles()[0]) << c.szWhat;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(root.m_Rotation[i][0], c.longest[i], 1e-12) << c.szWhat;
        ExpectOrthonormal(root.m_Rotation, c.szWhat);
        EXPECT_NEAR(root.m_Extents[2], 0.0, 1e-12) << c.szWhat << ": flat across the triangle";
        for (const double* p : {c.tri.p1, c.tri.p2, c.tri.p3})
            EXPECT_TRUE(BoxHolds(root.m_Rotation, root.m_Position, root.m_Extents, p)) << c.szWhat;
    }
}

// Whatever the geometry, triangle 0 must go to the first child and triangle 1 to the second, which
// is why the far pair is also tried in reverse.
TEST(ObbBuild, TwoTrianglesGoOneToEachChild) {
    const TestTriangle a = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10};
    const TestTriangle b = {{50, 3, 0}, {51, 3, 0}, {50, 4, 0}, 11};
    // The corners of a in another order, so both centroids are (1/3, 1/3, 0) and no split value
    // could separate them.
    const TestTriangle sameCentroid = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 12};
    const struct {
        const char* szWhat;
        std::vector<TestTriangle> tris;
    } cases[] = {
        {"far apart", {a, b}},
        {"far apart, reversed", {b, a}},
        {"same centroid", {a, sameCentroid}},
        {"the same triangle twice", {a, a}},
    };
    for (const auto& c : cases) {
        CObbTreeModel model;
        BuildModel(model, c.tris);
        const ObbBox& root = model.GetBoxes()[0];
        ASSERT_FALSE(root.IsLeaf()) << c.szWhat;
        ASSERT_TRUE(root.m_pFirst->IsLeaf()) << c.szWhat;
        ASSERT_TRUE(root.m_pSecond->IsLeaf()) << c.szWhat;
        // Compares addresses in the model's array, not ids: in the last case both triangles carry
        // id 10 and only the address tells them apart.
        EXPECT_EQ(root.m_pFirst->m_pTriangle, &model.GetTriangles()[0]) << c.szWhat;
        EXPECT_EQ(root.m_pSecond->m_pTriangle, &model.GetTriangles()[1]) << c.szWhat;
    }
}

TEST(ObbBuild, EqualCentroidProjectionsHalveTheList) {
    // Triangles about one shared centroid, the origin, where every sum and mean is exactly 0: no
    // centroid projects below the split value.
    for (int n : {3, 4, 5, 8}) {
        std::vector<TestTriangle> tris;
        for (int k = 0; k < n; ++k) {
            const double u[3] = {1.0 + k, 2.0, -1.0 * k}, v[3] = {-2.0, 1.0 + 2 * k, 3.0};
            TestTriangle t{};
            for (int i = 0; i < 3; ++i) {
                t.p1[i] = u[i];
                t.p2[i] = v[i];
                // The third corner cancels the other two. For k = 1 the corners are (2, 2, -1),
                // (-2, 3, 3) and (0, -5, -2), which add up to 0 on each axis; with such small
                // whole numbers nothing is lost to rounding.
                t.p3[i] = -u[i] - v[i];
            }
            t.nId = k;
            tris.push_back(t);
        }
        CObbTreeModel model;
        BuildModel(model, tris);
        std::vector<const ObbTriangle*> first, second;
        CollectLeaves(model.GetBoxes()[0].m_pFirst, first);
        CollectLeaves(model.GetBoxes()[0].m_pSecond, second);
        // An odd count leaves the extra triangle to the second child: 5 triangles split into 2 and
        // 3.
        EXPECT_EQ(first.size(), static_cast<std::size_t>(n / 2)) << n << " triangles";
        EXPECT_EQ(second.size(), static_cast<std::size_t>(n - n / 2)) << n << " triangles";
    }
}

TEST(ObbBuild, ZeroAreasTakeTheSmallestNonZeroArea) {
    const struct {
        const char* szWhat;
        std::vector<double> areas;
        // A zero takes the smallest non-zero area of the list, 0.5 in the first row, or 1 when
        // there is none; other areas stay as they are.
        std::vector<double> expect;
    } cases[] = {
        {"mixed", {0.0, 2.0, 0.5, 0.0, 3.0}, {0.5, 2.0, 0.5, 0.5, 3.0}},
        {"all zero", {0.0, 0.0}, {1.0, 1.0}},
        {"none zero", {4.0, 0.25}, {4.0, 0.25}},
    };
    for (const auto& c : cases) {
        std::vector<ObbMoment> moments(c.areas.size());
        for (std::size_t i = 0; i < moments.size(); ++i) moments[i].m_dArea = c.areas[i];
        GiveZeroAreasStandIn(moments.data(), static_cast<int>(moments.size()));
        for (std::size_t i = 0; i < moments.size(); ++i)
            EXPECT_EQ(moments[i].m_dArea, c.expect[i]) << c.szWhat << " #" << i;
    }
    // The moment of a zero-area triangle: plain corner sums, no area factor.
    ObbMoment m;
    // The corners lie on one line through the origin, so the area is exactly 0. The [1][2] sum is
    // then the plain y x z total, 0 + 6 + 24 = 30, and the centroid's x is (0 + 1 + 2) / 3 = 1.
    const double p1[3] = {0, 0, 0}, p2[3] = {1, 2, 3}, p3[3] = {2, 4, 6};
    ComputeMoment(m, p1, p2, p3);
    EXPECT_EQ(m.m_dArea, 0.0);
    EXPECT_DOUBLE_EQ(m.m_Sums[1][2], 2 * 3 + 4 * 6);
    EXPECT_DOUBLE_EQ(m.m_Centroid[0], 1.0);
}

// Lines and points have no normal to take an axis from, and normalising a zero vector would give
// NaN. The boxes must still have orthonormal axes and finite extents, where 0 is allowed, and
// every box must hold all corners of the triangles below it, not just a leaf its own.
TEST(ObbBuild, DegenerateTrianglesGetValidBoxes) {
    const struct {
        const char* szWhat;
        std::vector<TestTriangle> tris;
    } cases[] = {
        {"a line among good triangles",
         {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},
          {{3, 3, 3}, {4, 4, 4}, {5, 5, 5}, 1},
          {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, 2}}},
        {"only lines", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0}, {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, 1}}},
        {"a point", {{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, 0}}},
        {"two equal corners", {{{1, 0, 0}, {1, 0, 0}, {0, 3, 0}, 0}, {{9, 9, 9}, {8, 9, 9}, {9, 8, 9}, 1}}},
    };
    for (const auto& c : cases) {
        CObbTreeModel model;
        BuildModel(model, c.tris);
        for (const Placement& p : ComposePlacements(model)) {
            ExpectOrthonormal(p.R, c.szWhat);
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(std::isfinite(p.pBox->m_Extents[i]) && p.pBox->m_Extents[i] >= 0) << c.szWhat;
            std::vector<const ObbTriangle*> below;
            CollectLeaves(p.pBox, below);
            for (const ObbTriangle* t : below)
                for (const double* q : {t->m_P1, t->m_P2, t->m_P3})
                    EXPECT_TRUE(BoxHolds(p.R, p.T, p.pBox->m_Extents, q)) << c.szWhat << " id " << t->m_nId;
        }
    }
}

// Walks one model through its states in order; each expectation depends on the calls before it.
TEST(ObbBuild, StateCodes) {
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
    CObbTreeModel model;
    EXPECT_EQ(model.GetBuildState(), CObbTreeModel::kStateNone);
    EXPECT_EQ(model.BeginModel(), 0);
    EXPECT_EQ(model.BeginModel(), 4) << "begun twice";
    EXPECT_EQ(model.GetBuildState(), CObbTreeModel::kStateBegun);
    EXPECT_EQ(model.EndModel(), 5) << "no triangles";
    EXPECT_EQ(model.GetBuildState(), CObbTreeModel::kStateBegun);
    EXPECT_EQ(model.GetBoxes(), nullptr);

    // Five copies of one triangle share a centroid, so the build must also cope with a list that
    // no split value divides.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(model.AddTri(a, b, c, i), 0);
    EXPECT_EQ(model.GetTriangleCount(), 5);
    EXPECT_EQ(model.EndModel(), 0);
    EXPECT_EQ(model.GetBuildState(), CObbTreeModel::kStateProcessed);
    // Twice the triangle count is allocated, while five leaves and the four inner boxes above them
    // use nine.
    EXPECT_EQ(model.GetBoxCount(), 10);

    EXPECT_EQ(model.AddTri(c, b, a, 99), 4) << "after the build";
    EXPECT_EQ(model.GetBuildState(), CObbTreeModel::kStateBegun);
    // The five earlier triangles are gone and just the new one remains. An ASSERT, because the
    // next line reads element 0.
    ASSERT_EQ(model.GetTriangleCount(), 1);
    EXPECT_EQ(model.GetTriangles()[0].m_nId, 99);
    EXPECT_EQ(model.GetBoxes(), nullptr);
    EXPECT_EQ(model.BeginModel(), 4) << "the afresh model counts as begun";

    // A build after a finished build: begin is allowed at any time and answers 0.
    CObbTreeModel other;
    ASSERT_EQ(other.BeginModel(), 0);
    ASSERT_EQ(other.AddTri(a, b, c, 1), 0);
    ASSERT_EQ(other.EndModel(), 0);
    // The state was processed, not begun, so the answer is 0 and not 4, and the old triangle is
    // dropped.
    EXPECT_EQ(other.BeginModel(), 0);
    EXPECT_EQ(other.GetTriangleCount(), 0);
}

TEST(ObbBuild, JacobiMatchesKnownEigenvalues) {
    // A = Q diag(1, 2.5, 7) Q^T with Q a turn about a slanted axis.
    const double lambda[3] = {1.0, 2.5, 7.0};
    // Q is the rotation matrix for 0.6 radians about this unit axis. Its columns become the
    // eigenvectors of A, with lambda as their eigenvalues.
    const double axis[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    const double ang = 0.6, c = std::cos(ang), s = std::sin(ang), t = 1 - c;
    const double Q[3][3] = {
        {c + t * axis[0] * axis[0], t * axis[0] * axis[1] - s * axis[2], t * axis[0] * axis[2] + s * axis[1]},
        {t * axis[0] * axis[1] + s * axis[2], c + t * axis[1] * axis[1], t * axis[1] * axis[2] - s * axis[0]},
        {t * axis[0] * axis[2] - s * axis[1], t * axis[1] * axis[2] + s * axis[0],
         c + t * axis[2] * axis[2]}};
    double A[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            A[i][j] = 0;
            for (int k = 0; k < 3; ++k) A[i][j] += Q[i][k] * lambda[k] * Q[j][k];
        }
    double V[3][3], d[3];
    const int nSweeps = JacobiEigen(A, V, d);
    EXPECT_GE(nSweeps, 2);
    EXPECT_LE(nSweeps, 10);
    // The eigenvalues may come out in any order, so they are sorted before being compared with the
    // ascending lambda. A multiset would also keep equal values, which a set would merge.
    std::multiset<double> got(d, d + 3);
    auto it = got.begin();
    for (double l : lambda) EXPECT_NEAR(*it++, l, 1e-9);
    for (int k = 0; k < 3; ++k)  // A v = d v for each column
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(A[i][0] * V[0][k] + A[i][1] * V[1][k] + A[i][2] * V[2][k], d[k] * V[i][k], 1e-9);
    ExpectOrthonormal(V, "eigenvectors");

    double R[3][3];
    EXPECT_EQ(EigenAndSort(R, A), nSweeps);
    const double v0[3] = {R[0][0], R[1][0], R[2][0]};
    // Tests A v = 7 v instead of comparing with a column of Q, because an eigenvector's sign is
    // free and -v passes as well.
    for (int i = 0; i < 3; ++i)  // the first column belongs to the largest eigenvalue
        EXPECT_NEAR(A[i][0] * v0[0] + A[i][1] * v0[1] + A[i][2] * v0[2], 7.0 * v0[i], 1e-9);

    const double diag[3][3] = {{2, 0, 0}, {0, 9, 0}, {0, 0, 4}};
    EXPECT_EQ(EigenAndSort(R, diag), 1) << "already diagonal: stops in the first sweep";
    EXPECT_EQ(R[1][0], 1.0) << "the largest (9, second column) moved first";
    // The largest value trades places with the first: 2, 9, 4 becomes 9, 2, 4. The second column
    // therefore belongs to 2, not to 4 as it would in a full descending sort.
    EXPECT_EQ(R[0][1], 1.0);

    // Comparisons with NaN are false, so a convergence test cannot succeed and only the sweep
    // limit of 50 ends the loop.
    const double bad[3][3] = {{NAN, 1, 0}, {1, 2, 0}, {0, 0, 1}};
    // Capturing has to start before the call that prints; GetCapturedStderr ends it and returns
    // the text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(JacobiEigen(bad, V, d), 50) << "never converges";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "eigen: too many iterations in Jacobi transform (50).\n");
}

TEST(ObbBuild, CubeBoxesHoldTheirTrianglesAndCompose) {
    CObbTreeModel model;
    BuildModel(model, MakeCube());
    const std::vector<Placement> placements = ComposePlacements(model);
    EXPECT_EQ(placements.size(), 23u) << "12 leaves and 11 inner boxes";
    std::set<int> ids;
    for (const Placement& p : placements) {
        const ObbBox& box = *p.pBox;
        ExpectOrthonormal(box.m_Rotation, "relative rotation");
        for (int i = 0; i < 3; ++i) {
            // The stored model-space placement must match the one composed independently from the
            // relative placements.
            EXPECT_NEAR(box.m_ModelCentre[i], p.T[i], 1e-12);
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(box.m_ModelRotation[i][j], p.R[i][j], 1e-12);
        }
        std::vector<const ObbTriangle*> below;
        CollectLeaves(&box, below);
        for (const ObbTriangle* t : below)
            for (const double* q : {t->m_P1, t->m_P2, t->m_P3})
                EXPECT_TRUE(BoxHolds(p.R, p.T, box.m_Extents, q)) << "triangle " << t->m_nId;
        if (box.IsLeaf()) ids.insert(box.m_pTriangle->m_nId);
    }
    // Twelve distinct ids from twelve leaves: no triangle was lost and none was placed twice.
    EXPECT_EQ(ids.size(), 12u);
    const ObbBox& root = model.GetBoxes()[0];
    // Half extents of (1, 1, 1) have length sqrt(3). Comparing the length avoids relying on the
    // order of the box axes.
    EXPECT_NEAR(Length(root.m_Extents), std::sqrt(3.0), 1e-9) << "the root box is the cube itself";
}

// Size has to grow along with distance. Ten positions 1, 2, 4 up to 512 have a plain mean of about
// 102, with three of them above it; areas grow fourfold per step, and weighting by them moves the
// mean to about 439, with only 512 above it.
TEST(ObbBuild, GeometricChainBuildsADeepTree) {
    // Each triangle doubles the last one's size and distance, so the mean always lies between the
    // biggest triangle and the rest: every split cuts off one triangle.
    constexpr int kCount = 100;
    std::vector<TestTriangle> tris;
    double x = 1.0;
    for (int k = 0; k < kCount; ++k, x *= 2.0)
        tris.push_back({{x, 0, 0}, {x * 1.5, 0, 0}, {x, 0.01 * x, 0}, k});
    CObbTreeModel model;
    BuildModel(model, tris);
    int nDepth = 0;
    // Follows the child that is not a leaf, counting the inner boxes on the way. At the last inner
    // box both children are leaves, so the step to the second one ends the loop. With one triangle
    // cut off per split, 100 triangles give 99 levels.
    for (const ObbBox* p = &model.GetBoxes()[0]; !p->IsLeaf();
         p = p->m_pFirst->IsLeaf() ? p->m_pSecond : p->m_pFirst)
        ++nDepth;
    EXPECT_EQ(nDepth, kCount - 1);
}

// Only the end of the build and the number of leaves are checked, since boxes around NaN or
// infinite corners have no meaningful size. Each triangle, the two bad ones included, must still
// get a leaf of its own.
TEST(ObbBuild, NanCornersStillEndTheBuild) {
    std::vector<TestTriangle> tris = MakeCube();
    tris.push_back({{NAN, 0, 0}, {1, NAN, 0}, {0, 0, 1}, 777});
    tris.push_back({{INFINITY, 0, 0}, {1, 1, 0}, {0, 0, 1}, 778});
    CObbTreeModel model;
    BuildModel(model, tris);
    std::vector<const ObbTriangle*> leaves;
    CollectLeaves(&model.GetBoxes()[0], leaves);
    EXPECT_EQ(leaves.size(), tris.size());
}
