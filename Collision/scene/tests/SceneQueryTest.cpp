// The scene tree over a level: the visible sets of the frustum walk, first hits of segments, the
// triangles within a sphere against a brute-force scan, and the occlusion queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Collision/scene/tests/BoxPlanes.h"
#include "Collision/scene/tests/SceneTestLevel.h"

namespace {

using namespace scene_test;

// Heights stay within -10..10, so vertical segments from 40 to -40 cross the ground. The slope is
// at most 0.2 along x and 0.143 along z, which keeps the y of a unit ground normal above 0.97; the
// checks for normals above 0.9 rely on that.
float Hills(float x, float z) {
    return 10.0f * std::sin(x / 50.0f) * std::cos(z / 70.0f);
}

// 2 x 2 patches of 32 x 32 quads of 16 (1024 units square), two crates and a pine.
class SceneLevel : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so a test may alter the shared crate mesh without
    // affecting the next one. Objects are placed before they are added, so the scene sees their
    // final transforms.
    void SetUp() override {
        MakeTerrain(m_Terrain, {2, 2, 32, 32, 16.0f}, Hills);
        LoadMesh(m_Crate, formats::WriteSmf(formats::MakeDemoCrateSmf()));
        LoadMesh(m_Pine, formats::WriteTmf(formats::MakeDemoPineTmf()));
        m_CrateA.m_Transform.SetRotation(0, 30, 0);
        m_CrateA.m_Transform.SetPosition(100, 0, 100);
        m_CrateB.m_Transform.SetPosition(515, 4, 100);  // across the edge between two patches
        m_Tree.m_Transform.SetRotation(0, 45, 0);
        m_Tree.m_Transform.SetPosition(300, 0, 520);
        AddAllCells(m_Scene, m_Terrain);
        m_Scene.AddStandardMeshObject(&m_CrateA);
        m_Scene.AddStandardMeshObject(&m_CrateB);
        m_Scene.AddTreeMeshObject(&m_Tree);
        // A fatal failure here makes the test body be skipped, so no test queries a scene that was
        // not built.
        ASSERT_GT(m_Scene.Generate(), 0);
    }
    // Finds the item by the address of its owner, the object or cell it was added for. The pointer
    // is borrowed from m_Items, and an unknown owner gives null.
    CSceneItem* ItemOf(const void* pOwner) {
        for (const auto& p : m_Scene.m_Items)
            if (p->owner == pOwner) return p.get();
        return nullptr;
    }

    CTerrain m_Terrain;
    CStandardMesh m_Crate;
    CTreeMesh m_Pine;
    CStandardMeshObject m_CrateA{&m_Crate}, m_CrateB{&m_Crate};
    CTreeMeshObject m_Tree{&m_Pine};
    // Declared last so that it is destroyed first, while the terrain, meshes and objects whose
    // addresses it was given still exist.
    CSceneHirerachyTree m_Scene;
};

TEST_F(SceneLevel, ItemsTakeWorldBoxesAndKinds) {
    ASSERT_EQ(m_Scene.m_Items.size(), 16u + 3u);  // 4 patches of 2 x 2 cells, then the objects
    EXPECT_EQ(m_Scene.m_Items[0]->kind, CSceneItem::kKindTerrainCell);
    const CSceneItem* pA = ItemOf(&m_CrateA);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->kind, CSceneItem::kKindStandardMesh);
    // The 16-unit crate turned by 30 degrees spans 8 (cos 30 + sin 30) each way.
    const float fHalf = 8.0f * (std::cos(0.5235988f) + std::sin(0.5235988f));
    // fHalf is about 10.93, so the box runs from about 89.07 to 110.93 in x and z. Turning about y
    // leaves the height alone, so the top stays at 16.
    EXPECT_NEAR(pA->min.x, 100 - fHalf, 1e-3);
    EXPECT_NEAR(pA->max.z, 100 + fHalf, 1e-3);
    EXPECT_NEAR(pA->max.y, 16, 1e-4);
    EXPECT_EQ(ItemOf(&m_Tree)->kind, CSceneItem::kKindTreeMesh);
    // A cell added through a linked copy of the terrain must be told apart from an original cell
    // by its kind.
    CTerrain copy;
    copy.InitLinkedCopy(&m_Terrain, &m_Terrain.world);
    CSceneHirerachyTree other;
    other.AddPatch(&copy, copy.PatchAt(0, 0)->CellAt(0, 0));
    EXPECT_EQ(other.m_Items[0]->kind, CSceneItem::kKindLinkedTerrainCell);
}

// Records the callbacks and keeps the visible sets as the scene tree does.
class CRecordingScene : public CSceneHirerachyTree {
public:
    // The item is noted before the base class handles the report, so the order in the list is the
    // order of the walk. Without the base call the visible lists under test would not be updated.
    void OnFrustumNode(const CPlane* p, CSpatialTreeNode* pNode, int nNew, int nOld) override {
        changed.push_back(static_cast<CSceneItem*>(pNode->item));
        CSceneHirerachyTree::OnFrustumNode(p, pNode, nNew, nOld);
    }
    // Borrowed pointers that pile up over several walks; a test clears the list when it wants the
    // changes of one walk alone.
    std::vector<CSceneItem*> changed;
};

// Walks one scene with four views in turn: everything, the same again, a cut at x = 495, and the
// cut with an occluder. Each step depends on the states left by the one before, so the order
// matters.
TEST_F(SceneLevel, VisibleSetsFollowTheView) {
    CRecordingScene scene;
    AddAllCells(scene, m_Terrain);
    CStandardMeshObject crate(&m_Crate);
    crate.m_Transform.SetPosition(490, 0, 300);
    scene.AddStandardMeshObject(&crate);
    scene.AddTreeMeshObject(&m_Tree);
    ASSERT_GT(scene.Generate(), 0);

    // The box reaches past the terrain's 0..1024 square and its heights, so nothing touches a
    // plane and all 16 cells, the crate and the pine start fully inside.
    const auto all = BoxPlanes(CVector3(-10, -100, -10), CVector3(1100, 100, 1100));
    scene.FrustumTest(all.data());
    EXPECT_EQ(scene.m_VisibleCells.size(), 16u);
    ASSERT_EQ(scene.m_VisibleItems.size(), 18u);
    // Each newcomer goes to the front: the list is the reverse of the reports.
    EXPECT_TRUE(std::equal(scene.changed.rbegin(), scene.changed.rend(), scene.m_VisibleItems.begin()));
    EXPECT_EQ(crate.m_nVisible, 1);
    EXPECT_EQ(m_Tree.m_nVisible, 1);
    scene.changed.clear();
    // The same planes give each leaf the state it already has, and only a change of state is
    // reported, so the list must stay empty.
    scene.FrustumTest(all.data());
    EXPECT_TRUE(scene.changed.empty());

    // x <= 500 cuts the two cells of column 1 of patch 0 (256..512) and the crate (482..498 stays
    // inside: it is cut by nothing); x <= 495 cuts the crate too.
    const std::vector<CSceneItem*> itemsBefore = scene.m_VisibleItems;
    // Copies taken before the cut, because the next walk reorders and shrinks the scene's own
    // lists.
    const std::vector<TerrainCell*> cellsBefore = scene.m_VisibleCells;
    const auto cut = BoxPlanes(CVector3(-10, -100, -10), CVector3(495, 100, 1100));
    scene.FrustumTest(cut.data());
    std::vector<TerrainCell*> changedCells;
    // The walk also reports cells that went outside, and the crate. Testing the visible mark
    // leaves only the cells that went from inside to intersecting.
    for (CSceneItem* p : scene.changed)
        if (p->kind == CSceneItem::kKindTerrainCell && static_cast<TerrainCell*>(p->owner)->visible)
            changedCells.push_back(static_cast<TerrainCell*>(p->owner));
    ASSERT_EQ(changedCells.size(), 4u);  // column 1 of patches 0 and 2, both cell rows each
    std::vector<TerrainCell*> expectedCells;
    // Cells that lie wholly in 0..256 keep their state and their order, and those from 512 on drop
    // out. That leaves four cells, followed by the four that changed, eight in all.
    for (TerrainCell* c : cellsBefore)
        if (c->maxX <= 256 || c->minX >= 512) {
            if (c->minX < 495) expectedCells.push_back(c);
        }
    expectedCells.insert(expectedCells.end(), changedCells.begin(), changedCells.end());
    EXPECT_EQ(scene.m_VisibleCells, expectedCells) << "cells changing state move to the end";
    std::vector<CSceneItem*> expectedItems;
    // Items from x = 495 on leave the list and the rest keep their order: eight cells, the crate
    // and the pine make ten. Unlike the cell list, a change from inside to intersecting moves
    // nothing here.
    for (CSceneItem* p : itemsBefore)
        if (p->min.x < 495) expectedItems.push_back(p);
    EXPECT_EQ(scene.m_VisibleItems, expectedItems) << "the cut crate keeps its place";
    EXPECT_EQ(crate.m_nVisible, 1);
    for (CSceneItem* p : itemsBefore)
        if (p->kind == CSceneItem::kKindTerrainCell) {
            EXPECT_EQ(static_cast<TerrainCell*>(p->owner)->visible, p->min.x < 495 ? 1 : 0);
        }

    // An occluder in front of the crate hides it; the others stay.
    COccluderVolume volume;
    // The planes enclose z >= 290, x from 480 to 500 and y from -10 to 30. The crate spans
    // 482..498 in x, 292..308 in z and 0..16 in y, so it clears each of them; a box that touches a
    // plane would not count as hidden.
    volume.planes[0] = CPlane(0, 0, 1, -290);
    volume.planes[2] = CPlane(1, 0, 0, -480);
    volume.planes[3] = CPlane(-1, 0, 0, 500);
    volume.planes[4] = CPlane(0, 1, 0, 10);
    volume.planes[5] = CPlane(0, -1, 0, 30);
    scene.m_Occluders.push_back(volume);
    // The view is unchanged, so any difference from the last walk comes from the occluder alone.
    scene.FrustumTest(cut.data());
    EXPECT_EQ(crate.m_nVisible, 0);
    EXPECT_EQ(
        std::count(scene.m_VisibleItems.begin(), scene.m_VisibleItems.end(), scene.m_Items.back().get() - 1),
        0);
    // Nine of the ten items remain, so the occluder removed one item and no cell with it.
    EXPECT_EQ(scene.m_VisibleItems.size(), expectedItems.size() - 1);
    EXPECT_EQ(m_Tree.m_nVisible, 1);
}

// Generate gives 0 and the tree has no root, so the three walks must end without a report and
// leave the results in their reset state.
TEST(SceneTreeEmpty, ALevelWithoutItemsReportsNothing) {
    CSceneHirerachyTree scene;
    EXPECT_EQ(scene.Generate(), 0);
    const auto all = BoxPlanes(CVector3(-1e5, -1e5, -1e5), CVector3(1e5, 1e5, 1e5));
    scene.FrustumTest(all.data());
    scene.RayTrace(CVector3(0, 100, 0), CVector3(0, -100, 0), CSceneHirerachyTree::kRayTriangle);
    scene.RangeTest(CVector3(), 1e4f, CSceneHirerachyTree::kRangeTriangles);
    EXPECT_TRUE(scene.m_VisibleItems.empty());
    EXPECT_FALSE(scene.m_bHit);
    EXPECT_EQ(scene.m_nTriangleId, -1);
    EXPECT_TRUE(scene.m_RangeResults.empty());
    EXPECT_TRUE(scene.m_RangePoints.empty());
}

TEST_F(SceneLevel, RayModesFillTheHitRecord) {
    const CVector3 above(515, 50, 100), below(515, -50, 100);  // straight down onto crate B's top
    // This mode only answers whether something is in the way: the item, point and triangle id keep
    // their reset values, although the segment passes through the crate's top at y = 20.
    m_Scene.RayTrace(above, below, CSceneHirerachyTree::kRayAny);
    EXPECT_TRUE(m_Scene.m_bHit);
    EXPECT_EQ(m_Scene.m_pHitItem, nullptr);
    EXPECT_EQ(m_Scene.m_vHitPoint.y, 0.0f);
    EXPECT_EQ(m_Scene.m_nTriangleId, -1);

    // This mode adds the item and the point, while the normal and the triangle id still stay at
    // their reset values.
    m_Scene.RayTrace(above, below, CSceneHirerachyTree::kRayNearest);
    EXPECT_TRUE(m_Scene.m_bHit);
    EXPECT_EQ(m_Scene.m_pHitItem, ItemOf(&m_CrateB));
    EXPECT_NEAR(m_Scene.m_vHitPoint.y, 20.0f, 1e-3);  // placed at 4, 16 high
    EXPECT_EQ(m_Scene.m_vHitNormal.LengthSq(), 0.0f);
    EXPECT_EQ(m_Scene.m_nTriangleId, -1);

    // A miss resets the record.
    m_Scene.RayTrace(CVector3(0, 500, 0), CVector3(10, 500, 0), CSceneHirerachyTree::kRayNearest);
    // The segment runs at y = 500, far above the level, right after a successful query, so a stale
    // item or flag would show here.
    EXPECT_FALSE(m_Scene.m_bHit);
    EXPECT_EQ(m_Scene.m_pHitItem, nullptr);
}

TEST_F(SceneLevel, RayModeTwoGivesTheFaceNormalAndSurfaceCode) {
    // Number every face's surface code so the test sees which face was read.
    CMeshNode& node = *m_Crate.m_Lods[0];
    // Face f carries code 100 + f, so a surface code of 100 + nFace proves that the code was read
    // from the very face named by the triangle id.
    for (int f = 0; f < node.m_nFaceCount; ++f) node.m_pFaces[f].flag = static_cast<std::int16_t>(100 + f);
    const CMatrix4& world = m_CrateA.m_Transform.world;
    // Along the crate's own -z axis into its +z side.
    const CVector3 dir = world.TransformNormal(CVector3(0, 0, -1));
    const CVector3 centre(100, 8, 100);
    // Starts 40 units outside the +z side and ends at the crate's centre. The side is 8 units from
    // the centre, so the squared distance of the hit point from the centre must be 64.
    m_Scene.RayTrace(centre.Add(dir.Scale(-40)), centre, CSceneHirerachyTree::kRayTriangle);
    ASSERT_TRUE(m_Scene.m_bHit);
    EXPECT_EQ(m_Scene.m_pHitItem, ItemOf(&m_CrateA));
    // The id is the mesh node times 20000 plus the face, so the remainder gives the face and the
    // quotient the node, here 0.
    const int nFace = m_Scene.m_nTriangleId % 20000;
    EXPECT_EQ(m_Scene.m_nTriangleId / 20000, 0);
    EXPECT_EQ(m_Scene.m_nSurfaceCode, 100 + nFace);
    // The face is on the +z side: stored (x, z, y) = (0, 1, 0).
    EXPECT_NEAR(node.m_pFaceNormals[nFace][1], 1.0f, 1e-5);
    // The segment meets the side head on, so the world normal must be the reversed direction,
    // turned by the crate's 30 degrees.
    const CVector3 expected = dir.Negate();
    EXPECT_NEAR(m_Scene.m_vHitNormal.x, expected.x, 1e-5);
    EXPECT_NEAR(m_Scene.m_vHitNormal.y, 0.0f, 1e-5);
    EXPECT_NEAR(m_Scene.m_vHitNormal.z, expected.z, 1e-5);
    EXPECT_NEAR(m_Scene.m_vHitPoint.Subtract(centre).LengthSq(), 64.0f, 1e-2);
}

// A hit whose id names no existing face must still count as a hit; only the normal and the surface
// code are left at their defaults.
TEST_F(SceneLevel, AnIdOutsideTheNodeListIsAHitWithoutNormal) {
    // Inside the crate's box, a segment tree naming node 3, which the mesh does not have, and a face past the
    // first node's faces.
    for (int nId : {3 * 20000 + 5, 19999}) {
        // The new tree replaces the crate's own and holds a single triangle, flat at y = 10 in the
        // crate's space. The vertical segment passes through the crate's origin, which lies inside
        // that triangle, so nId is the only id the crate can give.
        auto pModel = std::make_unique<CObbTreeModel>();
        (void)pModel->BeginModel();
        const double a[3] = {-7, 10, -7}, b[3] = {-7, 10, 30}, c[3] = {30, 10, -7};
        ASSERT_EQ(pModel->AddTri(a, b, c, nId), 0);
        ASSERT_EQ(pModel->EndModel(), 0);
        m_Crate.m_pObbTree = std::move(pModel);
        m_Scene.RayTrace(CVector3(100, 30, 100), CVector3(100, -30, 100), CSceneHirerachyTree::kRayTriangle);
        ASSERT_TRUE(m_Scene.m_bHit);
        EXPECT_EQ(m_Scene.m_pHitItem, ItemOf(&m_CrateA));
        EXPECT_EQ(m_Scene.m_nTriangleId, nId);
        EXPECT_EQ(m_Scene.m_vHitNormal.LengthSq(), 0.0f);
        EXPECT_EQ(m_Scene.m_nSurfaceCode, -1);
    }
    // A mesh without a segment tree is never hit; the ground below is.
    m_Crate.m_pObbTree.reset();
    // The segment is unchanged and still passes through the crate's box, so the hit must now come
    // from the terrain cell below.
    m_Scene.RayTrace(CVector3(100, 30, 100), CVector3(100, -30, 100), CSceneHirerachyTree::kRayNearest);
    ASSERT_TRUE(m_Scene.m_bHit);
    EXPECT_EQ(m_Scene.m_pHitItem->kind, CSceneItem::kKindTerrainCell);
}

// The two segments differ in where they cross the tree: the first passes beside the trunk and must
// go through, the second meets the trunk. The ground at the tree is near y = -1.2, below both, so
// it cannot supply the hit.
TEST_F(SceneLevel, FoliageLetsSegmentsThroughAndTheTrunkStopsThem) {
    const CMatrix4& world = m_Tree.m_Transform.world;
    // Across the low crown, 5 units off the trunk, in the crown's own plane's normal direction.
    const CVector3 side = world.TransformNormal(CVector3(1, 0, 0));
    const CVector3 across = world.TransformNormal(CVector3(0, 0, 1));
    const CVector3 p = CVector3(300, 10, 520).Add(side.Scale(5));
    m_Scene.RayTrace(p.Add(across.Scale(-20)), p.Add(across.Scale(20)), CSceneHirerachyTree::kRayNearest);
    EXPECT_FALSE(m_Scene.m_bHit);
    const CVector3 trunk(300, 3, 520);
    m_Scene.RayTrace(trunk.Add(across.Scale(-20)), trunk.Add(across.Scale(20)),
                     CSceneHirerachyTree::kRayTriangle);
    ASSERT_TRUE(m_Scene.m_bHit);
    EXPECT_EQ(m_Scene.m_pHitItem, ItemOf(&m_Tree));
    // Ids from 100000 on are the ones the brute-force scan below leaves out as well, so a trunk
    // hit must be numbered below that.
    EXPECT_LT(m_Scene.m_nTriangleId, 100000);
    EXPECT_NEAR(m_Scene.m_vHitNormal.LengthSq(), 1.0f, 1e-4);
}

TEST(SceneTreeRay, FarThenNearReportsTheNearObject) {
    CStandardMesh crate;
    LoadMesh(crate, formats::WriteSmf(formats::MakeDemoCrateSmf()));
    // Both insertion orders are tried because the walk order follows them: a near hit must replace
    // an earlier far one, and a far crate must not overwrite a near one.
    for (bool bFarFirst : {true, false}) {
        CStandardMeshObject far(&crate), near(&crate);
        far.m_Transform.SetPosition(100, 0, 0);
        near.m_Transform.SetPosition(0, 0, 0);
        CSceneHirerachyTree scene;
        scene.AddStandardMeshObject(bFarFirst ? &far : &near);  // the first one is walked first
        scene.AddStandardMeshObject(bFarFirst ? &near : &far);
        ASSERT_EQ(scene.Generate(), 1);
        scene.RayTrace(CVector3(-50, 8, 0), CVector3(200, 8, 0), CSceneHirerachyTree::kRayNearest);
        ASSERT_TRUE(scene.m_bHit);
        EXPECT_EQ(scene.m_pHitItem->owner, &near);
        // The near crate spans -8..8, so the segment enters at x = -8; the far crate would give
        // 92.
        EXPECT_NEAR(scene.m_vHitPoint.x, -8.0f, 1e-3);
    }
}

// The expected id is (row * 32 + column) * 2 plus the triangle, counted from the patch's own
// corner. Row 5 and column 3 give 326 and 327; the last case, row 5 and column 5 of patch (1, 1),
// gives 330.
TEST_F(SceneLevel, TerrainTriangleIdsNumberQuadsWithinThePatch) {
    struct Case {
        float x, z;
        int nId;
    };
    // Patch (0, 1) starts at x = 512: quad column 3, row 5; 4 + 2 < 16 is triangle 0, 12 + 10 is 1.
    const Case cases[] = {{512 + 48 + 4, 80 + 2, (5 * 32 + 3) * 2},
                          {512 + 48 + 12, 80 + 10, (5 * 32 + 3) * 2 + 1},
                          {592 + 4, 592 + 4, (5 * 32 + 5) * 2}};
    for (const Case& c : cases) {
        m_Scene.RayTrace(CVector3(c.x, 40, c.z), CVector3(c.x, -40, c.z), CSceneHirerachyTree::kRayTriangle);
        ASSERT_TRUE(m_Scene.m_bHit);
        EXPECT_EQ(m_Scene.m_nTriangleId, c.nId) << c.x << "," << c.z;
        // Flat triangles only approximate the curved hills, so the height is compared loosely.
        EXPECT_NEAR(m_Scene.m_vHitPoint.y, Hills(c.x, c.z), 0.5f);
        EXPECT_GT(m_Scene.m_vHitNormal.y, 0.9f);
        // Terrain has no surface code per face, so the value stays at -1.
        EXPECT_EQ(m_Scene.m_nSurfaceCode, -1);
    }
}

// Every triangle of the level the same distance test keeps, scanned without any tree.
std::vector<Tri> BruteForce(const CTerrain& terrain, const std::vector<const CStaticObject*>& objects,
                            const CVector3& c, float r) {
    std::vector<Tri> out;
    for (int pz = 0; pz < terrain.patchesZ; ++pz)
        for (int px = 0; px < terrain.patchesX; ++px) {
            const CTerrainPatch& patch = *terrain.PatchAt(pz, px);
            // Gives the world position of grid corner (i, j): the patch's origin plus i and j
            // quads, at the stored height.
            auto v = [&](int i, int j) {
                return CVector3(patch.origin.x + static_cast<float>(i) * terrain.quadSize,
                                patch.HeightAt(i, j),
                                patch.origin.z + static_cast<float>(j) * terrain.quadSize);
            };
            for (int j = 0; j < terrain.quadsZ; ++j)
                for (int i = 0; i < terrain.quadsX; ++i) {
                    // The quad is split along the diagonal from (i, j + 1) to (i + 1, j), with the
                    // corner (i, j) in the first triangle. This must match the scene's own split,
                    // or the two sets would differ on uneven ground.
                    const CVector3 t[2][3] = {{v(i, j), v(i, j + 1), v(i + 1, j)},
                                              {v(i + 1, j), v(i, j + 1), v(i + 1, j + 1)}};
                    for (const auto& q : t)
                        if (SquaredDistancePointTriangle(c, q[0], q[1].Subtract(q[0]), q[2].Subtract(q[0])) <
                            r * r)
                            out.push_back(MakeTri(q[0], q[1], q[2]));
                }
        }
    for (const CStaticObject* pObject : objects) {
        const CObbTreeModel& model = *pObject->m_pMesh->m_pObbTree;
        const CMatrix4& w = pObject->m_Transform.world;
        for (int k = 0; k < model.GetTriangleCount(); ++k) {
            const ObbTriangle& t = model.GetTriangles()[k];
            // Foliage triangles are left out, as the scene's queries let them through.
            if (t.m_nId >= 100000) continue;
            CVector3 p[3];
            const double* src[3] = {t.m_P1, t.m_P2, t.m_P3};
            for (int i = 0; i < 3; ++i) {
                // The model stores its corners as doubles in mesh space, so they are narrowed to
                // float and moved into the world before measuring.
                const CVector4 q =
                    w.Transform(CVector3(static_cast<float>(src[i][0]), static_cast<float>(src[i][1]),
                                         static_cast<float>(src[i][2])));
                p[i] = CVector3(q.x, q.y, q.z);
            }
            // A triangle that only touches the sphere, at a distance of exactly r, is not kept.
            if (SquaredDistancePointTriangle(c, p[0], p[1].Subtract(p[0]), p[2].Subtract(p[0])) < r * r)
                out.push_back(MakeTri(p[0], p[1], p[2]));
        }
    }
    return out;
}

TEST_F(SceneLevel, RangeModeOneCollectsWhatABruteForceScanKeeps) {
    struct Case {
        const char* name;
        CVector3 c;
        float r;
    };
    const Case cases[] = {
        {"around the turned crate", {100, 5, 100}, 20},
        {"the corner of all four patches", {512, 0, 512}, 40},
        {"the trunk inside the crowns", {300, 8, 520}, 10},
        {"the crate across a patch edge", {515, 20, 100}, 30},
        {"a tiny sphere on the ground", {700, Hills(700, 700), 700}, 0.5f},
        {"far above everything", {300, 500, 300}, 50},
    };
    const std::vector<const CStaticObject*> objects = {&m_CrateA, &m_CrateB, &m_Tree};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene.RangeTest(c.c, c.r, CSceneHirerachyTree::kRangeTriangles);
        // Each collected triangle adds one normal and three points, which is why the loop below
        // steps by three.
        ASSERT_EQ(m_Scene.m_RangePoints.size(), m_Scene.m_RangeNormals.size() * 3);
        std::vector<Tri> got;
        for (std::size_t k = 0; k < m_Scene.m_RangePoints.size(); k += 3)
            got.push_back(MakeTri(m_Scene.m_RangePoints[k], m_Scene.m_RangePoints[k + 1],
                                  m_Scene.m_RangePoints[k + 2]));
        const std::vector<Tri> expected = BruteForce(m_Terrain, objects, c.c, c.r);
        EXPECT_TRUE(SameTriangles(got, expected, 1e-3f));
        // Every item with a collected triangle is among the results; the results are distinct.
        std::set<CSceneItem*> items(m_Scene.m_RangeResults.begin(), m_Scene.m_RangeResults.end());
        // A set drops duplicates, so equal sizes prove that no item was reported twice.
        EXPECT_EQ(items.size(), m_Scene.m_RangeResults.size());
        // Only one direction is checked: an item can be among the results without giving a
        // triangle, so an empty scan says nothing about the items.
        if (!expected.empty()) {
            EXPECT_FALSE(items.empty());
        }
    }
    // The turned crate is found with its ground.
    m_Scene.RangeTest(CVector3(100, 5, 100), 20, CSceneHirerachyTree::kRangeItems);
    EXPECT_EQ(std::count(m_Scene.m_RangeResults.begin(), m_Scene.m_RangeResults.end(), ItemOf(&m_CrateA)), 1);
}

TEST_F(SceneLevel, RangeModeZeroKeepsTheLastTrianglesAndFloorsFaceUp) {
    // Just above crate B's top (y = 20): only its two top triangles.
    m_Scene.RangeTest(CVector3(515, 20.5f, 100), 1.0f, CSceneHirerachyTree::kRangeTriangles);
    // The sphere reaches down to y = 19.5, past the top at 20, while the crate's sides are 8 units
    // away, so only the two triangles of the top face qualify.
    ASSERT_EQ(m_Scene.m_RangeNormals.size(), 2u);
    for (const CVector3& n : m_Scene.m_RangeNormals) {
        EXPECT_NEAR(n.y, 1.0f, 1e-5) << "a mesh floor points up";
        EXPECT_NEAR(n.x * n.x + n.z * n.z, 0.0f, 1e-8);
    }
    // A copy, because the next query works on the same list. That query collects items only and
    // must leave the earlier triangles in place, even though its sphere is elsewhere.
    const std::vector<CVector3> points = m_Scene.m_RangePoints;
    m_Scene.RangeTest(CVector3(700, 0, 700), 30.0f, CSceneHirerachyTree::kRangeItems);
    EXPECT_FALSE(m_Scene.m_RangeResults.empty());
    EXPECT_EQ(m_Scene.m_nRangeMode, CSceneHirerachyTree::kRangeItems);
    ASSERT_EQ(m_Scene.m_RangePoints.size(), points.size());
    EXPECT_EQ(m_Scene.m_RangePoints[0].y, points[0].y);
    // A terrain floor points up too.
    m_Scene.RangeTest(CVector3(700, Hills(700, 700) + 1, 700), 3.0f, CSceneHirerachyTree::kRangeTriangles);
    ASSERT_FALSE(m_Scene.m_RangeNormals.empty());
    for (const CVector3& n : m_Scene.m_RangeNormals) EXPECT_GT(n.y, 0.9f) << "a terrain floor points up";
}

// A scale of zero puts all corners of the crate at (800, 0, 800), so its triangles have no area or
// normal.
TEST_F(SceneLevel, ZeroScaleObjectsCollectNothingAndStayBounded) {
    CStandardMeshObject flat(&m_Crate);
    flat.m_Transform.SetScale(0, 0, 0);
    flat.m_Transform.SetPosition(800, 0, 800);
    CSceneHirerachyTree scene;
    scene.AddStandardMeshObject(&flat);
    ASSERT_EQ(scene.Generate(), 1);
    scene.RangeTest(CVector3(800, 0, 800), 5.0f, CSceneHirerachyTree::kRangeTriangles);
    // The collapsed box still lies within the sphere, so the item is reported while its triangles
    // are dropped.
    EXPECT_EQ(scene.m_RangeResults.size(), 1u);
    EXPECT_TRUE(scene.m_RangePoints.empty());
    // The segment runs straight through the collapsed point and must still miss.
    scene.RayTrace(CVector3(800, 10, 800), CVector3(800, -10, 800), CSceneHirerachyTree::kRayTriangle);
    EXPECT_FALSE(scene.m_bHit);
}

TEST(SceneTreeOcclusion, SphereAndBoxAgainstOneVolume) {
    // The region 0 <= x <= 10, 0 <= y <= 10, z >= 0; plane 1 would reject everything if read.
    CSceneHirerachyTree scene;
    // Without any volume nothing can be hidden.
    EXPECT_FALSE(scene.IsSphereOccluded(CVector3(5, 5, 5), 1));
    COccluderVolume v;
    v.planes[0] = CPlane(0, 0, 1, 0);
    v.planes[1] = CPlane(0, 0, -1, -1e6f);
    v.planes[2] = CPlane(1, 0, 0, 0);
    v.planes[3] = CPlane(-1, 0, 0, 10);
    v.planes[4] = CPlane(0, 1, 0, 0);
    v.planes[5] = CPlane(0, -1, 0, 10);
    // The planes from index 6 on hold only for z <= -1e6, so the expected hits also prove that
    // these planes are not read.
    for (int i = 6; i < COccluderVolume::kPlaneCount; ++i) v.planes[i] = CPlane(0, 0, -1, -1e6f);
    COccluderVolume never;  // a first volume that hides nothing: the second one decides
    // Plane 0 is read, so this volume fails for all the cases below, and the search must go on to
    // the next volume instead of stopping here.
    never.planes[0] = CPlane(0, 0, -1, -1e6f);
    scene.m_Occluders.push_back(never);
    scene.m_Occluders.push_back(v);
    struct SphereCase {
        CVector3 c;
        float r;
        bool bOccluded;
    };
    // A sphere counts as hidden up to and including contact: radius 5 at (5, 5, 5) just reaches
    // the sides and passes, 5.01 does not. At z = 500 it is still hidden, since the region has no
    // far end.
    const SphereCase spheres[] = {{{5, 5, 5}, 1, true},      {{5, 5, 5}, 5, true},
                                  {{5, 5, 5}, 5.01f, false}, {{5, 5, 500}, 4, true},
                                  {{5, 5, -1}, 0.5f, false}, {{12, 5, 5}, 1, false}};
    for (const auto& s : spheres)
        EXPECT_EQ(scene.IsSphereOccluded(s.c, s.r), s.bOccluded) << s.c.x << "," << s.c.z << " r " << s.r;
    struct BoxCase {
        CBoundBox box;
        bool bOccluded;
    };
    // Boxes are stricter than spheres: a side at x = 0 lies on the plane and is not hidden. A box
    // shrunk to a point inside the region is.
    const BoxCase boxes[] = {{{{1, 1, 1}, {9, 9, 9}}, true},
                             {{{0, 1, 1}, {9, 9, 9}}, false},  // touching a bounding plane
                             {{{1, 1, 1}, {9, 9, 1e5f}}, true},
                             {{{1, 1, -1}, {9, 9, 9}}, false},
                             {{{5, 5, 5}, {5, 5, 5}}, true}};
    for (const auto& b : boxes)
        EXPECT_EQ(scene.IsBoxOccluded(b.box), b.bOccluded) << b.box.min.x << "," << b.box.min.z;
}

TEST(SquaredDistancePointTriangle, RegionsAndDegenerateTriangles) {
    const CVector3 B(0, 0, 0), E0(4, 0, 0), E1(0, 4, 0);
    struct Case {
        const char* name;
        CVector3 p;
        float fExpected;
    };
    // The triangle is a right one with legs of 4, so the answers can be checked by hand. For (-1,
    // 6, 2) the closest point is the corner (0, 4, 0), giving 1 + 4 + 4 = 9; for (4, 4, 1) it is
    // (2, 2, 0), giving 4 + 4 + 1.
    const Case cases[] = {
        {"above the interior", {1, 1, 3}, 9},
        {"on the triangle", {1, 2, 0}, 0},
        {"beyond the base corner", {-3, -4, 0}, 25},
        {"beyond corner E0", {7, -4, 0}, 25},
        {"beyond corner E1", {-1, 6, 2}, 9},
        {"beside edge E0", {2, -3, 4}, 25},
        {"beside edge E1", {-2, 1, 0}, 4},
        {"beside the hypotenuse", {3, 3, 0}, 2},
        {"beyond the hypotenuse, above", {4, 4, 1}, 8 + 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SquaredDistancePointTriangle(c.p, B, E0, E1), c.fExpected, 1e-4) << c.name;
    // No area: a sliver along x and a point triangle are measured to their edges.
    EXPECT_NEAR(SquaredDistancePointTriangle(CVector3(2, 3, 0), B, CVector3(4, 0, 0), CVector3(8, 0, 0)), 9,
                1e-4);
    // The nearest end is (8, 0, 0), 2 units away. The first edge alone would give 36, so this
    // checks that the smallest of the three edges is taken.
    EXPECT_NEAR(SquaredDistancePointTriangle(CVector3(10, 0, 0), B, CVector3(4, 0, 0), CVector3(8, 0, 0)), 4,
                1e-4);
    // With both edges zero only the corner B is left, and 1 + 4 + 4 = 9; a division by the zero
    // edge length would give NaN.
    EXPECT_NEAR(SquaredDistancePointTriangle(CVector3(1, 2, 2), B, CVector3(), CVector3()), 9, 1e-4);
}

}  // namespace
