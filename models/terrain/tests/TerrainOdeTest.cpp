// The cells' rigid-body meshes: a vertical ray meets each at the terrain's height, scaled.
#include <gtest/gtest.h>

#include <ode/ode.h>

#include "models/terrain/tests/TerrainTestSupport.h"

namespace {

// Compares the ODE meshes built by CreateCollisionGeoms with GetHeight, and checks that they can
// be replaced and freed. ODE has to be running for as long as any geom exists, so SetUp starts it
// before a test builds meshes and TearDown releases the terrain before closing it. Terrain queries
// use unscaled coordinates, while the rays and contacts are in scaled ones.
class TerrainOde : public terrain_test::TerrainFixture {
protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        dInitODE2(0);
    }
    void TearDown() override {
        m_terrain.Release();  // the cells' geoms go before ODE closes
        dCloseODE();
        TerrainFixture::TearDown();
    }
    // A member and not a local of each test, so that TearDown can still reach it.
    CTerrain m_terrain;
};

TEST_F(TerrainOde, VerticalRaysMeetEveryCellAtTheScaledHeight) {
    Build(m_terrain, terrain_test::TestGrid(), &terrain_test::TestHills);
    constexpr float kScale = 0.5f;
    m_terrain.CreateCollisionGeoms(kScale);
    // The ray belongs to no space, so the test must destroy it itself. From y = 500 it reaches
    // down to -500.
    dGeomID ray = dCreateRay(nullptr, 1000.0);
    int nChecked = 0;
    for (const auto& patch : m_terrain.patches)
        for (int i = 0; i < 4; ++i) {
            const TerrainCell& cell = patch->cells[i];
            ASSERT_NE(cell.odeGeom, nullptr);
            ASSERT_NE(cell.odeSpace, nullptr);
            // Vertices are stored four values apart, as in ODE's dVector3; the fourth is padding.
            EXPECT_EQ(cell.odeVertices[3], 0.0);
            for (const float fu : {0.13f, 0.5f, 0.77f, 0.91f})
                for (const float fw : {0.21f, 0.5f, 0.64f}) {
                    const float x = cell.minX + fu * (cell.maxX - cell.minX);
                    const float z = cell.minZ + fw * (cell.maxZ - cell.minZ);
                    float h = 0.0f;
                    ASSERT_TRUE(m_terrain.GetHeight(&h, x, z));
                    dGeomRaySet(ray, kScale * x, 500.0, kScale * z, 0.0, -1.0, 0.0);
                    dContactGeom contact{};
                    ASSERT_EQ(dCollide(ray, cell.odeGeom, 1, &contact, sizeof contact), 1) << x << ", " << z;
                    EXPECT_NEAR(contact.pos[1], kScale * h, 1e-4) << x << ", " << z;
                    ++nChecked;
                }
        }
    // Four patches of four cells with 4 * 3 points each make 192, which proves that no loop was
    // skipped.
    EXPECT_EQ(nChecked, 4 * 4 * 12);
    dGeomDestroy(ray);
    // A linked copy gets no meshes.
    CTerrain copy;
    const CMatrix4 identity = CMatrix4::Identity();
    copy.InitLinkedCopy(&m_terrain, &identity);
    copy.CreateCollisionGeoms(1.0f);
    EXPECT_EQ(copy.patches[0]->cells[0].odeGeom, nullptr);
}

TEST_F(TerrainOde, RebuildingAndReleasingFreesEveryCell) {
    Build(m_terrain, {1, 1, 32, 32, 8.0f}, &terrain_test::TestHills);
    m_terrain.CreateCollisionGeoms(1.0f);
    m_terrain.CreateCollisionGeoms(2.0f);  // replaces the first meshes (ASan sees any leak)
    TerrainCell& cell = m_terrain.patches[0]->cells[0];
    // A cell's row has 17 vertices, so row 1, column 1 is vertex 18. The first build would have
    // left 8 here, the second leaves 16.
    EXPECT_DOUBLE_EQ(cell.odeVertices[4 * 18], 2.0 * 8.0);  // row 1, column 1: x = 8, scaled
    cell.FreeCollision();
    // The second call finds the pointers already null and must change nothing.
    cell.FreeCollision();
    EXPECT_EQ(cell.odeGeom, nullptr);
    EXPECT_EQ(cell.odeVertices, nullptr);
}

}  // namespace
