// Strips must draw exactly the triangles of the list they came from, each with its winding: the
// groups are read back here the way the device draws them (strips alternate their winding, stitch
// triangles with a repeated index draw nothing) and compared with the input as an oriented set.
#include <kv/testing/WaitFactor.h>
#include <kv/tristrip/NvTriStrip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Tri = std::array<uint16_t, 3>;

// A triangle up to rotation: (a, b, c), (b, c, a) and (c, a, b) are one face, (a, c, b) is not.
Tri Rotated(uint16_t a, uint16_t b, uint16_t c) {
    Tri t{a, b, c};
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

bool Draws(uint16_t a, uint16_t b, uint16_t c) {
    return a != b && b != c && c != a;
}

std::vector<Tri> FromList(const std::vector<uint16_t>& list) {
    std::vector<Tri> out;
    for (size_t i = 0; i + 3 <= list.size(); i += 3)
        if (Draws(list[i], list[i + 1], list[i + 2]))
            out.push_back(Rotated(list[i], list[i + 1], list[i + 2]));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Tri> FromGroups(const PrimitiveGroup* groups, uint16_t nGroups) {
    std::vector<Tri> out;
    for (uint16_t g = 0; g < nGroups; ++g) {
        const PrimitiveGroup& group = groups[g];
        const uint16_t* p = group.indices;
        const uint32_t n = group.indexCount;
        if (group.type == PT_LIST) {
            EXPECT_EQ(n % 3, 0u);
            for (uint32_t i = 0; i + 3 <= n; i += 3)
                if (Draws(p[i], p[i + 1], p[i + 2])) out.push_back(Rotated(p[i], p[i + 1], p[i + 2]));
        } else if (group.type == PT_STRIP) {
            for (uint32_t i = 0; i + 3 <= n; ++i) {
                // Odd triangles of a strip are wound the other way round.
                const uint16_t a = p[i], b = p[i + 1], c = p[i + 2];
                if (!Draws(a, b, c)) continue;
                out.push_back(i % 2 == 0 ? Rotated(a, b, c) : Rotated(b, a, c));
            }
        } else {
            ADD_FAILURE() << "unexpected group type " << group.type;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A w x h grid of quads, two counter-clockwise triangles each.
std::vector<uint16_t> Grid(uint16_t w, uint16_t h, uint16_t first = 0) {
    std::vector<uint16_t> out;
    for (uint16_t y = 0; y < h; ++y)
        for (uint16_t x = 0; x < w; ++x) {
            const uint16_t a = first + y * (w + 1) + x, b = a + 1, c = a + (w + 1), d = c + 1;
            out.insert(out.end(), {a, c, b, b, c, d});
        }
    return out;
}

TEST(TriStrip, GroupsDrawExactlyTheListsOrientedTriangles) {
    struct Case {
        const char* szWhat;
        std::vector<uint16_t> list;
        bool bExpectStrip;  // a strip saves indices here; a single triangle cannot get shorter
    };
    std::vector<uint16_t> twoPieces = Grid(3, 2);
    const std::vector<uint16_t> second = Grid(2, 2, 100);
    twoPieces.insert(twoPieces.end(), second.begin(), second.end());
    std::vector<uint16_t> withDegenerate = Grid(2, 2);
    withDegenerate.insert(withDegenerate.begin() + 3, {4, 4, 5});
    withDegenerate.insert(withDegenerate.end(), {7, 8, 7, 1, 1, 1});
    const Case cases[] = {
        {"one triangle", {0, 1, 2}, false},
        {"one triangle, other winding", {2, 1, 0}, false},
        {"a quad", {0, 1, 2, 2, 1, 3}, true},
        {"a 6 x 5 grid", Grid(6, 5), true},
        {"a strip-hostile order", {0, 1, 2, 7, 8, 9, 2, 1, 3, 9, 8, 10, 3, 1, 4}, true},
        {"two disconnected pieces", twoPieces, true},
        {"degenerate triangles among a grid", withDegenerate, true},
        {"large indices", {65533, 65534, 65535, 65535, 65534, 65532}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        PrimitiveGroup* groups = nullptr;
        uint16_t nGroups = 0;
        ASSERT_TRUE(GenerateStrips(c.list.data(), static_cast<uint32_t>(c.list.size()), &groups, &nGroups));
        ASSERT_EQ(nGroups, 1);
        ASSERT_NE(groups, nullptr);
        EXPECT_EQ(FromGroups(groups, nGroups), FromList(c.list));
        EXPECT_EQ(groups[0].type, c.bExpectStrip ? PT_STRIP : PT_LIST);
        if (groups[0].type == PT_STRIP)
            EXPECT_LT(groups[0].indexCount, c.list.size());
        else
            EXPECT_EQ(std::vector<uint16_t>(groups[0].indices, groups[0].indices + groups[0].indexCount),
                      c.list);
        DeleteStrips(groups);
    }
}

// Lists whose cost the best cache order would square: 48,000 triangles round one vertex (a fan)
// and as many left at their zero corners (a model file that announces faces it never lists).
// Each is done in a fraction of the time that order takes, and still draws exactly its triangles.
TEST(TriStrip, ListsWithAVertexOfVeryManyCornersTakeTimeInProportion) {
    constexpr uint16_t kTriangles = 48000;
    std::vector<uint16_t> fan;
    for (uint16_t i = 1; i <= kTriangles; ++i) fan.insert(fan.end(), {0, i, static_cast<uint16_t>(i + 1)});
    const std::vector<uint16_t> zeros(3u * kTriangles, 0);
    const std::vector<uint16_t>* lists[] = {&fan, &zeros};
    for (const std::vector<uint16_t>* pList : lists) {
        const std::clock_t start = std::clock();
        PrimitiveGroup* groups = nullptr;
        uint16_t nGroups = 0;
        ASSERT_TRUE(GenerateStrips(pList->data(), static_cast<uint32_t>(pList->size()), &groups, &nGroups));
        const double fSeconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_LT(fSeconds, 1.0 * platform::testing::WaitFactor())
            << (pList == &fan ? "fan" : "zero corners");
        EXPECT_EQ(FromGroups(groups, nGroups), FromList(*pList));
        DeleteStrips(groups);
    }
}

TEST(TriStrip, RefusesWhatIsNoTriangleList) {
    const uint16_t list[7] = {0, 1, 2, 2, 1, 3, 4};
    PrimitiveGroup sentinel;
    PrimitiveGroup* groups = &sentinel;
    uint16_t nGroups = 77;
    EXPECT_FALSE(GenerateStrips(list, 7, &groups, &nGroups));  // not whole triangles
    EXPECT_FALSE(GenerateStrips(nullptr, 6, &groups, &nGroups));
    EXPECT_FALSE(GenerateStrips(list, 6, nullptr, &nGroups));
    EXPECT_FALSE(GenerateStrips(list, 6, &groups, nullptr));
    EXPECT_EQ(groups, &sentinel);  // outputs untouched on failure
    EXPECT_EQ(nGroups, 77);

    EXPECT_TRUE(GenerateStrips(list, 0, &groups, &nGroups));  // nothing to draw: no groups
    EXPECT_EQ(groups, nullptr);
    EXPECT_EQ(nGroups, 0);
    DeleteStrips(groups);
    EXPECT_EQ(PrimitiveGroup().type, PT_STRIP);
}

}  // namespace
