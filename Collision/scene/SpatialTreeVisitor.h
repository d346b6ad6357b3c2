#pragma once
// The receiver of the leaves a CSpatialTree walk reaches. The base does nothing.
#include <vector>

#include "Collision/scene/OccluderVolume.h"
#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"

class CSpatialTreeNode;

class CSpatialTreeVisitor {
public:
    // A leaf whose frustum state changed: nNewState and nOldState are 0 intersecting, 1 inside,
    // 2 outside.
    virtual void OnFrustumNode(const CPlane* pPlanes, CSpatialTreeNode* pNode, int nNewState, int nOldState) {
        (void)pPlanes, (void)pNode, (void)nNewState, (void)nOldState;
    }
    // A leaf whose box the segment start..start + direction meets. The visitor may shorten (or
    // zero) the direction, which prunes the rest of the walk; vScratch is free for its use.
    virtual void OnRayNode(const CVector3& vStart, CVector3& vDirection, CVector3& vScratch,
                           CSpatialTreeNode* pNode) {
        (void)vStart, (void)vDirection, (void)vScratch, (void)pNode;
    }
    // A leaf whose box lies within fRadius of the centre.
    virtual void OnRangeNode(const CVector3& vCentre, float fRadius, CSpatialTreeNode* pNode) {
        (void)vCentre, (void)fRadius, (void)pNode;
    }

    std::vector<COccluderVolume> m_Occluders;  // read by the frustum walk

protected:
    ~CSpatialTreeVisitor() = default;  // never deleted through the base
};
