#pragma once
// The level's box hierarchy over every placed standard and tree mesh and every terrain cell. The
// frame's frustum walk keeps the visible objects and cells up to date incrementally and hides what
// lies behind the occluders; segment queries report the first hit; sphere queries list the items
// near a body and, on request, the world triangles within the sphere.
//
// Threads: filled and built on the loading thread; queried on the main thread only after the
// level's done flag is set. The hit and range records are main-thread state, so no locks.
#include <cstdint>
#include <memory>
#include <vector>

#include "Collision/scene/SceneItem.h"
#include "Collision/scene/SpatialTree.h"
#include "Collision/scene/SpatialTreeVisitor.h"
#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"

class CStandardMeshObject;
class CTerrain;
class CTreeMeshObject;
struct ObbBox;
struct TerrainCell;

class CSceneHirerachyTree : public CSpatialTreeVisitor {
public:
    // Segment query modes: 0 only says whether anything is hit; 1 the nearest hit point and item;
    // 2 also the hit triangle's id, normal and surface code.
    static constexpr int kRayAny = 0;
    static constexpr int kRayNearest = 1;
    static constexpr int kRayTriangle = 2;
    // Sphere query modes: 0 only the items; 1 also their triangles within the sphere.
    static constexpr int kRangeItems = 0;
    static constexpr int kRangeTriangles = 1;

    CSceneHirerachyTree();
    virtual ~CSceneHirerachyTree();  // the level deletes the tree by this type; tests derive from it
    CSceneHirerachyTree(const CSceneHirerachyTree&) = delete;
    CSceneHirerachyTree& operator=(const CSceneHirerachyTree&) = delete;

    // Each inserts an item with its world box: the mesh's box through the object's world matrix,
    // or the cell's box (kind 3 when the terrain is a linked copy). The objects, cells and terrains
    // are not owned and must outlive the tree.
    void AddStandardMeshObject(CStandardMeshObject* pObject);
    void AddTreeMeshObject(CTreeMeshObject* pObject);
    void AddPatch(const CTerrain* pTerrain, TerrainCell* pCell);
    // Builds the hierarchy once after all inserts; returns its depth.
    int Generate();

    // The six planes of a CFrustum (near, far, left, right, bottom, top; normals inward).
    void FrustumTest(const CPlane* pPlanes);
    void RayTrace(const CVector3& vStart, const CVector3& vEnd, int nMode);
    void RangeTest(const CVector3& vCentre, float fRadius, int nMode);
    [[nodiscard]] bool IsSphereOccluded(const CVector3& vCentre, float fRadius) const;
    [[nodiscard]] bool IsBoxOccluded(const CBoundBox& box) const;

    void OnFrustumNode(const CPlane* pPlanes, CSpatialTreeNode* pNode, int nNewState, int nOldState) override;
    void OnRayNode(const CVector3& vStart, CVector3& vDirection, CVector3& vScratch,
                   CSpatialTreeNode* pNode) override;
    void OnRangeNode(const CVector3& vCentre, float fRadius, CSpatialTreeNode* pNode) override;

    std::unique_ptr<CSpatialTree> m_pSpatialTree;
    std::vector<std::unique_ptr<CSceneItem>> m_Items;  // insertion order
    std::vector<CSceneItem*> m_VisibleItems;
    std::int32_t m_nRayMode = 0;
    bool m_bHit = false;
    CVector3 m_vHitPoint;
    CVector3 m_vHitNormal;
    CSceneItem* m_pHitItem = nullptr;
    std::int32_t m_nTriangleId = -1;
    std::int16_t m_nSurfaceCode = -1;
    std::vector<CSceneItem*> m_RangeResults;  // reverse visiting order
    std::int32_t m_nRangeMode = 0;
    std::vector<CVector3> m_RangePoints;   // three corners per collected triangle
    std::vector<CVector3> m_RangeNormals;  // one per collected triangle
    std::vector<TerrainCell*> m_VisibleCells;

private:
    void RayMesh(CSceneItem& item, const CVector3& vStart, CVector3& vDirection);
    void RayCell(CSceneItem& item, const CVector3& vStart, CVector3& vDirection);
    void RangeMesh(const CSceneItem& item, const CVector3& vCentre, float fRadius);
    void RangeCell(const CSceneItem& item, const CVector3& vCentre, float fRadius);

    struct BoxEntry {
        const ObbBox* pBox;
        bool bInside;
    };
    std::vector<BoxEntry> m_BoxStack;  // the mesh-box descent of RangeMesh, reused
};

// The level's scene tree while a level is loaded; null otherwise.
extern CSceneHirerachyTree* g_pSceneTree;

// The box around the eight corners of box transformed by world.
[[nodiscard]] CBoundBox TransformBoundBox(const CBoundBox& box, const CMatrix4& world);
