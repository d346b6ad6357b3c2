/*
 * Checks the two winding operations on hand-made polygons: cutting one by a plane with
 * ClipWinding, and creating the large starting square with BaseWindingForPlane. A table covers
 * each position of a polygon relative to the plane, while the recorder catches message boxes, so
 * that both their presence and their absence can be tested. Clipping works in place, so each case
 * starts from a copy.
 */
#include <gtest/gtest.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/MessageBox.h>

#include <cmath>
#include <vector>

#include "Collision/brush/Winding.h"

namespace {

// The plane holds the points p with n.Dot(p) == d; clipping keeps the side where the product is
// larger.
CBrushPlane Plane(CVector3 n, float d) {
    CBrushPlane p;
    p.m_vNormal = n;
    p.m_fDistance = d;
    return p;
}

CWinding Square() {
    CWinding w;
    // The order runs around the outline, and the expected results keep that order after a cut.
    w.m_Points = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    return w;
}

}  // namespace

TEST(ClipWinding, Table) {
    struct Case {
        const char* szWhat;
        CWinding in;
        CBrushPlane plane;
        bool bKeepOn;
        std::vector<CVector3> out;
    };
    // In "corner cut off" the corner (-1, -1) lies 0.9 in front, (1, -1) lies 0.3 behind and (-1,
    // 1) lies 0.7 behind. The cuts fall at 0.9 / 1.2 = 0.75 of the lower side, so x = 0.5, and at
    // 0.7 / 1.6 = 0.4375 of the left side, so y = 0.125.
    const Case cases[] = {
        {"all front", Square(), Plane({1, 0, 0}, -5), true, Square().m_Points},
        {"all back", Square(), Plane({1, 0, 0}, 5), true, {}},
        {"all on, keep", Square(), Plane({0, 0, 1}, 0), true, Square().m_Points},
        {"all on, no keep", Square(), Plane({0, 0, -1}, 0), false, {}},
        {"front and on", Square(), Plane({-1, 0, 0}, -1), false, Square().m_Points},
        {"back and on", Square(), Plane({1, 0, 0}, 1), true, {}},
        {"crossing, normal +1",
         Square(),
         Plane({1, 0, 0}, 0.25f),
         true,
         {{0.25f, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0.25f, 1, 0}}},
        {"crossing, normal -1",
         Square(),
         Plane({-1, 0, 0}, 0.25f),
         true,
         {{-1, -1, 0}, {-0.25f, -1, 0}, {-0.25f, 1, 0}, {-1, 1, 0}}},
        {"crossing, normal +1 on y",
         Square(),
         Plane({0, 1, 0}, -0.5f),
         true,
         {{1, -0.5f, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -0.5f, 0}}},
        {"on points make no crossing",
         CWinding{{{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}},
         Plane({1, 0, 0}, 0),
         true,
         {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"corner cut off",
         Square(),
         Plane({-0.6f, -0.8f, 0}, 0.5f),
         true,
         {{-1, -1, 0}, {0.5f, -1, 0}, {-1, 0.125f, 0}}},
    };
    platform::testing::MessageBoxRecorder boxes;
    for (const Case& c : cases) {
        CWinding w = c.in;
        // The result is true even when nothing of the winding is left; false is for overflow.
        EXPECT_TRUE(ClipWinding(w, c.plane, c.bKeepOn)) << c.szWhat;
        // Stops the test on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(w.GetCount(), static_cast<int>(c.out.size())) << c.szWhat;
        for (std::size_t i = 0; i < c.out.size(); ++i) {
            EXPECT_NEAR(w.m_Points[i].x, c.out[i].x, 1e-6) << c.szWhat << " point " << i;
            EXPECT_NEAR(w.m_Points[i].y, c.out[i].y, 1e-6) << c.szWhat << " point " << i;
            EXPECT_NEAR(w.m_Points[i].z, c.out[i].z, 1e-6) << c.szWhat << " point " << i;
        }
    }
    // The axial crossings take the distance itself, not an interpolation that could round.
    CWinding w = Square();
    ASSERT_TRUE(ClipWinding(w, Plane({1, 0, 0}, 0.1f), true));
    EXPECT_EQ(w.m_Points[0].x, 0.1f);
    EXPECT_TRUE(boxes.Entries().empty());
}

TEST(ClipWinding, OverflowKeepsEveryPointAndWarnsOnce) {
    // A 130-gon clipped across keeps all its front points plus two crossings.
    CWinding big;
    for (int i = 0; i < 130; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 130.0f;
        big.m_Points.emplace_back(std::cos(a), std::sin(a), 0.0f);
    }
    platform::testing::MessageBoxRecorder boxes;
    bool bWarned = false;
    CWinding w = big;
    // This keeps x < 0.9999. Only point 0, at x = 1, is cut off, as its neighbours lie at about
    // 0.9988. That leaves 129 points plus two crossings, 131 in all.
    EXPECT_FALSE(ClipWinding(w, Plane({-1, 0, 0}, -0.9999f), true, &bWarned));
    EXPECT_GT(w.GetCount(), 128);
    EXPECT_TRUE(bWarned);
    w = big;
    // The flag is already set, so the overflow is still returned but shows no second box.
    EXPECT_FALSE(ClipWinding(w, Plane({-1, 0, 0}, -0.9999f), true, &bWarned));
    ASSERT_EQ(boxes.Entries().size(), 1u) << "once per brush";
    EXPECT_EQ(boxes.Entries()[0].text, "ClipWinding: points exceeded estimate");
    EXPECT_EQ(boxes.Entries()[0].caption, "BSP error");
    // The mask picks the icon bits out of the message box type, so button flags don't affect the
    // comparison.
    EXPECT_EQ(boxes.Entries()[0].uType & MB_ICONMASK, MB_ICONWARNING);
    w = big;
    EXPECT_FALSE(ClipWinding(w, Plane({-1, 0, 0}, -0.9999f), true));
    EXPECT_EQ(boxes.Entries().size(), 2u) << "without a brush's flag every overflow warns";
}

TEST(BaseWindingForPlane, SquaresOnThePlane) {
    CWinding w;
    w.BaseWindingForPlane(Plane({0, 0, 1}, 5));
    // z major: up (1, 0, 0), right = up x normal = (0, -1, 0).
    const std::vector<CVector3> expect = {
        {9000, 9000, 5}, {9000, -9000, 5}, {-9000, -9000, 5}, {-9000, 9000, 5}};
    // The corners are the plane's point nearest the origin, (0, 0, 5), plus and minus 9000 along
    // up and right.
    ASSERT_EQ(w.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(w.m_Points[i].x, expect[i].x) << i;
        EXPECT_FLOAT_EQ(w.m_Points[i].y, expect[i].y) << i;
        EXPECT_FLOAT_EQ(w.m_Points[i].z, expect[i].z) << i;
    }
    const float r = 1.0f / std::sqrt(2.0f);
    for (const CBrushPlane& p : {Plane({1, 0, 0}, -3), Plane({0, -1, 0}, 2), Plane({r, r, 0}, 7),
                                 Plane({0.6f, 0.0f, 0.8f}, -1), Plane({0, 0, 0}, 0)}) {
        w.BaseWindingForPlane(p);
        ASSERT_EQ(w.GetCount(), 4);
        // Floats near 9000 are about 0.001 apart, so the tolerance has to be wider than in the
        // clipping tests. For the zero normal the product is 0 whatever the corners are.
        for (const CVector3& q : w.m_Points) EXPECT_NEAR(q.Dot(p.m_vNormal), p.m_fDistance, 0.01f);
    }
}
