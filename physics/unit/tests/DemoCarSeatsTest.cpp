// The demo car with its models, driven frame by frame as the game drives it (update, control,
// the world's fixed step, the render blend): the gunner's turret aims at a point in third-person
// view and its cannon fires into a window that counts the shots, with recoil on the car and the
// barrel's animation, one shot per fire interval; the riders' seat matrices.
#include <gtest/gtest.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>

#include <cmath>

#include "engine/file/DataFolders.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/part/PartMesh.h"
#include "physics/unit/tests/FireWindow.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"

namespace {

using namespace unit_test;

constexpr int kDriver = 0;
constexpr int kGunner = 1;

class DemoCarSeats : public texture_test::RecordRendererFixture<WorldFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture<WorldFixture>::SetUp();
        m_pWorld->m_pApp = &m_renderer;
        auto bytes = [](const formats::PartMeshDesc& desc) {
            const std::vector<std::uint8_t> v = formats::PartMeshBytes(desc);
            return std::string(v.begin(), v.end());
        };
        const struct {
            const char* szName;
            formats::PartMeshDesc desc;
        } meshes[] = {{"CAR_Demo_Body", formats::MakeDemoCarBody()},
                      {"CAR_Demo_Wheel", formats::MakeDemoCarWheel()},
                      {"1st_CAR_Demo_Body", formats::MakeDemoCarCockpit()},
                      {"CAR_Demo_Turret", formats::MakeDemoCarTurret()},
                      {"CAR_Demo_Cannon", formats::MakeDemoCarCannon()}};
        for (const auto& mesh : meshes)
            ASSERT_TRUE(m_tree.WriteFile(std::string("StaticMesh/Vehicle/") + mesh.szName + ".pkf",
                                         bytes(mesh.desc)));
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Body_Info.ase",
                                     formats::WriteAse(formats::MakeDemoCarInfoAse())));
        (void)SetupDataFolders();
        std::string car;
        ASSERT_TRUE(formats::WriteDemoCarPhy(car));
        m_pCar = AddUnit(car);
        ASSERT_NE(m_pCar, nullptr);
        m_pWindow = std::make_unique<FireWindow>();
        m_pWorld->m_hWnd = m_pWindow->Handle();
        // Floating where it was built: no ground in this test.
        dWorldSetGravity(g_odeWorld, 0.0, 0.0, 0.0);
        m_pCar->SeatCount = 2;
        m_pCar->EnableBodies(true);
        Frame(UnitControlInput{});
    }
    void TearDown() override {
        m_pWindow.reset();
        RecordRendererFixture<WorldFixture>::TearDown();
    }
    // One frame of 20 ms: the unit's update and control, two fixed steps, the render blend.
    void Frame(const UnitControlInput& input) {
        m_clock.AdvanceMs(20);
        m_pWorld->m_fFrameTime = 0.02f;
        (void)m_pCar->Update();
        (void)m_pCar->ApplyControl(input);
        for (int i = 0; i < 2; ++i) {
            (void)m_pCar->StepDynamics();
            (void)m_pWorld->Step();
        }
        m_pWorld->InterpolateAllPartMatrices(1.0f);
    }
    void Board(int nSeat) {
        for (CPhysicUnitSeat& seat : m_pCar->Seats) seat.Rider = CPhysicUnitSeat::kEmpty;
        m_pCar->Seats[nSeat].Rider = 0;
        ASSERT_TRUE(m_pCar->SetLocalSeat(nSeat));
    }
    // The render-space translation of node szNode.
    CVector3 NodePosition(const char* szNode) const {
        std::vector<CMatrix4> matrices;
        EXPECT_TRUE(m_pCar->CollectNodeMatrices(szNode, matrices, -1));
        if (matrices.empty()) return CVector3();
        return CVector3(matrices[0].m[3][0], matrices[0].m[3][1], matrices[0].m[3][2]);
    }

    // The render-space matrix of the bone named exactly szNode (node matrix x its part's render
    // matrix), as a shot or a recoil reads it.
    CMatrix4 NodeMatrix(const char* szNode) const {
        int nPart = -1;
        CMatrix4 node;
        EXPECT_NE(m_pCar->FindSeatNode(szNode, &nPart, nullptr), nullptr) << szNode;
        if (nPart < 0) return node;
        const CPhysicUnitPart& part = *m_pCar->Parts[static_cast<std::size_t>(nPart)];
        EXPECT_EQ(part.ThirdPersonModel->GetBoneMatrixByName(szNode, &node), 1) << szNode;
        return node.Multiply(part.RenderMatrix);
    }

    platform::testing::FakeClock m_clock{1000ull * 1000000ull};
    platform::testing::TempInstallTree m_tree;
    std::unique_ptr<FireWindow> m_pWindow;
    CTestUnit* m_pCar = nullptr;
};

TEST_F(DemoCarSeats, TheGunnersTurretAimsAndItsCannonFiresIntoTheWindow) {
    Board(kGunner);
    ASSERT_EQ(m_pCar->ViewMode, 1);
    CPhysicBodyInfo* pTurret = m_pCar->GetSeatBody(-1);
    ASSERT_NE(pTurret, nullptr);
    ASSERT_STREQ(pTurret->m_szName, "CAR_Demo_Turret");
    // What the game fills in from the vehicle's item data.
    CBodyWeaponInfo& cannon = pTurret->m_weapon[0];
    cannon.m_nMagazineSize = 6;
    cannon.m_nMagazineCount = 2;
    cannon.m_nReloadTime = 2000;
    m_pCar->RefillAmmo();

    // A point ahead, to the left and a little up of the turret, in game units.
    const CVector3 anchor = NodePosition("CAR_Demo_Cannon_Barrel");
    const CVector3 target = anchor.Add(CVector3(-60.0f, 8.0f, 80.0f));
    for (int a = 0; a < 3; ++a) pTurret->m_fAimTarget[a] = (&target.x)[a];
    for (int i = 0; i < 60; ++i) Frame(UnitControlInput{});
    // The barrel (from its bone towards the muzzles' middle) points at the target.
    const CVector3 barrel = NodePosition("CAR_Demo_Cannon_Barrel");
    const CVector3 muzzles =
        NodePosition("CAR_Demo_Cannon_Muzzle_L").Add(NodePosition("CAR_Demo_Cannon_Muzzle_R")).Scale(0.5f);
    const CVector3 aim = muzzles.Subtract(barrel).Normalize();
    const CVector3 wanted = target.Subtract(barrel).Normalize();
    EXPECT_GT(aim.Dot(wanted), std::cos(0.02f)) << "aim " << aim.x << " " << aim.y << " " << aim.z;
    const float fYaw = pTurret->m_axis[0].m_fAngle;
    Frame(UnitControlInput{});
    EXPECT_EQ(pTurret->m_axis[0].m_fAngle, fYaw);  // at rest on the point

    // Fire: one message per 500 ms interval, recoil pushes the car back along the barrel.
    const CPhysicUnitPart& cannonPart = *m_pCar->Parts[6];
    ASSERT_TRUE(cannonPart.ThirdPersonModel && cannonPart.ThirdPersonModel->m_pState);
    (void)cannonPart.ThirdPersonModel->PlayAnimation(0, 0);
    const dReal* v0 = dBodyGetLinearVel(m_pCar->GetBodyPart()->Body);
    const CVector3 before(static_cast<float>(v0[0]), static_cast<float>(v0[1]), static_cast<float>(v0[2]));
    UnitControlInput fire;
    fire.fire1 = 1;
    Frame(fire);
    ASSERT_EQ(m_pWindow->Seen().size(), 1u);
    EXPECT_EQ(m_pWindow->Seen()[0].unit, reinterpret_cast<WPARAM>(m_pCar));
    EXPECT_EQ(m_pWindow->Seen()[0].row, 0);
    EXPECT_EQ(cannon.m_nShotsLeft, 5);
    const dReal* v1 = dBodyGetLinearVel(m_pCar->GetBodyPart()->Body);
    const CVector3 kick =
        CVector3(static_cast<float>(v1[0]), static_cast<float>(v1[1]), static_cast<float>(v1[2]))
            .Subtract(before);
    EXPECT_GT(std::sqrt(kick.LengthSq()), 1e-4f);
    // The barrel's animation started from its beginning on the cannon's model.
    EXPECT_EQ(cannonPart.ThirdPersonModel->m_pState->current, cannonPart.ThirdPersonModel->m_pMotion.get());
    EXPECT_EQ(cannonPart.ThirdPersonModel->m_pState->time, 0.0f);
    for (int i = 0; i < 24; ++i) Frame(fire);  // 480 ms more
    EXPECT_EQ(m_pWindow->Seen().size(), 1u);
    Frame(fire);
    EXPECT_EQ(m_pWindow->Seen().size(), 2u);
    // The driver's own gun is another body: the gunner's shots never came from it.
    EXPECT_EQ(m_pCar->Info->FindBodyInfo("CAR_Demo_Body")->m_nFired, 0);
    EXPECT_EQ(pTurret->m_nFired & 1, 1);
}

TEST_F(DemoCarSeats, BothGunsFireAndRecoilAlongTheirBarrels) {
    // Shots leave along a muzzle's first axis and the recoil pushes back along the recoil node's:
    // both must run from the breech to the muzzles, for the body's gun (ahead, over the bonnet)
    // and for the turret's cannon.
    const struct {
        const char* szRecoil;
        const char* szMuzzles[2];
    } guns[] = {{"CAR_Demo_Gun", {"CAR_Demo_Muzzle_L", "CAR_Demo_Muzzle_R"}},
                {"CAR_Demo_Cannon_Barrel", {"CAR_Demo_Cannon_Muzzle_L", "CAR_Demo_Cannon_Muzzle_R"}}};
    auto firstAxis = [](const CMatrix4& m) { return CVector3(m.m[0][0], m.m[0][1], m.m[0][2]).Normalize(); };
    auto place = [](const CMatrix4& m) { return CVector3(m.m[3][0], m.m[3][1], m.m[3][2]); };
    for (const auto& gun : guns) {
        SCOPED_TRACE(gun.szRecoil);
        const CMatrix4 breech = NodeMatrix(gun.szRecoil);
        const CVector3 mouth =
            place(NodeMatrix(gun.szMuzzles[0])).Add(place(NodeMatrix(gun.szMuzzles[1]))).Scale(0.5f);
        const CVector3 barrel = mouth.Subtract(place(breech)).Normalize();
        EXPECT_GT(barrel.z, 0.9f) << "the car faces +z and both guns point ahead at rest";
        EXPECT_GT(firstAxis(breech).Dot(barrel), 0.99f);
        for (const char* szMuzzle : gun.szMuzzles)
            EXPECT_GT(firstAxis(NodeMatrix(szMuzzle)).Dot(barrel), 0.99f) << szMuzzle;
    }
}

TEST_F(DemoCarSeats, TheSeatMatrixStandsAtTheSeatNode) {
    CMatrix4 seat;
    ASSERT_TRUE(m_pCar->GetSeatMatrix(seat, kDriver));
    const CVector3 node = NodePosition("CAR_Demo_Seat");
    EXPECT_NEAR(seat.m[3][0], node.x, 1e-3f);
    EXPECT_NEAR(seat.m[3][1], node.y, 1e-3f);
    EXPECT_NEAR(seat.m[3][2], node.z, 1e-3f);
    // Turned from the node's axes: the rider's x axis is not the node's.
    std::vector<CMatrix4> nodes;
    ASSERT_TRUE(m_pCar->CollectNodeMatrices("CAR_Demo_Seat", nodes, 0));
    EXPECT_GT(std::fabs(seat.m[0][0] - nodes[0].m[0][0]) + std::fabs(seat.m[0][1] - nodes[0].m[0][1]), 0.5f);
    // The gunner's node is on the turret, which the gunner's body prefers.
    ASSERT_TRUE(m_pCar->GetSeatMatrix(seat, kGunner));
    const CVector3 gunner = NodePosition("CAR_Demo_Gunner");
    EXPECT_NEAR(seat.m[3][1], gunner.y, 1e-3f);
    EXPECT_FALSE(m_pCar->GetSeatMatrix(seat, 2));
    EXPECT_FALSE(m_pCar->GetSeatMatrix(seat, -1));  // no local seat
}

}  // namespace
