/*
 * Produces the geometry and repeatable random numbers that the tests compare against. The three
 * shape functions return plain triangle lists whose ids can be worked out by hand, and BuildModel
 * feeds such a list through the model's begin, add and end steps in that order. The generator
 * keeps one 64-bit state that moves on with each draw, so results depend on the seed and on how
 * many draws came before.
 */
#include "Collision/obb/tests/ObbTestShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

std::vector<TestTriangle> MakeCube() {
    std::vector<TestTriangle> tris;
    for (int node = 0; node < 6; ++node) {
        const int axis = node / 2;
        const double s = node % 2 == 0 ? -1.0 : 1.0;
        // u and v follow axis cyclically, so u cross v points along +axis. Both faces wind
        // counter-clockwise in (u, v) whatever s is, so on the negative sides the winding normal
        // points into the cube.
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        auto corner = [&](double cu, double cv, double out[3]) {
            out[axis] = s;
            out[u] = cu;
            out[v] = cv;
        };
        TestTriangle a{}, b{};
        corner(-1, -1, a.p1);
        corner(1, -1, a.p2);
        corner(-1, 1, a.p3);
        a.nId = 0 + 20000 * node;
        corner(1, 1, b.p1);
        corner(-1, 1, b.p2);
        corner(1, -1, b.p3);
        b.nId = 1 + 20000 * node;
        tris.push_back(a);
        tris.push_back(b);
    }
    return tris;
}

std::vector<TestTriangle> MakeTwoQuads(bool bFarFirst) {
    auto quad = [](double z, int nFirstId) {
        std::vector<TestTriangle> q(2);
        q[0] = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, nFirstId};
        q[1] = {{-1, -1, z}, {1, 1, z}, {-1, 1, z}, nFirstId + 1};
        return q;
    };
    // The ids stay with their quads, so bFarFirst changes only the order of insertion: 1, 2, 3, 4
    // or 3, 4, 1, 2.
    std::vector<TestTriangle> near = quad(0, 1), far = quad(2, 3);
    std::vector<TestTriangle> tris = bFarFirst ? far : near;
    const std::vector<TestTriangle>& rest = bFarFirst ? near : far;
    tris.insert(tris.end(), rest.begin(), rest.end());
    return tris;
}

std::vector<TestTriangle> MakeSphere(int nStacks, int nSlices) {
    auto point = [&](int i, int j, double out[3]) {
        const double theta = std::numbers::pi * i / nStacks;
        // The modulo makes column nSlices reuse the angle of column 0, so the seam closes on
        // identical corners instead of ones a rounding error apart.
        const double phi = 2.0 * std::numbers::pi * (j % nSlices) / nSlices;
        out[0] = std::sin(theta) * std::cos(phi);
        out[1] = std::cos(theta);
        out[2] = std::sin(theta) * std::sin(phi);
    };
    std::vector<TestTriangle> tris;
    for (int i = 0; i < nStacks; ++i) {
        for (int j = 0; j < nSlices; ++j) {
            TestTriangle t{};
            if (i > 0) {  // the top row's upper triangle would have two equal corners
                point(i, j, t.p1);
                point(i, j + 1, t.p2);
                point(i + 1, j, t.p3);
                t.nId = static_cast<int>(tris.size());
                tris.push_back(t);
            }
            // The bottom row skips its lower triangle, whose two lower corners would both be the
            // pole. With 16 stacks and 17 slices that leaves 2 x 272 - 2 x 17 = 510.
            if (i < nStacks - 1) {
                point(i, j + 1, t.p1);
                point(i + 1, j + 1, t.p2);
                point(i + 1, j, t.p3);
                t.nId = static_cast<int>(tris.size());
                tris.push_back(t);
            }
        }
    }
    return tris;
}

void BuildModel(CObbTreeModel& model, const std::vector<TestTriangle>& tris) {
    (void)model.BeginModel();
    // A failed ASSERT returns from this function only; the calling test carries on with whatever
    // the model then holds.
    for (const TestTriangle& t : tris) ASSERT_EQ(model.AddTri(t.p1, t.p2, t.p3, t.nId), 0);
    ASSERT_EQ(model.EndModel(), 0);
}

std::uint64_t CTestRandom::Next() {
    std::uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double CTestRandom::Uniform(double lo, double hi) {
    // The shift keeps 53 bits, which a double holds exactly, and the factor is 2^-53. A draw of
    // 2^52 gives one half, so Uniform(5, 15) returns 10.
    return lo + (hi - lo) * static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}
