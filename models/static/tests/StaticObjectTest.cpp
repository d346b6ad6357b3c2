// Placed objects: world hulls and the rigid-body triangle mesh, checked against independently
// placed corners and by the rigid-body library's own ray test.
#include <ode/ode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "models/anim/tests/RecordStream.h"
#include "models/static/StaticObject.h"
#include "models/static/tests/StaticTestSupport.h"

namespace {

using static_test::CRecordingMesh;

class StaticObjectCollision : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(dInitODE2(0), 0); }
    void TearDown() override { dCloseODE(); }

    // A mesh whose tail holds one axial cube hull of half-size fHalf.
    static void LoadCubeMesh(CRecordingMesh& mesh, float fHalf) {
        formats::StaticTailDesc tail;
        tail.name = "crate";
        tail.hulls = {static_test::BoxHull(fHalf)};
        std::vector<std::uint8_t> bytes;
        formats::AppendStaticTail(bytes, tail);
        anim_test::CRecordStream file(bytes);
        ASSERT_EQ(mesh.LoadCommon(file.File(), 0), 1);
    }

    // Where a ray straight down from (x, top, z) meets the geom, or NaN when it does not.
    static double HitHeight(dGeomID geom, double x, double z, double top) {
        dGeomID ray = dCreateRay(nullptr, 1000.0);
        dGeomRaySet(ray, x, top, z, 0.0, -1.0, 0.0);
        dContactGeom contact{};
        const int n = dCollide(ray, geom, 1, &contact, sizeof contact);
        dGeomDestroy(ray);
        return n > 0 ? contact.pos[1] : std::nan("");
    }
};

TEST_F(StaticObjectCollision, TurnedScaledCubeMatchesItsWorldCornersAndStopsARay) {
    CRecordingMesh mesh;
    LoadCubeMesh(mesh, 4);
    CStaticObject object(&mesh);
    object.m_Transform.SetRotation(0, 30, 0);
    object.m_Transform.SetScale(2, 2, 2);
    object.m_Transform.SetPosition(10, 5, -3);
    object.CreateCollision(0.5f);

    // The cube's corners placed without the brush code: turned 30 degrees about y, scaled, moved.
    std::vector<CVector3> corners;
    for (int i = 0; i < 8; ++i) {
        const CVector3 c((i & 1) ? 4.0f : -4.0f, (i & 2) ? 4.0f : -4.0f, (i & 4) ? 4.0f : -4.0f);
        const CVector4 p = object.m_Transform.world.Transform(c);
        corners.emplace_back(p.x, p.y, p.z);
    }
    ASSERT_EQ(object.m_Hulls.size(), 1u);
    const CBspBrush& hull = *object.m_Hulls[0];
    ASSERT_EQ(object.m_nOdePointCount, 36) << "six squares, two triangles each";
    ASSERT_NE(object.m_pOdeVertices, nullptr);
    ASSERT_NE(object.m_OdeGeom, nullptr);
    ASSERT_NE(object.m_OdeSpace, nullptr);
    EXPECT_EQ(dGeomGetSpace(object.m_OdeGeom), object.m_OdeSpace);
    for (int j = 0; j < object.m_nOdePointCount; ++j) {
        const dReal* v = &object.m_pOdeVertices[static_cast<std::size_t>(4 * j)];
        EXPECT_EQ(v[3], 0.0) << "the fourth element is zeroed";
        EXPECT_EQ(object.m_pOdeIndices[static_cast<std::size_t>(j)], static_cast<dTriIndex>(j));
        const CVector3 world(static_cast<float>(v[0] / 0.5), static_cast<float>(v[1] / 0.5),
                             static_cast<float>(v[2] / 0.5));
        double dBest = 1e9;
        for (const CVector3& c : corners) dBest = std::fmin(dBest, std::sqrt(world.Subtract(c).LengthSq()));
        EXPECT_LT(dBest, 1e-3) << "vertex " << j << " is a world corner times the scale";
    }
    // Every corner is used, and each lies inside the placed hull's box.
    for (const CVector3& c : corners) {
        EXPECT_TRUE(c.x >= hull.m_vMin.x && c.y >= hull.m_vMin.y && c.z >= hull.m_vMin.z &&
                    c.x <= hull.m_vMax.x && c.y <= hull.m_vMax.y && c.z <= hull.m_vMax.z)
            << c.x << " " << c.y << " " << c.z;
    }
    // Top face at y = 5 + 8, in physics units times 0.5.
    EXPECT_NEAR(HitHeight(object.m_OdeGeom, 10 * 0.5, -3 * 0.5, 100.0), 13 * 0.5, 1e-4);
    EXPECT_TRUE(std::isnan(HitHeight(object.m_OdeGeom, 40 * 0.5, -3 * 0.5, 100.0)))
        << "a ray beside it misses";
    // The mesh's own hull stays in mesh space.
    EXPECT_NEAR(mesh.m_Brushes[0]->m_vMax.x, 5.0f, 1e-4f);
}

// A mesh of one hull with a face polygon of each given point count.
void SetPolygonHull(CRecordingMesh& mesh, const std::vector<int>& pointCounts) {
    auto pBrush = std::make_unique<CBspBrush>();
    float z = 0;
    for (int n : pointCounts) {
        auto pPlane = std::make_unique<CBrushPlane>();
        pPlane->SetFromTriangle({0, 0, z}, {1, 0, z}, {0, 1, z});
        auto pFace = std::make_unique<CBrushFace>();
        pFace->m_pPlane = pPlane.get();
        pFace->m_pWinding = std::make_unique<CWinding>();
        for (int k = 0; k < n; ++k)
            pFace->m_pWinding->m_Points.emplace_back(std::cos(k * 6.2831853f / static_cast<float>(n)) * 5,
                                                     std::sin(k * 6.2831853f / static_cast<float>(n)) * 5, z);
        (void)AddUniqueToList(pBrush->m_Faces, pFace);
        (void)AddUniqueToList(pBrush->m_Planes, pPlane);
        z += 10;
    }
    mesh.m_Brushes.push_back(std::move(pBrush));
}

TEST_F(StaticObjectCollision, OneTriangleMakesNoGeomAndTwoDo) {
    struct Row {
        std::vector<int> polygons;
        int nPoints;  // fanned points; 4 or fewer build nothing
        bool bGeom;
    };
    const Row rows[] = {
        {{3}, 3, false}, {{}, 0, false},    {{3, 3}, 6, true},
        {{4}, 6, true},  {{5, 2}, 9, true},  // a two-point polygon gives no triangle
    };
    for (const Row& row : rows) {
        CRecordingMesh mesh;
        SetPolygonHull(mesh, row.polygons);
        CStaticObject object(&mesh);
        object.CreateCollision(1.0f);
        EXPECT_EQ(object.m_nOdePointCount, row.bGeom ? row.nPoints : 0);
        int nFanned = 0;
        for (const auto& pPolygon : object.m_Hulls[0]->m_Polygons)
            nFanned += 3 * std::max(0, static_cast<int>(pPolygon->m_Points.size()) - 2);
        EXPECT_EQ(nFanned, row.nPoints);
        EXPECT_EQ(object.m_OdeGeom != nullptr, row.bGeom) << row.nPoints;
        EXPECT_EQ(object.m_OdeTriMeshData != nullptr, row.bGeom) << row.nPoints;
        EXPECT_EQ(object.m_pOdeVertices != nullptr, row.bGeom) << row.nPoints;
        // Scale 1 leaves the points as the hull has them.
        if (row.bGeom) {
            EXPECT_EQ(object.m_pOdeVertices[0], object.m_Hulls[0]->m_Polygons[0]->m_Points[2].x);
        }
    }
    // Without hulls, and again on the same object, nothing is left over.
    CRecordingMesh empty;
    CStaticObject object(&empty);
    object.CreateCollision(1.0f);
    EXPECT_EQ(object.m_OdeSpace, nullptr);
    CRecordingMesh twice;
    SetPolygonHull(twice, {4});
    CStaticObject again(&twice);
    again.CreateCollision(1.0f);
    again.CreateCollision(2.0f);
    EXPECT_EQ(again.m_Hulls.size(), 1u);
    EXPECT_EQ(again.m_nOdePointCount, 6);
}

TEST_F(StaticObjectCollision, CollisionBuiltOnTheLoadingThreadIsUsedOnTheMainThread) {
    // The library's collision data is process-wide in this build: one thread at a time.
    EXPECT_EQ(dCheckConfiguration("ODE_EXT_mt_collisions"), 0);
    CRecordingMesh mesh;
    LoadCubeMesh(mesh, 3);
    std::vector<std::unique_ptr<CStaticObject>> objects;
    std::atomic<bool> bLoaded{false};
    std::thread loader([&] {
        for (int i = 0; i < 4; ++i) {
            auto pObject = std::make_unique<CStaticObject>(&mesh);
            pObject->m_Transform.SetRotation(0, 20.0f * static_cast<float>(i), 0);
            pObject->m_Transform.SetPosition(20.0f * static_cast<float>(i), 0, 0);
            pObject->CreateCollision(1.0f);
            objects.push_back(std::move(pObject));
        }
        bLoaded.store(true, std::memory_order_release);
    });
    while (!bLoaded.load(std::memory_order_acquire)) std::this_thread::yield();
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_NEAR(HitHeight(objects[i]->m_OdeGeom, 20.0 * static_cast<double>(i), 0, 50), 3.0, 1e-4) << i;
    loader.join();
    objects.clear();  // destroyed on the main thread, geom before data before arrays before space
}

}  // namespace
