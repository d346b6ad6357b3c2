/*
 * Wraps placed meshes and terrain cells as boxed items, hands them to a spatial tree and receives
 * that tree's callbacks while it walks. The tree culls by box; the ray and range callbacks here
 * then work on triangles and leave the outcome in members that the caller reads once the query
 * returns. Items are added first, Generate then links them, and the three queries come after that.
 * Ray records start afresh with each query, whereas the visible lists carry over from one frustum
 * walk to the next and are patched by state changes. The occlusion checks at the end walk no tree.
 */
#include "Collision/scene/SceneHirerachyTree.h"

#include <algorithm>
#include <cmath>

#include "Collision/obb/SegmentQuery.h"
#include "Collision/scene/SquaredDistancePointTriangle.h"
#include "engine/profiler/ProfilerScope.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"
#include "models/terrain/Terrain.h"

CSceneHirerachyTree* g_pSceneTree = nullptr;

namespace {

constexpr char kFrustumSample[] = "CSceneHirerachyTree::FrustumTest";
constexpr char kRaySample[] = "CSceneHirerachyTree::RayTrace";
constexpr char kRangeSample[] = "CSceneHirerachyTree::RangeTest";

// Drops the fourth component without dividing by it, so the matrix has to be affine.
CVector3 TransformPoint(const CMatrix4& m, const CVector3& v) {
    const CVector4 r = m.Transform(v);
    return {r.x, r.y, r.z};
}

CVector3 FromDoubles(const double p[3]) {
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

// The owner is a void pointer, so it is cast back to its concrete type before it converts to the
// shared base; casting straight to the base could give a wrong address. Terrain cells yield null,
// which OnFrustumNode uses to tell them from meshes.
CStaticObject* StaticObjectOf(const CSceneItem& item) {
    if (item.kind == CSceneItem::kKindStandardMesh) return static_cast<CStandardMeshObject*>(item.owner);
    if (item.kind == CSceneItem::kKindTreeMesh) return static_cast<CTreeMeshObject*>(item.owner);
    return nullptr;
}

// The node list whose faces a mesh object's triangle ids below the pass-through range index.
const std::vector<std::unique_ptr<CMeshNode>>* SolidNodesOf(const CSceneItem& item) {
    if (item.kind == CSceneItem::kKindStandardMesh) {
        const auto* pObject = static_cast<const CStandardMeshObject*>(item.owner);
        return pObject->m_pStandardMesh ? &pObject->m_pStandardMesh->m_Lods : nullptr;
    }
    // Every kind but a standard mesh lands here, so a terrain cell must not be passed in: its
    // owner would be cast to the wrong type.
    const auto* pObject = static_cast<const CTreeMeshObject*>(item.owner);
    return pObject->m_pTreeMesh ? &pObject->m_pTreeMesh->m_SolidNodes : nullptr;
}

// Null means there is nothing to test against. Such an object still sits in the scene tree and can
// become visible, but yields no ray hits or range triangles.
const CObbTreeModel* ModelOf(const CStaticObject& object) {
    if (!object.m_pMesh || !object.m_pMesh->m_pObbTree) return nullptr;
    return object.m_pMesh->m_pObbTree.get();
}

bool IsFinite(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The result stays axis-aligned, so it grows under rotation: a 2 by 2 square turned by 45 degrees
// gets a box about 2.83 wide.
CBoundBox TransformBoundBox(const CBoundBox& box, const CMatrix4& world) {
    CBoundBox out;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose max or min per axis; i = 5 (binary 101) takes max x, min y and max
        // z.
        const CVector3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                              (i & 4) ? box.max.z : box.min.z);
        const CVector3 p = TransformPoint(world, corner);
        // The first corner seeds both ends, so the box does not get stretched to include the
        // origin.
        if (i == 0) {
            out.min = out.max = p;
            continue;
        }
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
    }
    return out;
}

CSceneHirerachyTree::CSceneHirerachyTree() : m_pSpatialTree(std::make_unique<CSpatialTree>()) {}

CSceneHirerachyTree::~CSceneHirerachyTree() = default;

// The world box is taken once, from the matrix as it is now; moving the object later does not
// update the item or its leaf. A null object or one without a mesh is left out.
void CSceneHirerachyTree::AddStandardMeshObject(CStandardMeshObject* pObject) {
    if (!pObject || !pObject->m_pMesh) return;
    const CBoundBox box = TransformBoundBox(pObject->m_pMesh->m_Box, pObject->m_Transform.world);
    auto pItem = std::make_unique<CSceneItem>();
    pItem->min = box.min;
    pItem->max = box.max;
    pItem->kind = CSceneItem::kKindStandardMesh;
    pItem->owner = pObject;
    // The tree keeps this raw pointer. It survives the move into m_Items below, because moving a
    // unique_ptr hands over ownership and leaves the item at its address.
    pItem->node = m_pSpatialTree->Insert(box.min, box.max, pItem.get(), 0);
    // Read before the push, so the size is the slot the item is about to take: 0 for the first
    // one.
    pItem->index = static_cast<std::int32_t>(m_Items.size());
    m_Items.push_back(std::move(pItem));
}

void CSceneHirerachyTree::AddTreeMeshObject(CTreeMeshObject* pObject) {
    if (!pObject || !pObject->m_pMesh) return;
    const CBoundBox box = TransformBoundBox(pObject->m_pMesh->m_Box, pObject->m_Transform.world);
    auto pItem = std::make_unique<CSceneItem>();
    pItem->min = box.min;
    pItem->max = box.max;
    pItem->kind = CSceneItem::kKindTreeMesh;
    pItem->owner = pObject;
    pItem->node = m_pSpatialTree->Insert(box.min, box.max, pItem.get(), 0);
    pItem->index = static_cast<std::int32_t>(m_Items.size());
    m_Items.push_back(std::move(pItem));
}

// The cell's bounds are used as they stand, with no matrix applied. The terrain is stored beside
// the cell because the ray and range code needs its grid sizes and patches.
void CSceneHirerachyTree::AddPatch(const CTerrain* pTerrain, TerrainCell* pCell) {
    if (!pTerrain || !pCell) return;
    auto pItem = std::make_unique<CSceneItem>();
    pItem->min = CVector3(pCell->minX, pCell->minY, pCell->minZ);
    pItem->max = CVector3(pCell->maxX, pCell->maxY, pCell->maxZ);
    // The linked kind takes part in visibility and in the range item list, but OnRayNode and
    // OnRangeNode run no triangle tests on it.
    pItem->kind = pTerrain->linked ? CSceneItem::kKindLinkedTerrainCell : CSceneItem::kKindTerrainCell;
    pItem->owner = pCell;
    pItem->terrain = pTerrain;
    pItem->node = m_pSpatialTree->Insert(pItem->min, pItem->max, pItem.get(), 0);
    pItem->index = static_cast<std::int32_t>(m_Items.size());
    m_Items.push_back(std::move(pItem));
}

int CSceneHirerachyTree::Generate() {
    // The argument of -1 excludes no axis, so groups may be split along x, y or z.
    return m_pSpatialTree->Build(-1);
}

void CSceneHirerachyTree::FrustumTest(const CPlane* pPlanes) {
    CProfilerScope sample(kFrustumSample);
    m_pSpatialTree->FrustumTest(pPlanes, this);
}

// Called for a leaf only when its state has changed, so both visible lists must persist between
// walks. An occluded leaf arrives here as outside, just like one beyond the frustum planes.
void CSceneHirerachyTree::OnFrustumNode(const CPlane* pPlanes, CSpatialTreeNode* pNode, int nNewState,
                                        int nOldState) {
    (void)pPlanes;
    auto* pItem = static_cast<CSceneItem*>(pNode->item);
    if (!pItem) return;
    const bool bSeen = nNewState != CSpatialTree::kStateOutside;
    if (pItem->kind == CSceneItem::kKindTerrainCell || pItem->kind == CSceneItem::kKindLinkedTerrainCell) {
        auto* pCell = static_cast<TerrainCell*>(pItem->owner);
        // Taken out before it may be added again, so a cell going from intersecting to inside
        // appears once, though it moves to the back of the list.
        const auto it = std::find(m_VisibleCells.begin(), m_VisibleCells.end(), pCell);
        if (it != m_VisibleCells.end()) m_VisibleCells.erase(it);
        pCell->visible = bSeen ? 1 : 0;
        if (bSeen) m_VisibleCells.push_back(pCell);
    }
    CStaticObject* pObject = StaticObjectOf(*pItem);
    if (!bSeen) {
        m_VisibleItems.erase(std::remove(m_VisibleItems.begin(), m_VisibleItems.end(), pItem),
                             m_VisibleItems.end());
        if (pObject) pObject->m_nVisible = 0;
    } else if (nOldState == CSpatialTree::kStateOutside) {
        m_VisibleItems.insert(m_VisibleItems.begin(), pItem);
        if (pObject) pObject->m_nVisible = 1;
    }
}

// Clears the previous outcome first, so after a miss m_bHit is false, the item is null and both
// ids are -1. The hit callbacks shorten the segment as the walk goes on, which is how the last hit
// recorded ends up the nearest.
void CSceneHirerachyTree::RayTrace(const CVector3& vStart, const CVector3& vEnd, int nMode) {
    CProfilerScope sample(kRaySample);
    m_bHit = false;
    m_vHitPoint = CVector3();
    m_vHitNormal = CVector3();
    m_pHitItem = nullptr;
    m_nTriangleId = -1;
    m_nSurfaceCode = -1;
    m_nRayMode = nMode;
    m_pSpatialTree->RayTrace(vStart, vEnd, this);
}

void CSceneHirerachyTree::OnRayNode(const CVector3& vStart, CVector3& vDirection, CVector3& vScratch,
                                    CSpatialTreeNode* pNode) {
    (void)vScratch;
    auto* pItem = static_cast<CSceneItem*>(pNode->item);
    if (!pItem) return;
    switch (pItem->kind) {
        case CSceneItem::kKindTerrainCell:
            RayCell(*pItem, vStart, vDirection);
            break;
        case CSceneItem::kKindStandardMesh:
        case CSceneItem::kKindTreeMesh:
            RayMesh(*pItem, vStart, vDirection);
            break;
        default:
            break;
    }
}

// Tests the segment as far as the nearest hit so far, since vDirection is shared by the whole
// walk. Any hit found is therefore at least as near as the one it replaces.
void CSceneHirerachyTree::RayCell(CSceneItem& item, const CVector3& vStart, CVector3& vDirection) {
    const auto* pCell = static_cast<const TerrainCell*>(item.owner);
    const CVector3 vEnd = vStart.Add(vDirection);
    CVector3 vHit;
    float normal[3] = {0, 0, 0};
    int nRow = 0, nColumn = 0, nTriangle = 0;
    // Only the triangle mode needs the row, column and triangle, so the other modes take the call
    // without them.
    const bool bHit = m_nRayMode == kRayTriangle
                          ? item.terrain->IntersectSegmentEx(pCell, &vStart, &vEnd, &vHit, &nRow, &nColumn,
                                                             &nTriangle, normal)
                          : item.terrain->IntersectSegment(pCell, &vStart, &vEnd, &vHit, normal);
    if (!bHit) return;
    m_bHit = true;
    if (m_nRayMode == kRayAny) {
        // A zero direction shrinks the segment to its start point, so the walk now skips every box
        // that does not contain that point.
        vDirection = CVector3();
        return;
    }
    m_vHitPoint = vHit;
    m_pHitItem = &item;
    m_vHitNormal = CVector3(normal[0], normal[1], normal[2]);
    vDirection = vHit.Subtract(vStart);
    // Numbers triangles row by row, two per quad: with quadsX 16, row 2, column 3 and triangle 1
    // give (2 * 16 + 3) * 2 + 1 = 71.
    if (m_nRayMode == kRayTriangle) m_nTriangleId = (nRow * item.terrain->quadsX + nColumn) * 2 + nTriangle;
}

// The query takes the world matrix along with the model's box tree, so the segment and the hit
// point both stay in world space. The object must be a mesh kind, as OnRayNode ensures.
void CSceneHirerachyTree::RayMesh(CSceneItem& item, const CVector3& vStart, CVector3& vDirection) {
    const CStaticObject* pObject = StaticObjectOf(item);
    const CObbTreeModel* pModel = ModelOf(*pObject);
    if (!pModel) return;
    CVector3 vHit;
    int nId = -1;
    if (!SegmentQuery(pObject->m_Transform.world, *pModel, vStart, vStart.Add(vDirection), vHit, nId)) return;
    // Foliage triangles let segments through.
    if (item.kind == CSceneItem::kKindTreeMesh && nId >= kPassNodeIdStep) return;
    m_bHit = true;
    if (m_nRayMode == kRayAny) {
        vDirection = CVector3();
        return;
    }
    m_vHitPoint = vHit;
    m_pHitItem = &item;
    m_vHitNormal = CVector3();
    // Cuts the segment at the hit, so boxes and triangles beyond it are no longer candidates.
    vDirection = vHit.Subtract(vStart);
    if (m_nRayMode != kRayTriangle) return;
    m_nTriangleId = nId;
    m_nSurfaceCode = -1;
    // An id outside the node list or the node's faces still counts as a hit, but without a
    // normal or surface code rather than reading past the lists.
    const auto* pNodes = SolidNodesOf(item);
    if (nId < 0 || !pNodes) return;
    // An id packs node and face: 2 * kSolidNodeIdStep + 5 is face 5 of node 2.
    const int nNode = nId / kSolidNodeIdStep;
    const int nFace = nId % kSolidNodeIdStep;
    if (nNode >= static_cast<int>(pNodes->size())) return;
    const CMeshNode* pMeshNode = (*pNodes)[static_cast<std::size_t>(nNode)].get();
    if (!pMeshNode || nFace >= pMeshNode->m_nFaceCount || !pMeshNode->m_pFaces) return;
    if (pMeshNode->m_pFaceNormals) {
        // The stored normals have their second and third components swapped against the model
        // axes, hence the order 0, 2, 1.
        const float* n = pMeshNode->m_pFaceNormals[nFace];
        m_vHitNormal = pObject->m_Transform.world.TransformNormal(CVector3(n[0], n[2], n[1])).Normalize();
    }
    m_nSurfaceCode = pMeshNode->m_pFaces[nFace].flag;
}

// Results are gathered in visiting order and reversed at the end. The triangle lists are not
// reversed, so they do not run parallel to the items; an items-only query leaves them as the last
// triangle query filled them.
void CSceneHirerachyTree::RangeTest(const CVector3& vCentre, float fRadius, int nMode) {
    CProfilerScope sample(kRangeSample);
    m_RangeResults.clear();
    m_nRangeMode = nMode;
    if (nMode == kRangeTriangles) {
        m_RangePoints.clear();
        m_RangeNormals.clear();
    }
    m_pSpatialTree->RangeTest(vCentre, fRadius, this);
    // Each item goes to the front of the results: the list ends in reverse visiting order.
    std::reverse(m_RangeResults.begin(), m_RangeResults.end());
}

void CSceneHirerachyTree::OnRangeNode(const CVector3& vCentre, float fRadius, CSpatialTreeNode* pNode) {
    auto* pItem = static_cast<CSceneItem*>(pNode->item);
    if (!pItem) return;
    // An item is listed because its box meets the sphere, even if none of its triangles turn out
    // to lie within it.
    m_RangeResults.push_back(pItem);
    if (m_nRangeMode != kRangeTriangles) return;
    if (pItem->kind == CSceneItem::kKindTerrainCell)
        RangeCell(*pItem, vCentre, fRadius);
    else if (pItem->kind == CSceneItem::kKindStandardMesh || pItem->kind == CSceneItem::kKindTreeMesh)
        RangeMesh(*pItem, vCentre, fRadius);
}

// Finds the cell's patch, narrows the quads to those near the sphere and within the cell, then
// measures both triangles of each quad.
void CSceneHirerachyTree::RangeCell(const CSceneItem& item, const CVector3& vCentre, float fRadius) {
    const CTerrain& terrain = *item.terrain;
    const auto* pCell = static_cast<const TerrainCell*>(item.owner);
    const float fPatchX = static_cast<float>(terrain.quadsX) * terrain.quadSize;
    const float fPatchZ = static_cast<float>(terrain.quadsZ) * terrain.quadSize;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes
    // before the divisions below.
    if (!(fPatchX > 0.0f) || !(fPatchZ > 0.0f)) return;
    // The middle of the cell is used because its edges can lie on a patch border. With patches 32
    // wide, a cell from 32 to 40 has its middle at 36, and 36 / 32 truncates to column 1.
    const int nColumn = static_cast<int>((pCell->minX + pCell->maxX) * 0.5f / fPatchX);
    const int nRow = static_cast<int>((pCell->minZ + pCell->maxZ) * 0.5f / fPatchZ);
    if (nColumn < 0 || nColumn >= terrain.patchesX || nRow < 0 || nRow >= terrain.patchesZ) return;
    const CTerrainPatch* pPatch =
        terrain.patches[static_cast<std::size_t>(nRow * terrain.patchesX + nColumn)].get();
    if (!pPatch || !pPatch->heights || !pPatch->planes) return;
    // The ranges start out empty, with the end below the start, so the loops do nothing unless the
    // call below widens them.
    int x0 = 0, x1 = -1, z0 = 0, z1 = -1;
    GetTerrainCellRange(pPatch, &x0, &x1, &z0, &z1, &vCentre, fRadius, true);
    const int nCellQuads = terrain.cellQuads;
    // Clamps to this cell's own quads: cell column 2 with 8 quads per cell covers 16 to 23.
    // Without it, neighbouring cells of the patch would collect the same triangles again.
    x0 = std::max(x0, pCell->cellColumn * nCellQuads);
    x1 = std::min(x1, (pCell->cellColumn + 1) * nCellQuads - 1);
    z0 = std::max(z0, pCell->cellRow * nCellQuads);
    z1 = std::min(z1, (pCell->cellRow + 1) * nCellQuads - 1);
    const float q = terrain.quadSize;
    const CVector3& o = pPatch->origin;
    // A row has one more vertex than quads: with quadsX 16 the stride is 17, and vertex i = 3, j =
    // 2 is height 2 * 17 + 3 = 37.
    const int nStride = terrain.quadsX + 1;
    auto vertex = [&](int i, int j) {
        return CVector3(static_cast<float>(i) * q + o.x, pPatch->heights[j * nStride + i] + o.y,
                        static_cast<float>(j) * q + o.z);
    };
    const float fRadiusSq = fRadius * fRadius;
    for (int j = z0; j <= z1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            // Both triangles share the diagonal from (i, j + 1) to (i + 1, j).
            const CVector3 corners[2][3] = {{vertex(i, j), vertex(i, j + 1), vertex(i + 1, j)},
                                            {vertex(i + 1, j), vertex(i, j + 1), vertex(i + 1, j + 1)}};
            for (int t = 0; t < 2; ++t) {
                const CVector3* c = corners[t];
                // The distance function takes one corner and the two edges leaving it. A triangle
                // exactly at the radius is not collected.
                if (!(SquaredDistancePointTriangle(vCentre, c[0], c[1].Subtract(c[0]), c[2].Subtract(c[0])) <
                      fRadiusSq))
                    continue;
                m_RangePoints.push_back(c[0]);
                m_RangePoints.push_back(c[1]);
                m_RangePoints.push_back(c[2]);
                // The row goes first here, the reverse of vertex(i, j).
                const CPlane& plane = pPatch->PlaneOf(j, i, t);
                m_RangeNormals.emplace_back(plane.a, plane.b, plane.c);
            }
        }
    }
}

// Measures in model space, so only the centre and radius are converted and the stored boxes and
// triangles are used untouched; collected corners are turned back to world space.
void CSceneHirerachyTree::RangeMesh(const CSceneItem& item, const CVector3& vCentre, float fRadius) {
    const CStaticObject* pObject = StaticObjectOf(item);
    const CObbTreeModel* pModel = ModelOf(*pObject);
    if (!pModel || !pModel->IsProcessed() || !pModel->GetBoxes()) return;
    const CMatrix4& world = pObject->m_Transform.world;
    // A collapsed placement (zero scale) has no model space to measure in: it collects nothing.
    const float fScaleX = pObject->m_Transform.scale.x;
    if (fScaleX == 0.0f) return;
    const CVector3 vLocal = TransformPoint(world.InverseAffine(), vCentre);
    // The x scale stands for all three axes: a radius of 4 under a scale of 2 becomes 2 in model
    // space.
    const float fLocalRadius = fRadius / fScaleX;
    if (!IsFinite(vLocal) || !std::isfinite(fLocalRadius)) return;
    const float fRadiusSq = fLocalRadius * fLocalRadius;

    // The stack is a member so its memory is kept between calls; clearing it first drops whatever
    // an earlier descent left.
    m_BoxStack.clear();
    m_BoxStack.push_back({pModel->GetBoxes(), false});
    while (!m_BoxStack.empty()) {
        const BoxEntry entry = m_BoxStack.back();
        m_BoxStack.pop_back();
        const ObbBox& box = *entry.pBox;
        // Once set, the flag passes down to the children, which then skip both the box test and
        // the triangle distance test.
        bool bInside = entry.bInside;
        if (!bInside) {
            const CVector3 c = FromDoubles(box.m_ModelCentre);
            const CVector3 e = FromDoubles(box.m_Extents);
            const float fD2 = vLocal.Subtract(c).LengthSq();
            const float fE2 = e.LengthSq();
            if (fD2 + fE2 < fRadiusSq)
                bInside = true;
            else if (fD2 - fE2 > fRadiusSq)
                continue;
        }
        if (!box.IsLeaf()) {
            // The second child is taken before the first.
            m_BoxStack.push_back({box.m_pFirst, bInside});
            if (box.m_pSecond) m_BoxStack.push_back({box.m_pSecond, bInside});
            continue;
        }
        const ObbTriangle* pTri = box.m_pTriangle;
        // Pass-through triangles are skipped for standard and tree meshes alike, whereas RayMesh
        // checks for them on tree meshes only.
        if (!pTri || pTri->m_nId >= kPassNodeIdStep) continue;
        const CVector3 p1 = FromDoubles(pTri->m_P1), p2 = FromDoubles(pTri->m_P2),
                       p3 = FromDoubles(pTri->m_P3);
        if (!bInside &&
            !(SquaredDistancePointTriangle(vLocal, p1, p2.Subtract(p1), p3.Subtract(p1)) < fRadiusSq))
            continue;
        m_RangePoints.push_back(TransformPoint(world, p1));
        m_RangePoints.push_back(TransformPoint(world, p2));
        m_RangePoints.push_back(TransformPoint(world, p3));
        const CPlane& plane = pTri->m_Plane;
        // The triangle's plane normal is reversed before it is turned to world space; terrain
        // normals are stored without a change of sign.
        m_RangeNormals.push_back(world.TransformNormal(CVector3(-plane.a, -plane.b, -plane.c)));
    }
}

// True when one volume holds the whole sphere; a sphere covered only by two volumes together does
// not count. Touching a plane still passes: distance 5 minus radius 5 gives 0.
bool CSceneHirerachyTree::IsSphereOccluded(const CVector3& vCentre, float fRadius) const {
    for (const COccluderVolume& volume : m_Occluders) {
        bool bAll = true;
        for (int nPlane : COccluderVolume::kBoundingPlanes)
            if (!(volume.planes[nPlane].DistanceToPoint(vCentre) - fRadius >= 0.0f)) {
                bAll = false;
                break;
            }
        if (bAll) return true;
    }
    return false;
}

bool CSceneHirerachyTree::IsBoxOccluded(const CBoundBox& box) const {
    for (const COccluderVolume& volume : m_Occluders) {
        bool bAll = true;
        for (int nPlane : COccluderVolume::kBoundingPlanes) {
            const CPlane& p = volume.planes[nPlane];
            // Picks the corner farthest against the normal; if even that one is in front of the
            // plane, the whole box is. Normal (1, 0, -1) takes min x, min y and max z. Unlike the
            // sphere test, a corner exactly on the plane fails.
            const CVector3 corner(p.a < 0 ? box.max.x : box.min.x, p.b < 0 ? box.max.y : box.min.y,
                                  p.c < 0 ? box.max.z : box.min.z);
            if (!(p.DistanceToPoint(corner) > 0.0f)) {
                bAll = false;
                break;
            }
        }
        if (bAll) return true;
    }
    return false;
}
