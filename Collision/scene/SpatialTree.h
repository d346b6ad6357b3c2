#pragma once
// A binary tree of axis-aligned boxes with one item per leaf, built once over the inserted items
// and walked many times: against the view (with occluders), a segment and a sphere. Build and the
// walks keep their own stacks, so an unlucky placement that makes the tree as deep as the item
// count never touches the thread's stack. Built on the loading thread; walked on the main thread
// once loading is done.
#include <cstdint>
#include <memory>
#include <vector>

#include "Collision/scene/SpatialTreeNode.h"
#include "Collision/scene/SpatialTreeVisitor.h"
#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"

class CSpatialTree {
public:
    // Walk states of the frustum walk.
    static constexpr int kStateIntersecting = 0;
    static constexpr int kStateInside = 1;
    static constexpr int kStateOutside = 2;

    CSpatialTree() = default;
    CSpatialTree(const CSpatialTree&) = delete;
    CSpatialTree& operator=(const CSpatialTree&) = delete;
    ~CSpatialTree() = default;

    // A new item node with that box and item, nFlags ORed into its flags, appended to the list.
    CSpatialTreeNode* Insert(const CVector3& vMin, const CVector3& vMax, void* pItem, std::uint32_t nFlags);
    // Builds the tree over every item node (a rebuild replaces the inner nodes) and returns the
    // greatest depth; 0 and no root without items. nExcludeAxis (0..2) is never split along; -1
    // allows all axes. Items whose centres all fall on one side of the mean are split into halves
    // in list order, so every build ends.
    int Build(int nExcludeAxis);
    // Each walk stores the visitor as the current one and walks from the root, left before right;
    // nothing is reported without a root.
    void FrustumTest(const CPlane pPlanes[6], CSpatialTreeVisitor* pVisitor);
    void RayTrace(const CVector3& vStart, const CVector3& vEnd, CSpatialTreeVisitor* pVisitor);
    void RangeTest(const CVector3& vCentre, float fRadius, CSpatialTreeVisitor* pVisitor);

    // The frustum state of a box for the walk state nState (0 or 1 test, 2 stays): occluded boxes
    // become outside; in state 0 the frustum planes decide (touching a plane is outside).
    [[nodiscard]] static int ClassifyBox(const CVector3& vMin, const CVector3& vMax, const CPlane pPlanes[6],
                                         const std::vector<COccluderVolume>& occluders, int nState);
    // Whether the segment start..start + direction meets the box (separating axes; equality hits).
    [[nodiscard]] static bool SegmentMeetsBox(const CSpatialTreeNode& node, const CVector3& vStart,
                                              const CVector3& vDirection);
    // Whether the box lies within fRadius of the centre (squared distance at most radius squared).
    [[nodiscard]] static bool SphereMeetsBox(const CSpatialTreeNode& node, const CVector3& vCentre,
                                             float fRadius);

    [[nodiscard]] CSpatialTreeNode* GetRoot() const { return m_pRoot; }
    [[nodiscard]] const std::vector<std::unique_ptr<CSpatialTreeNode>>& GetItemNodes() const {
        return m_ItemNodes;
    }
    [[nodiscard]] CSpatialTreeVisitor* GetCurrentVisitor() const { return m_pCurrentVisitor; }

private:
    struct WalkEntry {
        CSpatialTreeNode* pNode;
        int nState;
    };
    CSpatialTreeNode* m_pRoot = nullptr;
    std::vector<std::unique_ptr<CSpatialTreeNode>> m_ItemNodes;   // insertion order
    std::vector<std::unique_ptr<CSpatialTreeNode>> m_InnerNodes;  // made by Build
    CSpatialTreeVisitor* m_pCurrentVisitor = nullptr;
    std::vector<WalkEntry> m_Stack;  // reused by every walk, so walks do not allocate once grown
};
