// The demo car file as the map's unit loader will reach it: opened through the data layer from
// the Data folder, then both blocks read from the open stream.
#include <gtest/gtest.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <cmath>
#include <memory>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/PhysicPartSet.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

// The body's centre of mass at rest, in game units (reviewed from the run: 18.90): the wheel
// centres stand one radius (0.7 rigid-body units) up, the centre of mass is built 0.35 above them
// (body origin 0.7 above, centre-of-mass offset 0.35 down), and the suspension sags by about 0.1
// under the car's weight: 0.945 / 0.05.
constexpr float kDemoCarRestHeight = 18.90f;
// From 20 units the car hits the ground at 5.5 rigid-body units a second, well below its wheels'
// radius (0.7) per 0.01 s step.
constexpr float kDropHeight = 20.0f;

TEST(DemoCar, ReadsThroughBothReadersFromTheDataFolder) {
    platform::testing::TempInstallTree tree;
    std::string bytes;
    ASSERT_TRUE(formats::WriteDemoCarPhy(bytes));
    ASSERT_TRUE(tree.WriteFile("Data/CAR_Demo.phy", bytes));
    (void)SetupDataFolders();
    ASSERT_EQ(std::string(g_szDataDir), tree.WindowsRoot() + "\\Data\\");
    SetCurrentDataFolder(7);
    CDataFile* pFile = OpenDataFile("CAR_Demo.phy");
    ASSERT_NE(pFile, nullptr);
    CPhysicPartSet set;
    CPhysicInfo info;
    std::string strReason;
    const bool bSet = set.Read(pFile->m_pStream, strReason);
    const bool bInfo = bSet && info.Read(pFile->m_pStream, strReason);
    const bool bAtEnd = std::fgetc(pFile->m_pStream) == EOF;
    CloseDataFile(pFile);
    ASSERT_TRUE(bSet) << strReason;
    ASSERT_TRUE(bInfo) << strReason;
    EXPECT_TRUE(bAtEnd);

    ASSERT_EQ(set.m_nPartCount, 7);
    ASSERT_EQ(set.m_nJointCount, 6);
    EXPECT_EQ(set.FindPart("car_demo_body"), 0);
    EXPECT_EQ(set.m_meshes[0].m_geoms[0].m_nKind, 4);
    EXPECT_STREQ(set.m_parts[0].m_szName2, "CAR_Demo_Body.ASE");
    const char* wheels[] = {"CAR_Demo_L_Wheel", "CAR_Demo_R_Wheel", "CAR_Demo_LB_Wheel", "CAR_Demo_RB_Wheel"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(wheels[i]);
        const int nPart = set.FindPart(wheels[i]);
        ASSERT_EQ(nPart, i + 1);
        const CPhysicPartInfo& wheel = set.m_parts[static_cast<std::size_t>(nPart)];
        ASSERT_NE(wheel.m_pMesh, nullptr);
        EXPECT_EQ(wheel.m_pMesh->m_geoms[0].m_nKind, 1);
        EXPECT_STREQ(wheel.m_szName2, "CAR_Demo_Wheel.ASE");
        const CPhysicJointInfo& joint = set.m_joints[static_cast<std::size_t>(i)];
        EXPECT_EQ(joint.m_nWord[0], 4u);
        // 0 steers: the front pair only.
        EXPECT_EQ(joint.m_nWord[1], i < 2 ? 0u : 1u);
        EXPECT_EQ(joint.m_pPart1, &wheel);
        EXPECT_EQ(joint.m_pPart2, &set.m_parts[0]);
    }
    // The turret turns on a yaw hinge on the body, the cannon on a pitch hinge with stops on it.
    const struct {
        const char* szPart;
        int nParent;
        std::uint32_t nLimit;
    } turret[] = {{"CAR_Demo_Turret", 0, 0}, {"CAR_Demo_Cannon", 5, 1}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(turret[i].szPart);
        const int nPart = set.FindPart(turret[i].szPart);
        ASSERT_EQ(nPart, 5 + i);
        const CPhysicJointInfo& joint = set.m_joints[static_cast<std::size_t>(4 + i)];
        EXPECT_EQ(joint.m_nWord[0], 3u);
        EXPECT_EQ(joint.m_nWord[2], turret[i].nLimit);
        EXPECT_EQ(joint.m_pPart1, &set.m_parts[static_cast<std::size_t>(nPart)]);
        EXPECT_EQ(joint.m_pPart2, &set.m_parts[static_cast<std::size_t>(turret[i].nParent)]);
    }
    EXPECT_EQ(info.m_nVersion, 4);
    ASSERT_EQ(info.m_bodies.size(), 2u);
    const CPhysicBodyInfo* pBody = info.FindBodyInfo("CAR_Demo_Body");
    ASSERT_NE(pBody, nullptr);
    EXPECT_EQ(pBody->m_weapon[0].m_muzzleNodes.size(), 2u);
    EXPECT_STRNE(pBody->m_weapon[0].m_szRecoilNode, "");
    EXPECT_TRUE(pBody->m_weapon[1].m_muzzleNodes.empty());
    const CPhysicBodyInfo* pTurret = info.FindBodyInfo("CAR_Demo_Turret");
    ASSERT_NE(pTurret, nullptr);
    EXPECT_EQ(pTurret->m_weapon[0].m_muzzleNodes.size(), 2u);
    EXPECT_STREQ(pTurret->m_weapon[0].m_szRecoilNode, "CAR_Demo_Cannon_Barrel");
    EXPECT_EQ(pTurret->m_axis[0].m_joints, std::vector<std::int32_t>{4});
    EXPECT_EQ(pTurret->m_axis[1].m_joints, std::vector<std::int32_t>{5});
    ASSERT_EQ(info.m_seats.size(), 2u);
    EXPECT_EQ(info.m_seats[0]->m_nControlsVehicle, 1);
    EXPECT_STREQ(info.m_seats[0]->m_szWeaponBody, "CAR_Demo_Body");
    EXPECT_EQ(info.m_seats[1]->m_nControlsVehicle, 0);
    EXPECT_STREQ(info.m_seats[1]->m_szWeaponBody, "CAR_Demo_Turret");
    ASSERT_EQ(info.m_links.size(), 1u);
    // One node animator: the driver's steering wheel with A and D.
    EXPECT_EQ(info.m_pFloaterList->Count() + info.m_pActuatorList->Count() + info.m_pEngineList->Count(), 0);
    ASSERT_EQ(info.m_pSeatMountList->Count(), 1);
    const CUnitNodeAnimator& steering = *info.m_pSeatMountList->Get(0);
    EXPECT_STREQ(steering.m_szSeatName, "Driver");
    EXPECT_STREQ(steering.m_szPartName, "CAR_Demo_Body");
    EXPECT_STREQ(steering.m_szNodeName, "Steer");
    EXPECT_EQ(steering.m_kind, kInputRightLeft);
}

}  // namespace

// The demo car dropped on the flat test ground: built from the demo tree, placed 20 units above
// the ground, stepped 300 fixed steps with the ground's cells in every shape's near list. It must
// come to rest upright on its four wheels at the height its shapes give.
namespace {

class DemoCarDrop : public unit_test::WorldFixture {
protected:
    void TearDown() override {
        g_pSceneTree = nullptr;
        m_tree.reset();
        m_terrain.Release();  // the cells' meshes before the world closes the library
        WorldFixture::TearDown();
    }
    // Builds the demo car from its file in the installation, drops it from 20 units onto the
    // flat ground and steps it 300 times; which wheels touched in the last 50 steps is noted.
    void DropTheCar(unit_test::CTestUnit** ppCar);
    CTerrain m_terrain;
    std::unique_ptr<CSceneHirerachyTree> m_tree = std::make_unique<CSceneHirerachyTree>();
    platform::testing::TempInstallTree m_install;
    bool m_bWheelTouched[4] = {};
};

TEST_F(DemoCarDrop, RestsUprightOnFourWheels) {
    dRandSetSeed(1);
    unit_test::CTestUnit* p = nullptr;
    ASSERT_NO_FATAL_FAILURE(DropTheCar(&p));
    for (int w = 0; w < 4; ++w) EXPECT_TRUE(m_bWheelTouched[w]) << "wheel " << w;
    EXPECT_TRUE(p->Parts[0]->PartContacts.empty()) << "the body rests on its wheels";
    for (auto& pPart : p->Parts) {
        const dReal* pos = dBodyGetPosition(pPart->Body);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(std::isfinite(pos[i]));
    }
    // The body's up axis (its local x) within 2 degrees of the world's.
    const dReal* R = dBodyGetRotation(p->Parts[0]->Body);
    const double up = R[1 * 4 + 0];  // world y of the body's x axis
    EXPECT_GT(up, std::cos(2.0 * M_PI / 180.0));
    CVector3 vPos;
    ASSERT_TRUE(p->GetBodyWorldPose(&vPos, nullptr));
    EXPECT_NEAR(vPos.x / 0.05f, 256.0f, 0.5f);
    EXPECT_NEAR(vPos.z / 0.05f, 256.0f, 0.5f);
    // Reviewed height of the body's centre of mass, in game units.
    EXPECT_NEAR(vPos.y / 0.05f, kDemoCarRestHeight, 0.5f) << vPos.y / 0.05f;
}

// A soldier walking up to the resting car, standing or lying, stops where its hull begins, as at
// a wall: his probe (radius 8 about his upright line) meets the body's own shape, which is as
// wide, high and long as the hull. The car stands along z, its side towards x.
TEST_F(DemoCarDrop, ASoldierWalkingIntoTheCarStopsAtItsHull) {
    dRandSetSeed(1);
    unit_test::CTestUnit* p = nullptr;
    ASSERT_NO_FATAL_FAILURE(DropTheCar(&p));
    CVector3 vCar;
    ASSERT_TRUE(p->GetBodyWorldPose(&vCar, nullptr));
    vCar = vCar.Scale(1.0f / 0.05f);
    // The hull's size (rigid-body units: across, up, along), as the car's file gives its body.
    const formats::PhyVec3 hull = formats::DemoCarPartSet().meshes[0].geoms[0].size;
    const float fHalfWidth = hull[0] * 0.5f / 0.05f;
    const float fHalfLength = hull[2] * 0.5f / 0.05f;
    constexpr float kProbeRadius = 8.0f;
    struct Case {
        const char* szWhat;
        CVector3 vFrom;  // feet, on the ground
        CVector3 vWalk;
        float fStopAt;   // the distance from the car's middle line at which the soldier stops
    } const cases[] = {
        {"from its side", CVector3(vCar.x + 120.0f, 0.0f, vCar.z), CVector3(-120.0f, 0.0f, 0.0f),
         fHalfWidth + kProbeRadius},
        {"from its other side, ahead of the middle", CVector3(vCar.x - 120.0f, 0.0f, vCar.z + 30.0f),
         CVector3(120.0f, 0.0f, 0.0f), fHalfWidth + kProbeRadius},
        {"from its front", CVector3(vCar.x, 0.0f, vCar.z + 160.0f), CVector3(0.0f, 0.0f, -160.0f),
         fHalfLength + kProbeRadius},
    };
    for (const Case& c : cases) {
        // The sweep as the soldier's movement makes it, a frame's step at a time.
        CVector3 v = c.vFrom;
        const CVector3 vStep = c.vWalk.Scale(1.0f / 40.0f);
        for (int i = 0; i < 40; ++i) {
            bool bOnUnit = false;
            v = m_pWorld->CollideCharacter(v, vStep, &bOnUnit);
            EXPECT_FALSE(bOnUnit) << c.szWhat;
        }
        const float fDistance = std::fabs(c.vWalk.x) > 0.0f ? std::fabs(v.x - vCar.x) : std::fabs(v.z - vCar.z);
        EXPECT_GT(fDistance, c.fStopAt - 1.5f) << c.szWhat << ": the soldier walked into the hull";
        EXPECT_LT(fDistance, c.fStopAt + 3.0f) << c.szWhat << ": stopped short of it";
    }
}

}  // namespace

namespace {

void DemoCarDrop::DropTheCar(unit_test::CTestUnit** ppCar) {
    platform::testing::TempInstallTree& tree = m_install;
    std::string bytes;
    ASSERT_TRUE(formats::WriteDemoCarPhy(bytes));
    ASSERT_TRUE(tree.WriteFile("Data/CAR_Demo.phy", bytes));
    (void)SetupDataFolders();
    const formats::TerrainGridDesc grid{1, 1, 32, 32, 16.0f};
    scene_test::MakeTerrain(m_terrain, grid, [](float, float) { return 0.0f; });
    m_terrain.CreateCollisionGeoms(m_pWorld->m_fScale);
    scene_test::AddAllCells(*m_tree, m_terrain);
    g_pSceneTree = m_tree.get();

    SetCurrentDataFolder(7);
    CDataFile* pFile = OpenDataFile("CAR_Demo.phy");
    ASSERT_NE(pFile, nullptr);
    auto pCar = std::make_unique<unit_test::CTestUnit>(m_pWorld.get(), kUnitCar);
    std::string strReason;
    const bool bLoaded = pCar->Load(pFile->m_pStream, strReason);
    CloseDataFile(pFile);
    ASSERT_TRUE(bLoaded) << strReason;
    ASSERT_TRUE(pCar->Create());
    ASSERT_TRUE(pCar->SetupJoints());
    unit_test::CTestUnit* p = pCar.get();
    ASSERT_TRUE(m_pWorld->AddUnit(pCar.release()));
    PhysicPose pose;
    pose.position[0] = 256.0f;
    pose.position[1] = kDropHeight;
    pose.position[2] = 256.0f;
    pose.remember = true;
    p->PlaceAt(pose);
    p->EnableBodies(true);
    p->CountEnabledBodies();
    for (int i = 0; i < 300; ++i) {
        for (auto& pPart : p->Parts)
            for (int s = 0; s < pPart->GetShapeCount(); ++s) {
                pPart->ClearNearItems(s);
                for (std::size_t k = 0; k < m_tree->m_Items.size(); ++k)
                    pPart->AddNearItem(s, m_tree->m_Items[k]->kind, static_cast<int>(k));
            }
        (void)m_pWorld->Step();
        if (i >= 250)
            for (int w = 0; w < 4; ++w)
                if (!p->Parts[static_cast<std::size_t>(w + 1)]->PartContacts.empty()) m_bWheelTouched[w] = true;
    }
    *ppCar = p;
}

}  // namespace
