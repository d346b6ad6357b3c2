// The mount lists of a unit end to end: a generated ".phy" with records of all four kinds is
// loaded, built with its models and bound to seats, parts, model nodes and the info model; the
// control reaches wings and thrusters only from a driving seat and a gunner's animators only
// with the buttons its weapons let through. And the demo car from the content generator turns its
// steering wheel with A and D (its turret is aimed and fired in DemoCarSeatsTest).
#include <gtest/gtest.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/services/GameMessages.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/part/PartMesh.h"
#include "physics/records/BuoyancySet.h"
#include "physics/records/MountLists.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"

namespace {

using namespace unit_test;

constexpr float kPhysicUnitMountsPi = 3.1415927f;

std::vector<std::pair<WPARAM, LPARAM>>* g_pShots = nullptr;

LRESULT ShotWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_UNIT_WEAPON_FIRE && g_pShots != nullptr) {
        g_pShots->emplace_back(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

std::string Bytes(const std::vector<std::uint8_t>& v) {
    return {v.begin(), v.end()};
}

// The demo car's info model with its steering node made a turned helper (a bone), so its matrix
// has a rotation to carry over; the other mount nodes are the generated ones.
formats::AseSceneDesc TurnedInfoAse() {
    formats::AseSceneDesc scene = formats::MakeDemoCarInfoAse();
    for (formats::AseObjectDesc& object : scene.objects) {
        if (object.name != "CAR_Demo_Steering") continue;
        object.helper = true;
        object.hasMesh = false;
        object.vertices.clear();
        object.faces.clear();
        object.textureVertices.clear();
        object.textureFaces.clear();
        object.materialRef = -1;
        // A quarter turn about the vertical.
        object.rows = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0.3f, 1.1f, 0.5f}}};
        object.position = {0.3f, 1.1f, 0.5f};
        object.rotationAxis = {0, 1, 0};
        object.rotationAngle = kPhysicUnitMountsPi / 2;
    }
    return scene;
}

class UnitMounts : public texture_test::RecordRendererFixture<WorldFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture<WorldFixture>::SetUp();
        m_pWorld->m_pApp = &m_renderer;
        m_pWorld->m_fPartScale = 0.1f;  // the map's position factor and model scale
        m_pWorld->m_fPartScale2 = 2.0f;
        const struct {
            const char* szPath;
            formats::PartMeshDesc (*make)();
        } meshes[] = {{"StaticMesh/Vehicle/CAR_Demo_Body.pkf", formats::MakeDemoCarBody},
                      {"StaticMesh/Vehicle/CAR_Demo_Wheel.pkf", formats::MakeDemoCarWheel},
                      {"StaticMesh/Vehicle/1st_CAR_Demo_Body.pkf", formats::MakeDemoCarCockpit},
                      {"StaticMesh/Vehicle/CAR_Demo_Turret.pkf", formats::MakeDemoCarTurret},
                      {"StaticMesh/Vehicle/CAR_Demo_Cannon.pkf", formats::MakeDemoCarCannon}};
        for (const auto& mesh : meshes)
            ASSERT_TRUE(m_tree.WriteFile(mesh.szPath, Bytes(formats::PartMeshBytes(mesh.make()))));
        (void)SetupDataFolders();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ShotWindowProc;
        wc.lpszClassName = "KvMountShotWindow";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvMountShotWindow", "shots", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        m_pWorld->m_hWnd = m_hWnd;
        g_pShots = &m_shots;
    }
    void TearDown() override {
        g_pShots = nullptr;
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvMountShotWindow", nullptr);
        RecordRendererFixture<WorldFixture>::TearDown();
    }
    void WriteInfoAse(const formats::AseSceneDesc& scene) {
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/CAR_Demo_Body_Info.ase", formats::WriteAse(scene)));
    }
    // The demo car with one record of each kind and a gunner's animator on the cannon's barrel
    // that follows the left button.
    static formats::PhyInfoRecord MountCarInfo() {
        formats::PhyInfoRecord info = formats::DemoCarInfo();
        info.animators.clear();
        formats::AddDemoMountRecords(info);
        formats::PhyNodeAnimatorRecord barrel;
        barrel.controller.rate = {0, 0, 10};
        barrel.controller.nKind = 5;
        barrel.controller.nVelocityMode = 1;
        barrel.strSeat = "Gunner";
        barrel.strPart = "CAR_Demo_Cannon";
        barrel.strNode = "CAR_Demo_Cannon_Barrel";
        info.animators.push_back(barrel);
        return info;
    }

    platform::testing::TempInstallTree m_tree;
    platform::testing::FakeClock m_clock{9000ull * 1000000ull};
    HWND m_hWnd = nullptr;
    std::vector<std::pair<WPARAM, LPARAM>> m_shots;
};

TEST_F(UnitMounts, RecordsOfAllKindsRoundTripBuildAndBind) {
    WriteInfoAse(TurnedInfoAse());
    std::vector<std::uint8_t> bytes;
    formats::AppendPhyPartSet(bytes, formats::DemoCarPartSet());
    formats::AppendPhyInfo(bytes, MountCarInfo());
    CTestUnit* pCar = AddUnit(Bytes(bytes));
    ASSERT_NE(pCar, nullptr);
    const CPhysicInfo& info = *pCar->Info;
    ASSERT_EQ(info.m_pFloaterList->Count(), 1);
    ASSERT_EQ(info.m_pActuatorList->Count(), 1);
    ASSERT_EQ(info.m_pSeatMountList->Count(), 2);
    ASSERT_EQ(info.m_pEngineList->Count(), 1);
    ASSERT_TRUE(pCar->InfoModel);
    CPhysicUnitPart& body = *pCar->Parts[0];
    CPhysicUnitPart& cannon = *pCar->Parts[6];

    // The driver's animator: seat 0, the body part, the "Steer" bone of both of its models, each
    // now posed by code.
    const CUnitNodeAnimator& steering = *info.m_pSeatMountList->Get(0);
    EXPECT_EQ(steering.m_nSeat, 0);
    EXPECT_EQ(steering.m_nPart, 0);
    EXPECT_EQ(steering.m_pPart, &body);
    ASSERT_TRUE(body.ThirdPersonModel && body.FirstPersonModel);
    const int nThird = body.ThirdPersonModel->m_pMesh->FindBone("Steer");
    const int nFirst = body.FirstPersonModel->m_pMesh->FindBone("Steer");
    ASSERT_GE(nThird, 0);
    ASSERT_GE(nFirst, 0);
    EXPECT_EQ(steering.m_nThirdPersonNode, nThird);
    EXPECT_EQ(steering.m_nFirstPersonNode, nFirst);
    EXPECT_EQ(body.ThirdPersonModel->m_BoneOverrides[static_cast<std::size_t>(nThird)], 1);
    EXPECT_EQ(body.FirstPersonModel->m_BoneOverrides[static_cast<std::size_t>(nFirst)], 1);
    // The gunner's: seat 1, the cannon (part 6), whose only model is its third-person one.
    const CUnitNodeAnimator& barrel = *info.m_pSeatMountList->Get(1);
    EXPECT_EQ(barrel.m_nSeat, 1);
    EXPECT_EQ(barrel.m_nPart, 6);
    EXPECT_EQ(barrel.m_pPart, &cannon);
    EXPECT_EQ(barrel.m_nThirdPersonNode,
              cannon.ThirdPersonModel->m_pMesh->FindBone("CAR_Demo_Cannon_Barrel"));
    EXPECT_EQ(barrel.m_nFirstPersonNode, -1);

    // The wing takes the body part's body and the info node's matrix, its translation times the
    // position factor 0.1 and its turn as it is.
    const CPartMesh& infoMesh = *pCar->InfoModel->m_pMesh;
    const int nSteering = infoMesh.FindBone("CAR_Demo_Steering");
    ASSERT_GE(nSteering, 0);
    const CMatrix4& node = infoMesh.m_Bones[static_cast<std::size_t>(nSteering)]->m_BindMatrix;
    EXPECT_NEAR(node.m[0][2], -1.0f, 1e-5f);  // really turned
    const CUnitWing& wing = *info.m_pActuatorList->Get(0);
    EXPECT_EQ(wing.m_body, body.Body);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(wing.m_localFrame[r * 4 + c], node.m[r][c]) << r << c;
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(wing.m_localFrame[12 + c], node.m[3][c] * 0.1f) << c;
    EXPECT_NEAR(wing.m_localFrame[12], 0.03f, 1e-6f);
    // The sphere and the thruster hang from drawn nodes of the info model: no bone, so the centre
    // of their geometry (the generated triangles span +-0.02 across and 0.02 up from the node's
    // place, all times the car's scale) in the model's axes, which are the body's (x up from its origin, y
    // forward, z across).
    const CBuoyancySphere& sphere = *info.m_pFloaterList->Get(0);
    EXPECT_EQ(sphere.m_body, body.Body);
    EXPECT_NEAR(sphere.m_offset.x, -0.029f * formats::kDemoCarScale, 1e-4f);
    EXPECT_NEAR(sphere.m_offset.y, 0.15f * formats::kDemoCarScale, 1e-4f);
    EXPECT_NEAR(sphere.m_offset.z, 0.0f, 1e-6f);
    const CUnitThruster& thruster = *info.m_pEngineList->Get(0);
    EXPECT_EQ(thruster.m_body, body.Body);
    EXPECT_EQ(thruster.m_frame[0], 1.0f);
    EXPECT_NEAR(thruster.m_frame[12], 0.001f * formats::kDemoCarScale, 1e-4f);
    EXPECT_NEAR(thruster.m_frame[13], -0.16f * formats::kDemoCarScale, 1e-4f);
}

TEST_F(UnitMounts, NodesTheInfoModelLacksLeaveTheirRecordsUnbound) {
    formats::AseSceneDesc scene = formats::MakeDemoCarInfoAse();
    scene.objects.resize(1);  // the engine's node only
    WriteInfoAse(scene);
    std::vector<std::uint8_t> bytes;
    formats::AppendPhyPartSet(bytes, formats::DemoCarPartSet());
    formats::PhyInfoRecord info = MountCarInfo();
    info.animators[0].strSeat = "Nobody";
    info.animators[1].strPart = "CAR_Demo_Nothing";
    // A drawn node's name binds the bone it hangs from.
    formats::PhyNodeAnimatorRecord drawn = info.animators[1];
    drawn.strSeat = "Driver";
    drawn.strPart = "CAR_Demo_Body";
    drawn.strNode = "CAR_Demo_SteeringWheel";
    info.animators.push_back(drawn);
    formats::AppendPhyInfo(bytes, info);
    CTestUnit* pCar = AddUnit(Bytes(bytes));
    ASSERT_NE(pCar, nullptr);
    EXPECT_EQ(pCar->Info->m_pActuatorList->Get(0)->m_body, nullptr);
    EXPECT_EQ(pCar->Info->m_pFloaterList->Get(0)->m_body, nullptr);
    EXPECT_NE(pCar->Info->m_pEngineList->Get(0)->m_body, nullptr);
    const CUnitNodeAnimator& noSeat = *pCar->Info->m_pSeatMountList->Get(0);
    EXPECT_EQ(noSeat.m_nSeat, -1);
    EXPECT_EQ(noSeat.m_pPart, nullptr);
    EXPECT_EQ(noSeat.m_nThirdPersonNode, -1);
    const CUnitNodeAnimator& noPart = *pCar->Info->m_pSeatMountList->Get(1);
    EXPECT_EQ(noPart.m_nSeat, 1);
    EXPECT_EQ(noPart.m_nPart, -1);
    EXPECT_EQ(noPart.m_pThirdPersonModel, nullptr);
    const CUnitNodeAnimator& byNode = *pCar->Info->m_pSeatMountList->Get(2);
    EXPECT_EQ(byNode.m_nThirdPersonNode, pCar->Parts[0]->ThirdPersonModel->m_pMesh->FindBone("Steer"));
    EXPECT_EQ(byNode.m_nFirstPersonNode, -1);  // the cockpit names its wheel differently
    // An animator without a part still runs its value, posing nothing; a free-running one without
    // a seat counts as one of an empty seat and stays still.
    pCar->Seats[0].Rider = 2;
    pCar->Info->m_pSeatMountList->Get(1)->m_input = 1;
    m_pWorld->m_fFrameTime = 0.5f;
    EXPECT_TRUE(pCar->Update());
    EXPECT_NEAR(noPart.m_value[2], 5.0f, 1e-5f);
    EXPECT_EQ(noSeat.m_value[2], 0.0f);
}

TEST_F(UnitMounts, TheControlReachesWingsAndThrustersOnlyFromADrivingSeat) {
    WriteInfoAse(formats::MakeDemoCarInfoAse());
    std::vector<std::uint8_t> bytes;
    formats::AppendPhyPartSet(bytes, formats::DemoCarPartSet());
    formats::AppendPhyInfo(bytes, MountCarInfo());
    CTestUnit* pCar = AddUnit(Bytes(bytes));
    ASSERT_NE(pCar, nullptr);
    CPhysicInfo& info = *pCar->Info;
    CUnitWing& wing = *info.m_pActuatorList->Get(0);
    CUnitThruster& thruster = *info.m_pEngineList->Get(0);
    CUnitNodeAnimator& steering = *info.m_pSeatMountList->Get(0);
    CUnitNodeAnimator& barrel = *info.m_pSeatMountList->Get(1);
    steering.m_kind = kInputRightLeft;  // the record is free-running; give it an input here
    UnitControlInput input;
    input.forward = 1;
    input.right = 1;
    input.fire1 = 1;

    // The gunner: no wing, no thruster, no driver's animator; its own animator gets the left
    // button only while the primary weapon lets a shot through.
    ASSERT_TRUE(pCar->SetLocalSeat(1));
    pCar->SetViewMode(0, -1);
    EXPECT_TRUE(pCar->ApplyControl(input));
    EXPECT_EQ(wing.m_input, 0);
    EXPECT_EQ(thruster.m_input, 0);
    EXPECT_EQ(steering.m_input, 0);
    EXPECT_EQ(barrel.m_input, 0) << "an empty magazine holds the trigger back";
    EXPECT_TRUE(m_shots.empty());
    CBodyWeaponInfo& cannon = pCar->GetSeatBody(1)->m_weapon[0];
    cannon.m_nMagazineSize = 10;
    cannon.m_nMagazineCount = 1;
    pCar->RefillAmmo();
    EXPECT_TRUE(pCar->ApplyControl(input));
    EXPECT_EQ(barrel.m_input, 1);
    EXPECT_EQ(m_shots.size(), 1u);

    // The driver: wings and thrusters get the words unchanged; the gunner's animator nothing.
    barrel.m_input = 0;
    ASSERT_TRUE(pCar->SetLocalSeat(0));
    EXPECT_TRUE(pCar->ApplyControl(input));
    EXPECT_EQ(wing.m_input, 1);
    EXPECT_EQ(thruster.m_input, 1);
    EXPECT_EQ(steering.m_input, 1);
    EXPECT_EQ(barrel.m_input, 0);
    // The frame's update consumes the inputs: the thruster rises, the wing's flap turns.
    pCar->Seats[0].Rider = 0;
    m_pWorld->m_fFrameTime = 0.1f;
    EXPECT_TRUE(pCar->Update());
    EXPECT_NEAR(thruster.m_value, 0.25f, 1e-6f);
    EXPECT_NEAR(wing.m_value[0], 4.0f, 1e-5f);
    EXPECT_EQ(wing.m_input, 0);
}

TEST_F(UnitMounts, AFreeRunningAnimatorOfAnEmptySeatStaysStill) {
    WriteInfoAse(formats::MakeDemoCarInfoAse());
    std::vector<std::uint8_t> bytes;
    formats::AppendPhyPartSet(bytes, formats::DemoCarPartSet());
    formats::AppendPhyInfo(bytes, MountCarInfo());
    CTestUnit* pCar = AddUnit(Bytes(bytes));
    ASSERT_NE(pCar, nullptr);
    CUnitNodeAnimator& free = *pCar->Info->m_pSeatMountList->Get(0);
    ASSERT_NE(free.m_bFree, 0);
    CPartModel& model = *pCar->Parts[0]->ThirdPersonModel;
    const auto nBone = static_cast<std::size_t>(free.m_nThirdPersonNode);
    const CMatrix4 before = model.m_BoneMatrices[nBone];
    const CMatrix4 rest = model.m_pMesh->m_Bones[nBone]->m_BindMatrix;
    m_pWorld->m_fFrameTime = 0.5f;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pCar->Update());
    EXPECT_EQ(free.m_value[2], 0.0f);
    EXPECT_EQ(std::memcmp(&model.m_BoneMatrices[nBone], &before, sizeof before), 0);
    // A rider in the driver's seat sets it going: 30 degrees a second about the node's third axis.
    pCar->Seats[0].Rider = 5;
    EXPECT_TRUE(pCar->Update());
    EXPECT_NEAR(free.m_value[2], 15.0f, 1e-4f);
    // The node's first axis turns towards its second.
    const float a = 15.0f * kPhysicUnitMountsPi / 180.0f;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(model.m_BoneMatrices[nBone].m[0][c],
                    std::cos(a) * rest.m[0][c] + std::sin(a) * rest.m[1][c], 1e-5f)
            << c;
}

TEST_F(UnitMounts, TheDemoCarTurnsItsSteeringWheelWithAAndD) {
    WriteInfoAse(formats::MakeDemoCarInfoAse());
    std::string car;
    ASSERT_TRUE(formats::WriteDemoCarPhy(car));
    CTestUnit* pCar = AddUnit(car);
    ASSERT_NE(pCar, nullptr);
    ASSERT_EQ(pCar->Info->m_pSeatMountList->Count(), 1);
    const CUnitNodeAnimator& steering = *pCar->Info->m_pSeatMountList->Get(0);
    CPartModel& third = *pCar->Parts[0]->ThirdPersonModel;
    CPartModel& first = *pCar->Parts[0]->FirstPersonModel;
    ASSERT_GE(steering.m_nThirdPersonNode, 0);
    ASSERT_GE(steering.m_nFirstPersonNode, 0);
    const CMatrix4 rest =
        third.m_pMesh->m_Bones[static_cast<std::size_t>(steering.m_nThirdPersonNode)]->m_BindMatrix;

    pCar->SeatCount = 2;
    pCar->Seats[0].Rider = 0;
    ASSERT_TRUE(pCar->SetLocalSeat(0));
    m_pWorld->m_fFrameTime = 0.1f;
    // D turns the wheel one way at 180 degrees a second, A the other; both models follow.
    const struct {
        bool bRight;
        int nFrames;
        float fExpected;
    } steps[] = {{true, 2, 36.0f}, {true, 5, 90.0f}, {false, 3, 36.0f}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.nFrames; ++i) {
            UnitControlInput input;
            (s.bRight ? input.right : input.left) = 1;
            EXPECT_TRUE(pCar->ApplyControl(input));
            EXPECT_TRUE(pCar->Update());
        }
        EXPECT_NEAR(steering.m_value[2], s.fExpected, 1e-3f);
        // About the wheel's column (its third axis): its first axis turns towards its second.
        const float a = s.fExpected * kPhysicUnitMountsPi / 180.0f;
        const CMatrix4& posed = third.m_BoneMatrices[static_cast<std::size_t>(steering.m_nThirdPersonNode)];
        const CMatrix4& firstPosed =
            first.m_BoneMatrices[static_cast<std::size_t>(steering.m_nFirstPersonNode)];
        for (int c = 0; c < 3; ++c) {
            const float fExpected = std::cos(a) * rest.m[0][c] + std::sin(a) * rest.m[1][c];
            EXPECT_NEAR(posed.m[0][c], fExpected, 1e-4f) << c;
            EXPECT_NEAR(firstPosed.m[0][c], fExpected, 1e-4f) << c;
            EXPECT_NEAR(posed.m[2][c], rest.m[2][c], 1e-4f) << c;  // the column stays
        }
        EXPECT_NEAR(posed.m[3][1], rest.m[3][1], 1e-5f);  // turned in place
    }
    // Let go: the wheel centres itself until it is within one frame's turn of the middle.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(pCar->ApplyControl(UnitControlInput{}));
        EXPECT_TRUE(pCar->Update());
    }
    EXPECT_NEAR(steering.m_value[2], 18.0f, 1e-3f);
}

}  // namespace
