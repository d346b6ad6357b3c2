#pragma once
// One node of a CSpatialTree: an axis-aligned box with two children, or a leaf holding one item.
#include <cstdint>

#include "engine/math/Vector3.h"

class CSpatialTree;

class CSpatialTreeNode {
public:
    // Frustum states of the last frustum walk; none of them before the first.
    static constexpr std::uint32_t kOutside = 0x40;
    static constexpr std::uint32_t kIntersecting = 0x80;
    static constexpr std::uint32_t kInside = 0x100;

    // Sets min and max and recomputes the centre.
    void SetBox(const CVector3& vMin, const CVector3& vMax) {
        min = vMin;
        max = vMax;
        centre = CVector3((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    }
    [[nodiscard]] bool IsLeaf() const { return left == nullptr && right == nullptr; }

    CVector3 centre;
    CVector3 max;
    CVector3 min;
    std::uint32_t flags = 0;
    CSpatialTreeNode* left = nullptr;
    CSpatialTreeNode* right = nullptr;
    bool leftIsItem = false;  // the child is an item node, owned by the tree's item-node list
    bool rightIsItem = false;
    void* item = nullptr;  // the user's item on an item node
    CSpatialTree* tree = nullptr;
    std::int32_t depth = 0;
};
