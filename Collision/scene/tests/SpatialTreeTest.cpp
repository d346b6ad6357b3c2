// Building the box hierarchy and walking it against the view, a segment and a sphere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "Collision/scene/SpatialTree.h"
#include "Collision/scene/tests/BoxPlanes.h"

namespace {

using scene_test::BoxPlanes;

struct Call {
    void* item;
    int nNew, nOld;
    bool operator==(const Call&) const = default;
};

class CRecorder : public CSpatialTreeVisitor {
public:
    void OnFrustumNode(const CPlane*, CSpatialTreeNode* pNode, int nNew, int nOld) override {
        frustum.push_back({pNode->item, nNew, nOld});
    }
    void OnRayNode(const CVector3&, CVector3&, CVector3&, CSpatialTreeNode* pNode) override {
        ray.push_back(pNode->item);
    }
    void OnRangeNode(const CVector3&, float, CSpatialTreeNode* pNode) override {
        range.push_back(pNode->item);
    }
    std::vector<Call> frustum;
    std::vector<void*> ray, range;
};

void* Tag(int n) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(n + 1));
}

void InsertCube(CSpatialTree& tree, const CVector3& c, float h, int n) {
    (void)tree.Insert(CVector3(c.x - h, c.y - h, c.z - h), CVector3(c.x + h, c.y + h, c.z + h), Tag(n), 0);
}

// The items of the leaves below a node, left before right.
void Leaves(const CSpatialTreeNode* p, std::vector<void*>& out) {
    if (!p) return;
    if (p->IsLeaf()) {
        out.push_back(p->item);
        return;
    }
    Leaves(p->left, out);
    Leaves(p->right, out);
}

TEST(SpatialTreeBuild, ShapesFollowTheSplitRules) {
    struct Case {
        const char* name;
        std::vector<float> xs;       // item centres along x, insertion order
        std::vector<int> leafOrder;  // expected leaves, left to right
        int nDepth;
    };
    const Case cases[] = {
        {"one item hangs on the left", {5}, {0}, 1},
        {"two items: first left whatever the position", {50, -50}, {0, 1}, 1},
        {"two items in ascending order", {-50, 50}, {0, 1}, 1},
        {"not below the mean goes left, order kept", {0, 10, 20}, {1, 2, 0}, 2},
        {"mean split with ties on the mean going left", {0, 30, 10, 20}, {1, 3, 0, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpatialTree tree;
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            InsertCube(tree, CVector3(c.xs[i], 0, 0), 1, static_cast<int>(i));
        EXPECT_EQ(tree.Build(-1), c.nDepth);
        std::vector<void*> leaves;
        Leaves(tree.GetRoot(), leaves);
        std::vector<void*> expected;
        for (int n : c.leafOrder) expected.push_back(Tag(n));
        EXPECT_EQ(leaves, expected);
        EXPECT_EQ(tree.GetRoot()->depth, 0);
    }
    CSpatialTree single;
    InsertCube(single, CVector3(), 1, 0);
    ASSERT_EQ(single.Build(-1), 1);
    EXPECT_TRUE(single.GetRoot()->leftIsItem);
    EXPECT_EQ(single.GetRoot()->right, nullptr);
}

TEST(SpatialTreeBuild, SplitAxisIsTheLongestExtentUnlessExcluded) {
    // Spread 100 along z and 10 along x: z splits; with z excluded, x splits.
    for (int nExclude : {-1, 2}) {
        CSpatialTree tree;
        InsertCube(tree, CVector3(0, 0, 0), 1, 0);
        InsertCube(tree, CVector3(10, 0, 100), 1, 1);
        InsertCube(tree, CVector3(0, 0, 100), 1, 2);
        ASSERT_EQ(tree.Build(nExclude), 2);
        std::vector<void*> leaves;
        Leaves(tree.GetRoot(), leaves);
        if (nExclude < 0)
            EXPECT_EQ(leaves, (std::vector<void*>{Tag(1), Tag(2), Tag(0)}));
        else
            EXPECT_EQ(leaves, (std::vector<void*>{Tag(1), Tag(0), Tag(2)}));
    }
}

TEST(SpatialTreeBuild, EmptyTreeBuildsNothingAndReportsNothing) {
    CSpatialTree tree;
    EXPECT_EQ(tree.Build(-1), 0);
    EXPECT_EQ(tree.GetRoot(), nullptr);
    CRecorder rec;
    const auto planes = BoxPlanes(CVector3(-1e6, -1e6, -1e6), CVector3(1e6, 1e6, 1e6));
    tree.FrustumTest(planes.data(), &rec);
    tree.RayTrace(CVector3(-1e5, 0, 0), CVector3(1e5, 0, 0), &rec);
    tree.RangeTest(CVector3(), 1e6f, &rec);
    EXPECT_TRUE(rec.frustum.empty());
    EXPECT_TRUE(rec.ray.empty());
    EXPECT_TRUE(rec.range.empty());
}

// Every walk must reach each item exactly once.
void ExpectWalksReachAll(CSpatialTree& tree, int nItems, const CVector3& lo, const CVector3& hi) {
    CRecorder rec;
    const auto planes = BoxPlanes(lo.Subtract(CVector3(10, 10, 10)), hi.Add(CVector3(10, 10, 10)));
    tree.FrustumTest(planes.data(), &rec);
    tree.RangeTest(lo.Add(hi).Scale(0.5f), hi.Subtract(lo).LengthSq(), &rec);
    std::set<void*> frustum, range;
    for (const Call& c : rec.frustum) frustum.insert(c.item);
    range.insert(rec.range.begin(), rec.range.end());
    EXPECT_EQ(rec.frustum.size(), static_cast<std::size_t>(nItems));
    EXPECT_EQ(frustum.size(), static_cast<std::size_t>(nItems));
    EXPECT_EQ(rec.range.size(), static_cast<std::size_t>(nItems));
    EXPECT_EQ(range.size(), static_cast<std::size_t>(nItems));
}

TEST(SpatialTreeBuild, ThousandItemsOnOneCentreAreHalvedAndWalked) {
    CSpatialTree tree;
    for (int i = 0; i < 1000; ++i) InsertCube(tree, CVector3(7, 7, 7), 1, i);
    const int nDepth = tree.Build(-1);
    EXPECT_EQ(nDepth, 10);  // halving 1000 in list order: ceil(log2(1000)) levels
    std::vector<void*> leaves;
    Leaves(tree.GetRoot(), leaves);
    ASSERT_EQ(leaves.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(leaves[static_cast<std::size_t>(i)], Tag(i));
    ExpectWalksReachAll(tree, 1000, CVector3(6, 6, 6), CVector3(8, 8, 8));
    CRecorder rec;
    tree.RayTrace(CVector3(0, 7, 7), CVector3(20, 7, 7), &rec);
    EXPECT_EQ(rec.ray.size(), 1000u);
}

TEST(SpatialTreeBuild, PeelingChainIsAsDeepAsItsItems) {
    // Centres at k!: at every level the largest item alone is not below the mean, so each split
    // peels one item off. Floats hold such a chain up to 34 items.
    constexpr int kItems = 30;
    CSpatialTree tree;
    double f = 1;
    for (int k = 1; k <= kItems; ++k) {
        f *= k;
        InsertCube(tree, CVector3(static_cast<float>(f), 0, 0), 0.5f, k - 1);
    }
    EXPECT_EQ(tree.Build(-1), kItems - 1);
    // The largest item is the root's left child; the two smallest end the chain.
    EXPECT_TRUE(tree.GetRoot()->leftIsItem);
    EXPECT_EQ(tree.GetRoot()->left->item, Tag(kItems - 1));
    ExpectWalksReachAll(tree, kItems, CVector3(0, -1, -1), CVector3(3e32f, 1, 1));
}

TEST(SpatialTreeBuild, TenThousandItemsAlongALineBuildAndWalk) {
    // Growing gaps, so the mean splits are lopsided; a rebuild replaces the first tree.
    CSpatialTree tree;
    float x = 0;
    for (int i = 0; i < 10000; ++i) {
        x += 1.0f + static_cast<float>(i) * 0.01f;
        InsertCube(tree, CVector3(x, 0, 0), 0.25f, i);
    }
    const int nFirst = tree.Build(-1);
    EXPECT_EQ(tree.Build(-1), nFirst);
    EXPECT_GE(nFirst, 14);
    ExpectWalksReachAll(tree, 10000, CVector3(0, -1, -1), CVector3(x + 1, 1, 1));
    CRecorder rec;
    tree.RayTrace(CVector3(-1, 0, 0), CVector3(x + 1, 0, 0), &rec);
    EXPECT_EQ(rec.ray.size(), 10000u);
}

TEST(SpatialTreeFrustum, StatesAndCallbacksFollowTheLeafFlags) {
    // Item 0 inside, item 1 touching the right plane from outside (its far corner at distance 0),
    // item 2 cut by the top plane.
    CSpatialTree tree;
    (void)tree.Insert(CVector3(1, 1, 1), CVector3(2, 2, 2), Tag(0), 0);
    (void)tree.Insert(CVector3(9, 1, 1), CVector3(10, 2, 2), Tag(1), 0);
    (void)tree.Insert(CVector3(1, 8, 1), CVector3(2, 12, 2), Tag(2), 0);
    ASSERT_GT(tree.Build(-1), 0);
    const auto view = BoxPlanes(CVector3(0, 0, 0), CVector3(9, 10, 10));
    CRecorder rec;
    tree.FrustumTest(view.data(), &rec);
    std::vector<Call> first = rec.frustum;
    std::sort(first.begin(), first.end(), [](const Call& a, const Call& b) { return a.item < b.item; });
    EXPECT_EQ(first, (std::vector<Call>{{Tag(0), 1, 2}, {Tag(1), 2, 1}, {Tag(2), 0, 2}}));
    EXPECT_EQ(tree.GetItemNodes()[1]->flags, CSpatialTreeNode::kOutside);
    EXPECT_EQ(tree.GetItemNodes()[2]->flags, CSpatialTreeNode::kIntersecting);

    rec.frustum.clear();
    tree.FrustumTest(view.data(), &rec);
    EXPECT_TRUE(rec.frustum.empty()) << "the same view again changes nothing";

    // Widen the view: item 1 comes in (old state 2), item 2 becomes inside (old state 0).
    const auto wide = BoxPlanes(CVector3(0, 0, 0), CVector3(20, 20, 20));
    tree.FrustumTest(wide.data(), &rec);
    std::sort(rec.frustum.begin(), rec.frustum.end(),
              [](const Call& a, const Call& b) { return a.item < b.item; });
    EXPECT_EQ(rec.frustum, (std::vector<Call>{{Tag(1), 1, 2}, {Tag(2), 1, 0}}));

    // An occluder hiding everything: all leave, reporting their old states.
    CRecorder hidden;
    COccluderVolume volume;
    volume.planes[0] = CPlane(0, 0, 1, 100);
    volume.planes[1] = CPlane(0, 0, -1, -1e6f);  // not one of the bounding planes
    volume.planes[2] = CPlane(1, 0, 0, 100);
    volume.planes[3] = CPlane(-1, 0, 0, 100);
    volume.planes[4] = CPlane(0, 1, 0, 100);
    volume.planes[5] = CPlane(0, -1, 0, 100);
    hidden.m_Occluders.push_back(volume);
    tree.FrustumTest(wide.data(), &hidden);
    std::sort(hidden.frustum.begin(), hidden.frustum.end(),
              [](const Call& a, const Call& b) { return a.item < b.item; });
    EXPECT_EQ(hidden.frustum, (std::vector<Call>{{Tag(0), 2, 1}, {Tag(1), 2, 1}, {Tag(2), 2, 1}}));
    EXPECT_EQ(tree.GetRoot()->flags, CSpatialTreeNode::kOutside);
    // A second walk prunes at the root already flagged outside.
    hidden.frustum.clear();
    tree.FrustumTest(wide.data(), &hidden);
    EXPECT_TRUE(hidden.frustum.empty());
}

TEST(SpatialTreeWalks, SegmentAndSphereBoxTestsCountTouching) {
    CSpatialTreeNode node;
    node.SetBox(CVector3(0, 0, 0), CVector3(2, 2, 2));
    struct SegmentCase {
        CVector3 start, direction;
        bool bMeets;
    };
    const SegmentCase segments[] = {
        {{-1, 1, 1}, {4, 0, 0}, true},  // through
        {{-1, 2, 1}, {4, 0, 0}, true},  // along the top face: equality hits
        {{-1, 2.01f, 1}, {4, 0, 0}, false},
        {{-2, 1, 1}, {2, 0, 0}, true},            // ends on the face
        {{-2, 1, 1}, {1.9f, 0, 0}, false},        // stops short
        {{-1, -1, 1}, {2, 2, 0}, true},           // diagonal through a corner
        {{-1, 2.5f, 1}, {2, 2, 0}, false},        // above the box
        {{-1, 1.5f, 1}, {1.5f, 1.5f, 0}, false},  // passes the corner: only the cross axes see it
        {{1, 1, 1}, {0, 0, 0}, true},             // zero length inside
    };
    for (const auto& s : segments)
        EXPECT_EQ(CSpatialTree::SegmentMeetsBox(node, s.start, s.direction), s.bMeets)
            << s.start.x << "," << s.start.y << " dir " << s.direction.x << "," << s.direction.y;
    struct SphereCase {
        CVector3 centre;
        float r;
        bool bMeets;
    };
    const SphereCase spheres[] = {
        {{1, 1, 1}, 0, true},     {{5, 1, 1}, 3, true},     {{5, 1, 1}, 2.99f, false},
        {{5, 5, 1}, 4.25f, true}, {{5, 5, 1}, 4.2f, false}, {{-3, 1, 1}, 3, true},
    };
    for (const auto& s : spheres)
        EXPECT_EQ(CSpatialTree::SphereMeetsBox(node, s.centre, s.r), s.bMeets) << s.centre.x << " r " << s.r;
}

// A visitor that shortens the segment to its start at the first leaf: later leaves are pruned.
class CStopAtFirst : public CSpatialTreeVisitor {
public:
    void OnRayNode(const CVector3&, CVector3& dir, CVector3&, CSpatialTreeNode* pNode) override {
        seen.push_back(pNode->item);
        dir = CVector3();
    }
    std::vector<void*> seen;
};

TEST(SpatialTreeWalks, RayWalkGoesLeftFirstAndHonoursAShortenedSegment) {
    CSpatialTree tree;
    InsertCube(tree, CVector3(100, 0, 0), 1, 0);  // far, inserted first: the left child
    InsertCube(tree, CVector3(10, 0, 0), 1, 1);
    ASSERT_EQ(tree.Build(-1), 1);
    CRecorder rec;
    tree.RayTrace(CVector3(0, 0, 0), CVector3(200, 0, 0), &rec);
    EXPECT_EQ(rec.ray, (std::vector<void*>{Tag(0), Tag(1)}));
    CStopAtFirst stop;
    tree.RayTrace(CVector3(0, 0, 0), CVector3(200, 0, 0), &stop);
    EXPECT_EQ(stop.seen, (std::vector<void*>{Tag(0)}));
    EXPECT_EQ(tree.GetCurrentVisitor(), &stop);
}

}  // namespace
