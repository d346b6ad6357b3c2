/*
 * Keeps a binary tree of axis-aligned boxes over inserted items and walks it for frustum, segment
 * and sphere queries. Insert only collects leaves; Build then groups them top-down under inner
 * nodes, and until it has run the queries find no root and return. Each walk uses an explicit
 * stack, drops subtrees whose box fails the test and calls the visitor at the leaves. The walks
 * share one stack, so a visitor must not start another query on the same tree from a callback.
 * Frustum states are kept in node flags between calls, which lets that walk report changes alone.
 */
#include "Collision/scene/SpatialTree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The corner of the box farthest along the plane's normal, and the one nearest its negative side.
CVector3 FarCorner(const CPlane& p, const CVector3& vMin, const CVector3& vMax) {
    // Takes max on each axis unless the normal points the negative way there: normal (1, -1, 0)
    // gives max x, min y, max z.
    return {p.a < 0 ? vMin.x : vMax.x, p.b < 0 ? vMin.y : vMax.y, p.c < 0 ? vMin.z : vMax.z};
}
CVector3 NearCorner(const CPlane& p, const CVector3& vMin, const CVector3& vMax) {
    return {p.a < 0 ? vMax.x : vMin.x, p.b < 0 ? vMax.y : vMin.y, p.c < 0 ? vMax.z : vMin.z};
}

// A box counts as hidden only if a single volume holds all of it. Testing the near corner is
// enough, because every other corner lies at least as far in front of that plane.
bool IsOccluded(const CVector3& vMin, const CVector3& vMax, const std::vector<COccluderVolume>& occluders) {
    for (const COccluderVolume& volume : occluders) {
        bool bAll = true;
        for (int nPlane : COccluderVolume::kBoundingPlanes) {
            const CPlane& p = volume.planes[nPlane];
            if (!(p.DistanceToPoint(NearCorner(p, vMin, vMax)) > 0.0f)) {
                bAll = false;
                break;
            }
        }
        if (bAll) return true;
    }
    return false;
}

float Axis(const CVector3& v, int n) {
    return n == 0 ? v.x : (n == 1 ? v.y : v.z);
}

}  // namespace

// The returned pointer stays valid as more items come in, since the list holds unique_ptrs and
// growing it moves only those. The node has no parent until the next Build.
CSpatialTreeNode* CSpatialTree::Insert(const CVector3& vMin, const CVector3& vMax, void* pItem,
                                       std::uint32_t nFlags) {
    auto pNode = std::make_unique<CSpatialTreeNode>();
    pNode->SetBox(vMin, vMax);
    pNode->item = pItem;
    pNode->tree = this;
    pNode->flags |= nFlags;
    m_ItemNodes.push_back(std::move(pNode));
    return m_ItemNodes.back().get();
}

// Returns the depth of the deepest item, counting the root as 0, so a single item gives 1. No
// items give 0 and a null root. A rebuild discards the inner nodes but keeps the item nodes.
int CSpatialTree::Build(int nExcludeAxis) {
    m_InnerNodes.clear();
    m_pRoot = nullptr;
    if (m_ItemNodes.empty()) return 0;

    // Every group is a range of this list; a split partitions its range stably, so each group
    // keeps the insertion order.
    std::vector<CSpatialTreeNode*> list;
    list.reserve(m_ItemNodes.size());
    for (const auto& p : m_ItemNodes) list.push_back(p.get());

    struct Task {
        CSpatialTreeNode* pNode;
        std::size_t nBegin, nEnd;
        int nDepth;
    };
    // Pending groups are kept here instead of recursing. Their node pointers survive the growth of
    // m_InnerNodes because each node has its own heap allocation.
    std::vector<Task> tasks;
    std::vector<CSpatialTreeNode*> below;  // scratch for the stable split
    m_InnerNodes.push_back(std::make_unique<CSpatialTreeNode>());
    m_pRoot = m_InnerNodes.back().get();
    tasks.push_back({m_pRoot, 0, list.size(), 0});
    int nMaxDepth = 0;

    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();
        CSpatialTreeNode* pNode = task.pNode;
        pNode->depth = task.nDepth;
        pNode->tree = this;
        // Starts from the group's first box, so the bounds hold the items and nothing more.
        CVector3 vMin = list[task.nBegin]->min, vMax = list[task.nBegin]->max;
        CVector3 vMean;
        for (std::size_t i = task.nBegin; i < task.nEnd; ++i) {
            const CSpatialTreeNode* p = list[i];
            vMin = {std::min(vMin.x, p->min.x), std::min(vMin.y, p->min.y), std::min(vMin.z, p->min.z)};
            vMax = {std::max(vMax.x, p->max.x), std::max(vMax.y, p->max.y), std::max(vMax.z, p->max.z)};
            vMean = vMean.Add(p->centre);
        }
        pNode->SetBox(vMin, vMax);
        const std::size_t nCount = task.nEnd - task.nBegin;
        vMean = vMean.Scale(1.0f / static_cast<float>(nCount));

        float e[3] = {vMax.x - vMin.x, vMax.y - vMin.y, vMax.z - vMin.z};
        // An excluded axis counts as having no extent, so it loses to any other axis that has
        // some.
        if (nExcludeAxis >= 0 && nExcludeAxis < 3) e[nExcludeAxis] = 0.0f;
        int nAxis = 0;
        // Picks the longest axis, and the lower one on a tie: extents 10, 4, 10 give x, and 4, 10,
        // 10 give y.
        if (e[0] < e[1])
            nAxis = e[1] < e[2] ? 2 : 1;
        else
            nAxis = e[0] < e[2] ? 2 : 0;

        std::size_t nSplit = task.nBegin + 1;  // two items: first left, second right
        if (nCount != 2) {
            // Not below the mean first, below the mean second, each in list order.
            const float fMean = Axis(vMean, nAxis);
            below.clear();
            std::size_t nOut = task.nBegin;
            // Writing in place is possible because nOut never passes i. Centres 1, 9, 2, 8 with
            // mean 5 become 9, 8, 1, 2, so the first group holds the upper half.
            for (std::size_t i = task.nBegin; i < task.nEnd; ++i) {
                if (Axis(list[i]->centre, nAxis) < fMean)
                    below.push_back(list[i]);
                else
                    list[nOut++] = list[i];
            }
            std::copy(below.begin(), below.end(), list.begin() + static_cast<std::ptrdiff_t>(nOut));
            nSplit = nOut;
            // Coincident centres put everything on one side: halve the group in list order so
            // the build progresses. (A group of one item never gets here: it is made a child.)
            if (nCount > 2 && (nSplit == task.nBegin || nSplit == task.nEnd))
                nSplit = task.nBegin + nCount / 2;
        }

        const std::size_t groups[2][2] = {{task.nBegin, nSplit}, {nSplit, task.nEnd}};
        for (int g = 0; g < 2; ++g) {
            const std::size_t nSize = groups[g][1] - groups[g][0];
            CSpatialTreeNode* pChild = nullptr;
            bool bItem = false;
            if (nSize == 1) {
                pChild = list[groups[g][0]];
                bItem = true;
                nMaxDepth = std::max(nMaxDepth, task.nDepth + 1);
            } else if (nSize > 1) {
                m_InnerNodes.push_back(std::make_unique<CSpatialTreeNode>());
                pChild = m_InnerNodes.back().get();
                tasks.push_back({pChild, groups[g][0], groups[g][1], task.nDepth + 1});
            }
            (g == 0 ? pNode->left : pNode->right) = pChild;
            (g == 0 ? pNode->leftIsItem : pNode->rightIsItem) = bItem;
        }
    }
    return nMaxDepth;
}

// Refines the state inherited from the parent. Occluders are tested even under a parent that is
// fully inside, since a volume may hide a child without hiding the parent; only the plane tests
// can be skipped there.
int CSpatialTree::ClassifyBox(const CVector3& vMin, const CVector3& vMax, const CPlane pPlanes[6],
                              const std::vector<COccluderVolume>& occluders, int nState) {
    if (nState == kStateOutside) return nState;
    if (IsOccluded(vMin, vMax, occluders)) return kStateOutside;
    if (nState == kStateInside) return nState;
    bool bInside = true;
    for (int i = 0; i < 6; ++i) {
        const CPlane& p = pPlanes[i];
        // If the corner farthest along the normal is not in front, no part of the box is. For a
        // plane at x = 10 facing +x, a box from 8 to 12 has its far corner at 2 and its near
        // corner at -2, so it intersects.
        if (!(p.DistanceToPoint(FarCorner(p, vMin, vMax)) > 0.0f)) return kStateOutside;
        if (!(p.DistanceToPoint(NearCorner(p, vMin, vMax)) > 0.0f)) bInside = false;
    }
    return bInside ? kStateInside : kStateIntersecting;
}

// Calls the visitor only for leaves whose state differs from the one in their flags, so a still
// view costs no callbacks.
void CSpatialTree::FrustumTest(const CPlane pPlanes[6], CSpatialTreeVisitor* pVisitor) {
    m_pCurrentVisitor = pVisitor;
    if (!m_pRoot || !pVisitor) return;
    m_Stack.clear();
    m_Stack.push_back({m_pRoot, kStateIntersecting});
    while (!m_Stack.empty()) {
        const WalkEntry entry = m_Stack.back();
        m_Stack.pop_back();
        CSpatialTreeNode* pNode = entry.pNode;
        const int nState = ClassifyBox(pNode->min, pNode->max, pPlanes, pVisitor->m_Occluders, entry.nState);
        std::uint32_t& f = pNode->flags;
        if (!pNode->IsLeaf()) {
            if (nState == kStateOutside) {
                // An inner node is marked outside only while that state is being passed on to its
                // children, so finding the mark means they were told before. A node marked inside
                // gets no such shortcut, because occluders can still hide part of it.
                if (f & CSpatialTreeNode::kOutside) continue;  // the whole subtree is already out
                f = (f & ~(CSpatialTreeNode::kIntersecting | CSpatialTreeNode::kInside)) |
                    CSpatialTreeNode::kOutside;
            } else if (nState == kStateInside) {
                f = (f & ~(CSpatialTreeNode::kOutside | CSpatialTreeNode::kIntersecting)) |
                    CSpatialTreeNode::kInside;
            } else {
                f = (f & ~(CSpatialTreeNode::kOutside | CSpatialTreeNode::kInside)) |
                    CSpatialTreeNode::kIntersecting;
            }
            // The right child is pushed first so that the left one is visited first.
            if (pNode->right) m_Stack.push_back({pNode->right, nState});
            if (pNode->left) m_Stack.push_back({pNode->left, nState});
            continue;
        }
        int nOld = 0;
        if (nState == kStateIntersecting) {
            if (f & CSpatialTreeNode::kIntersecting) continue;
            // The old state has to be read before the next statement overwrites the flags.
            nOld = (f & CSpatialTreeNode::kInside) ? kStateInside : kStateOutside;
            f = (f & ~(CSpatialTreeNode::kOutside | CSpatialTreeNode::kInside)) |
                CSpatialTreeNode::kIntersecting;
        } else if (nState == kStateInside) {
            if (f & CSpatialTreeNode::kInside) continue;
            nOld = (f & CSpatialTreeNode::kIntersecting) ? kStateIntersecting : kStateOutside;
            f = (f & ~(CSpatialTreeNode::kOutside | CSpatialTreeNode::kIntersecting)) |
                CSpatialTreeNode::kInside;
        } else {
            if (f & CSpatialTreeNode::kOutside) continue;
            nOld = (f & CSpatialTreeNode::kIntersecting) ? kStateIntersecting : kStateInside;
            f = (f & ~(CSpatialTreeNode::kIntersecting | CSpatialTreeNode::kInside)) |
                CSpatialTreeNode::kOutside;
        }
        pVisitor->OnFrustumNode(pPlanes, pNode, nState, nOld);
    }
}

// Separating-axis test on the segment's midpoint and half vector against the box's centre and half
// extents. Touching counts as meeting, and a zero direction reduces it to asking whether the start
// lies in the box.
bool CSpatialTree::SegmentMeetsBox(const CSpatialTreeNode& node, const CVector3& vStart,
                                   const CVector3& vDirection) {
    const CVector3 h = vDirection.Scale(0.5f);
    const CVector3 m = vStart.Add(h).Subtract(node.centre);
    const CVector3 e((node.max.x - node.min.x) * 0.5f, (node.max.y - node.min.y) * 0.5f,
                     (node.max.z - node.min.z) * 0.5f);
    const float ax = std::fabs(h.x), ay = std::fabs(h.y), az = std::fabs(h.z);
    if (std::fabs(m.x) > e.x + ax || std::fabs(m.y) > e.y + ay || std::fabs(m.z) > e.z + az) return false;
    // The box axes alone miss segments that pass a corner diagonally. From (0, 3, 0) to (3, 0, 0)
    // past a box of half extent 1 at the origin, c.z is 4.5 against a limit of 3, so they are
    // apart.
    const CVector3 c = h.Cross(m);
    if (std::fabs(c.x) > e.y * az + e.z * ay) return false;
    if (std::fabs(c.y) > e.x * az + e.z * ax) return false;
    if (std::fabs(c.z) > e.x * ay + e.y * ax) return false;
    return true;
}

// The visitor gets the direction by reference and may shorten it on a hit; later boxes are then
// tested only up to that hit.
void CSpatialTree::RayTrace(const CVector3& vStart, const CVector3& vEnd, CSpatialTreeVisitor* pVisitor) {
    m_pCurrentVisitor = pVisitor;
    if (!m_pRoot || !pVisitor) return;
    CVector3 vDirection = vEnd.Subtract(vStart);
    m_Stack.clear();
    m_Stack.push_back({m_pRoot, 0});
    while (!m_Stack.empty()) {
        CSpatialTreeNode* pNode = m_Stack.back().pNode;
        m_Stack.pop_back();
        // The visitor may have shortened the direction since this node was pushed.
        if (!SegmentMeetsBox(*pNode, vStart, vDirection)) continue;
        if (pNode->IsLeaf()) {
            CVector3 vScratch;
            pVisitor->OnRayNode(vStart, vDirection, vScratch, pNode);
            continue;
        }
        if (pNode->right) m_Stack.push_back({pNode->right, 0});
        if (pNode->left) m_Stack.push_back({pNode->left, 0});
    }
}

// Sums the squared gaps between the sphere's centre and the box over the axes where the centre
// lies outside. Gaps of 3 and 4 give 25, which a radius of 5 just meets; a centre inside the box
// gives 0.
bool CSpatialTree::SphereMeetsBox(const CSpatialTreeNode& node, const CVector3& vCentre, float fRadius) {
    const float d[3] = {node.centre.x - vCentre.x, node.centre.y - vCentre.y, node.centre.z - vCentre.z};
    const float e[3] = {(node.max.x - node.min.x) * 0.5f, (node.max.y - node.min.y) * 0.5f,
                        (node.max.z - node.min.z) * 0.5f};
    float fSum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (d[i] < -e[i])
            fSum += (e[i] + d[i]) * (e[i] + d[i]);
        else if (d[i] > e[i])
            fSum += (d[i] - e[i]) * (d[i] - e[i]);
    }
    return fSum <= fRadius * fRadius;
}

// Unlike the segment walk, nothing shrinks on the way, so each leaf whose box meets the sphere is
// reported, left before right.
void CSpatialTree::RangeTest(const CVector3& vCentre, float fRadius, CSpatialTreeVisitor* pVisitor) {
    m_pCurrentVisitor = pVisitor;
    if (!m_pRoot || !pVisitor) return;
    m_Stack.clear();
    m_Stack.push_back({m_pRoot, 0});
    while (!m_Stack.empty()) {
        CSpatialTreeNode* pNode = m_Stack.back().pNode;
        m_Stack.pop_back();
        if (!SphereMeetsBox(*pNode, vCentre, fRadius)) continue;
        if (pNode->IsLeaf()) {
            pVisitor->OnRangeNode(vCentre, fRadius, pNode);
            continue;
        }
        if (pNode->right) m_Stack.push_back({pNode->right, 0});
        if (pNode->left) m_Stack.push_back({pNode->left, 0});
    }
}
