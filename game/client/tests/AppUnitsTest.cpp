// The client's unit answers over a small real physics world built from the demo units' files and
// the demo item table: the queries of the update passes, and the game keys' offline ride (F at a
// demo car seats the local player, V turns the unit's view and the vehicle camera, F again
// leaves) with the real unit in sight.
#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Collision/obb/ObbTreeModel.h"
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/app/AppOwners.h"
#include "game/app/GameKeys.h"
#include "game/app/tests/fakes/AppOwnersFake.h"
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "game/update/GameKeyActions.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "net/session/RoomRecords.h"
#include "physics/glue/Riding.h"
#include "physics/glue/VehicleCamera.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/SoldierList.h"
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

using unit_test::CTestUnit;

// Builds the content tree afresh on every call and takes the first row with folder Data and the
// given name. An unknown name or a generator that reports failure is recorded as a non-fatal test
// failure, so the caller still gets a string back, empty in the unknown case, and goes on.
std::string GeneratedData(const std::string& strName) {
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
        if (row.strFolder != "Data" || row.strName != strName) continue;
        std::string bytes;
        EXPECT_TRUE(row.make(bytes)) << strName;
        return bytes;
    }
    ADD_FAILURE() << "the generator writes no Data\\" << strName;
    return {};
}

// A mesh whose collision tree is the axis-aligned box of the half sizes around the origin.
std::unique_ptr<CPartMesh> BoxPartMesh(const CVector3& h) {
    auto pMesh = std::make_unique<CPartMesh>();
    auto pTree = std::make_unique<CObbTreeModel>();
    // Corners 0 to 3 lie on the -z side and 4 to 7 on the +z side, in the same order round, so
    // corner i + 4 is corner i moved across the box in z.
    const double c[8][3] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                            {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    // Six quads, wound alike: taken counterclockwise, their normals point into the box. For {0, 1,
    // 2, 3} the edges run along +x and then +y, which gives +z on the -z side. A new or reordered
    // face should keep this winding.
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    (void)pTree->BeginModel();
    // The loop splits each quad along its 0-2 diagonal into two triangles, so the ids run from 0
    // to 11.
    int nId = 0;
    for (const auto& f : faces) {
        (void)pTree->AddTri(c[f[0]], c[f[1]], c[f[2]], nId++);
        (void)pTree->AddTri(c[f[0]], c[f[2]], c[f[3]], nId++);
    }
    (void)pTree->EndModel();
    // The tree is handed over after EndModel, and the mesh owns it from here on.
    pMesh->m_pObbTree = std::move(pTree);
    return pMesh;
}

// Fixture with a world of its own, the demo item table and empty room slots. The functions under
// test find these through globals, so SetUp points the globals at the fixture's objects and
// TearDown takes them back. Units are addressed by index, which follows the order in which a test
// adds them, starting at 0.
class AppUnits : public ::testing::Test {
protected:
    void SetUp() override {
        app_fake::Reset();
        g_ItemTable.Clear();
        // The loader reads the item table by path, so the generated bytes are first written into
        // the temporary install tree. The assertions matter here: without the table the seat and
        // weapon lookups further on would fail for a misleading reason.
        ASSERT_TRUE(m_tree.WriteFile("Data/items.bin", GeneratedData("items.bin")));
        const std::string strItems = m_tree.WindowsRoot() + "\\Data\\items.bin";
        ASSERT_EQ(LoadDataByScriptFile(strItems.c_str(), kDataScriptItems, kDataTableKey), 1);
        ASSERT_TRUE(formats::WriteDemoCarPhy(m_strCar));
        // The map's scales.
        m_pWorld = std::make_unique<CPhysicWorld>();
        m_pWorld->m_fScale = 0.05f;
        m_pWorld->m_fPartScale = 0.1f;
        m_pWorld->m_fPartScale2 = 2.0f;
        (void)m_pWorld->Init(nullptr, nullptr);
        // A borrowed pointer: m_pWorld keeps the ownership, and TearDown clears the global before
        // it destroys the world.
        g_pPhysicWorld = m_pWorld.get();
        g_pLocalRideUnit = nullptr;
        g_nVehicleCameraMode = 1;
        g_fVehicleCameraPitch = g_fVehicleCameraYaw = 0.0f;
        for (CRoomPlayerSlot& slot : g_RoomSlots) slot = CRoomPlayerSlot{};
    }
    void TearDown() override {
        // The globals go first, so that none of them points at a destroyed unit, world or camera.
        // The world is reset before m_meshes is cleared because the units' models hold raw
        // pointers to those meshes.
        g_pLocalRideUnit = nullptr;
        g_pPhysicWorld = nullptr;
        g_pCamera = nullptr;
        g_pLocalChar = nullptr;
        m_pWorld.reset();
        m_meshes.clear();
        g_ItemTable.Clear();
        for (CRoomPlayerSlot& slot : g_RoomSlots) slot = CRoomPlayerSlot{};
        app_fake::Reset();
    }

    // The render pose follows the bodies, as the world's step leaves it.
    static void SettlePose(CPhysicUnit& unit) {
        // Recorded twice with no world step in between, so both records hold the pose just set and
        // no movement from an earlier pose is left for the interpolation to blend in.
        unit.RecordPartStates();
        unit.RecordPartStates();
        unit.InterpolatePartMatrices(1.0f);
    }
    // The demo car's file as a unit of the kind and name, its seats as the item gives them, placed
    // at (x, 40, z) turned fDegrees about the vertical, with a solid box model for the view ray.
    CTestUnit* AddDemoCar(int nKind, const char* szName, float x, float z, float fDegrees = 0.0f) {
        // The same car bytes serve for every kind, so an aeroplane or helicopter made here differs
        // from a car in its kind and name, not in its bodies. Load and creation problems are
        // non-fatal expectations.
        auto pUnit = std::make_unique<CTestUnit>(m_pWorld.get(), nKind);
        std::string strReason;
        EXPECT_TRUE(unit_test::LoadBytes(*pUnit, m_strCar, strReason)) << strReason;
        EXPECT_TRUE(pUnit->Create());
        (void)pUnit->SetupJoints();
        // The item is looked up by this name, which is how a test gets a unit with another item's
        // weapons or, with a name the table lacks, with none. A name longer than the field is cut.
        std::snprintf(pUnit->UnitName, sizeof pUnit->UnitName, "%s", szName);
        pUnit->SeatCount = 2;
        PhysicPose pose;
        pose.position[0] = x;
        pose.position[1] = 40.0f;
        pose.position[2] = z;
        // Half the angle in radians, as a quaternion needs it; 0.017453292 is pi / 180. For 90
        // degrees h is about 0.785, and the rotation becomes (0, 0.707, 0, 0.707) in x, y, z, w
        // order.
        const float h = fDegrees * 0.017453292f * 0.5f;
        pose.rotation[1] = std::sin(h);
        pose.rotation[3] = std::cos(h);
        pose.remember = true;
        pUnit->PlaceAt(pose);
        pUnit->EnableBodies(false);
        SettlePose(*pUnit);
        float box[6];
        pUnit->GetAABB(box);
        const CVector3 vMin(box[0], box[1], box[2]), vMax(box[3], box[4], box[5]);
        // BoxPartMesh takes half sizes, so 0.45 of the full extent gives a box nine tenths as
        // large as the unit's bounds. An extent of 4 gives a half size of 1.8 and a margin of 0.2
        // on either side.
        m_meshes.push_back(BoxPartMesh(vMax.Subtract(vMin).Scale(0.45f)));
        auto pModel = std::make_unique<CPartModel>(m_meshes.back().get());
        pModel->m_WorldMatrix = CMatrix4::Identity();
        const CVector3 vCentre = vMin.Add(vMax).Scale(0.5f);
        // The translation sits in the fourth row of the matrix. It moves the mesh, built around
        // the origin, to the middle of the unit's bounds; the rotation stays identity because
        // those bounds are already axis-aligned in the world.
        pModel->m_WorldMatrix.m[3][0] = vCentre.x;
        pModel->m_WorldMatrix.m[3][1] = vCentre.y;
        pModel->m_WorldMatrix.m[3][2] = vCentre.z;
        pUnit->GetBodyPart()->ThirdPersonModel = std::move(pModel);
        // The plain pointer is taken before release() empties the unique_ptr. The world owns the
        // unit afterwards, so the returned pointer is valid until TearDown resets the world.
        CTestUnit* p = pUnit.get();
        EXPECT_TRUE(m_pWorld->AddUnit(pUnit.release()));
        return p;
    }
    // A one-part box unit of the kind at (x, 40, 0) turned by q (x, y, z, w).
    CTestUnit* AddBox(int nKind, float x, const std::array<float, 4>& q = {0.0f, 0.0f, 0.0f, 1.0f}) {
        auto pUnit = std::make_unique<CTestUnit>(m_pWorld.get(), nKind);
        std::string strReason;
        const std::string bytes = unit_test::PhyBytes(
            unit_test::OnePartSet({unit_test::BoxShape(1.0f, 1.0f, 1.0f)}), unit_test::PlainInfo());
        EXPECT_TRUE(unit_test::LoadBytes(*pUnit, bytes, strReason)) << strReason;
        EXPECT_TRUE(pUnit->Create());
        PhysicPose pose;
        pose.position[0] = x;
        pose.position[1] = 40.0f;
        for (int i = 0; i < 4; ++i) pose.rotation[i] = q[static_cast<std::size_t>(i)];
        pUnit->PlaceAt(pose);
        SettlePose(*pUnit);
        CTestUnit* p = pUnit.get();
        EXPECT_TRUE(m_pWorld->AddUnit(pUnit.release()));
        return p;
    }
    // Placed at x = -500, well away from the cars, which the tests put at x = 0 and above. It
    // still takes up a unit index.
    CTestUnit* AddRagdollBox() { return AddBox(kUnitRagdoll, -500.0f); }
    static CVector3 BoxCentre(int nUnit) {
        CVector3 vMin, vMax;
        EXPECT_TRUE(Owners::GetUnitBox(nUnit, &vMin, &vMax));
        return vMin.Add(vMax).Scale(0.5f);
    }

    platform::testing::TempInstallTree m_tree;
    // The bytes of the demo car's file, written once in SetUp and loaded again for each unit
    // AddDemoCar makes.
    std::string m_strCar;
    std::unique_ptr<CPhysicWorld> m_pWorld;
    std::vector<std::unique_ptr<CPartMesh>> m_meshes;  // outlive the units' models
};

TEST_F(AppUnits, KindBoxAndCountComeFromTheWorldAndAMissingUnitIsNone) {
    EXPECT_EQ(Owners::GetUnitCount(), 0);
    CTestUnit* pCar = AddDemoCar(kUnitCar, "CAR_Demo", 0.0f, 0.0f);
    AddRagdollBox();
    EXPECT_EQ(Owners::GetUnitCount(), 2);
    EXPECT_EQ(Owners::GetUnitKind(0), kUnitCar);
    EXPECT_EQ(Owners::GetUnitKind(1), kUnitRagdoll);
    CVector3 vMin, vMax;
    ASSERT_TRUE(Owners::GetUnitBox(0, &vMin, &vMax));
    float box[6];
    pCar->GetAABB(box);
    EXPECT_EQ(vMin.x, box[0]);
    EXPECT_EQ(vMin.y, box[1]);
    EXPECT_EQ(vMax.z, box[5]);
    EXPECT_LT(vMin.x, 0.0f);
    EXPECT_GT(vMax.x, 0.0f);
    // One index below the range, the first one past the two units, and one far beyond it. The
    // queries have to answer with their "none" value and the setters must leave the state alone.
    for (int nUnit : {-1, 2, 200}) {
        SCOPED_TRACE(nUnit);
        EXPECT_EQ(Owners::GetUnitKind(nUnit), kUnitVoid);
        EXPECT_FALSE(Owners::GetUnitBox(nUnit, &vMin, &vMax));
        EXPECT_EQ(Owners::GetUnitDriverTeam(nUnit), -1);
        int slots[4];
        EXPECT_EQ(Owners::GetUnitRiders(nUnit, slots, 4), 0);
        EXPECT_FALSE(Owners::SetLocalSeat(nUnit, 0));
        Owners::SetLocalRideUnit(nUnit);
        EXPECT_EQ(g_pLocalRideUnit, nullptr);
    }
    // The units still exist in m_pWorld; clearing the global alone must make the queries answer as
    // if there were none.
    g_pPhysicWorld = nullptr;
    EXPECT_EQ(Owners::GetUnitCount(), 0);
    EXPECT_EQ(Owners::GetUnitKind(0), kUnitVoid);
}

TEST_F(AppUnits, RidersAndTheDriversTeamComeFromTheSeatsAndTheRoomSlots) {
    CTestUnit* pCar = AddDemoCar(kUnitCar, "CAR_Demo", 0.0f, 0.0f);
    g_RoomSlots[5].team = 1;
    // Team 0 is a real team, so if the gunner were mistaken for the driver the answer would be 0
    // and not the -1 expected below.
    g_RoomSlots[7].team = 0;
    int slots[4] = {};
    EXPECT_EQ(Owners::GetUnitDriverTeam(0), -1) << "nobody drives";
    pCar->Seats[1].Rider = 7;  // the gunner
    EXPECT_EQ(Owners::GetUnitDriverTeam(0), -1) << "the gunner does not drive";
    ASSERT_EQ(Owners::GetUnitRiders(0, slots, 4), 1);
    EXPECT_EQ(slots[0], 7);
    pCar->Seats[0].Rider = 5;
    EXPECT_EQ(Owners::GetUnitDriverTeam(0), 1);
    ASSERT_EQ(Owners::GetUnitRiders(0, slots, 4), 2);
    // Riders come in seat order, not in the order they got in: slot 7 was seated first, yet the
    // driver's slot 5 leads.
    EXPECT_EQ(slots[0], 5);
    EXPECT_EQ(slots[1], 7);
    EXPECT_EQ(Owners::GetUnitRiders(0, slots, 1), 1) << "no more than the caller has room for";
    // A rider who left (the complement of its slot) is no rider.
    pCar->Seats[0].Rider = -1 - 5;
    // -1 - 5 is -6, the bitwise complement of 5. A complemented slot is negative, so it stays
    // distinct from a seated rider, and the gunner in slot 7 is the one rider left.
    ASSERT_EQ(Owners::GetUnitRiders(0, slots, 4), 1);
    EXPECT_EQ(Owners::GetUnitDriverTeam(0), -1);
}

TEST_F(AppUnits, TheSeatWeaponCodeIsTheItemsWeaponOfASeatWithAWeaponBodyAGuidedOneFirst) {
    AddDemoCar(kUnitCar, "CAR_Demo", 0.0f, 0.0f);
    // The demo car's file with the aeroplane's item: seat 0 carries a bomb, then a guided missile.
    AddDemoCar(kUnitAirplane, "AIRPLANE_DemoPlane", 1000.0f, 0.0f);
    AddDemoCar(kUnitCar, "NotInTheItemTable", 2000.0f, 0.0f);
    struct Case {
        int nUnit, nSeat;
        bool bWeapon;
        const char* szCode;
    };
    // Besides the seats with weapons, the rows cover a seat past the last one, a negative seat, a
    // unit whose name has no item (unit 2) and a unit that does not exist (unit 3).
    const Case cases[] = {
        {0, 0, true, "FA01"},  {0, 1, true, "FF01"},  {0, 2, false, ""}, {0, -5, false, ""},
        {1, 0, true, "FI01"},  {1, 1, false, ""},     // the aeroplane's item has no second seat
        {2, 0, false, ""},     {3, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nUnit) + " seat " + std::to_string(c.nSeat));
        char szCode[32] = "x";
        EXPECT_EQ(Owners::GetSeatWeaponCode(c.nUnit, c.nSeat, szCode, sizeof szCode), c.bWeapon);
        if (c.bWeapon) {
            EXPECT_STREQ(szCode, c.szCode);
        }
    }
    // Three bytes hold two characters and the terminator, so "FA01" arrives as "FA" and the call
    // still succeeds. With a size of 0 there is no room even for the terminator, and the call
    // reports false.
    char szShort[3] = {};
    EXPECT_TRUE(Owners::GetSeatWeaponCode(0, 0, szShort, sizeof szShort));
    EXPECT_STREQ(szShort, "FA") << "cut to the caller's buffer";
    EXPECT_FALSE(Owners::GetSeatWeaponCode(0, 0, szShort, 0));
}

TEST_F(AppUnits, TheHeadingIsTheCompassAngleOfTheNoseTheUnitMovesForwardAlong) {
    EXPECT_EQ(Owners::GetUnitHeading(0), 0.0f) << "no unit";
    // Box units whose nose (minus the body's y axis) is laid level by a quarter turn about x and
    // then turned fTurn about the vertical: the heading is 0 for a nose along -z, 90 along +x.
    struct Case {
        float fTurn, fHeading;
    };
    // A positive turn about the vertical swings a -z nose towards -x, against the compass, so the
    // heading is 360 minus the turn, wrapped into one circle: 200 gives 160, and -90 gives 450,
    // which is 90.
    const Case cases[] = {{0.0f, 0.0f}, {90.0f, 270.0f}, {200.0f, 160.0f}, {-90.0f, 90.0f}};
    for (int i = 0; i < 4; ++i) {
        const float c = std::cos(cases[i].fTurn * 0.017453292f * 0.5f);
        const float s = std::sin(cases[i].fTurn * 0.017453292f * 0.5f);
        const float a = std::sqrt(0.5f);
        // The product of the turn about y, (0, s, 0, c), and the quarter turn about x, (a, 0, 0,
        // a), with the x turn applied first. In the other order the nose would not stay level. For
        // a turn of 90 the result is (0.5, 0.5, -0.5, 0.5).
        AddBox(kUnitCar, 100.0f * static_cast<float>(i), {c * a, a * s, -s * a, c * a});
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].fTurn);
        const float fHeading = Owners::GetUnitHeading(i);
        EXPECT_NEAR(fHeading, cases[i].fHeading, 0.01f);
        // Moving along the heading is forward, against it backward.
        CPhysicUnit* pUnit = m_pWorld->GetUnit(i);
        const float r = fHeading * 0.017453292f;
        const dBodyID body = pUnit->GetBodyPart()->Body;
        // Heading r as a direction is (sin r, 0, -cos r), so 90 degrees gives 10 along +x. The
        // velocity is set on the body directly and read back without a world step.
        dBodySetLinearVel(body, 10.0 * std::sin(r), 0.0, -10.0 * std::cos(r));
        EXPECT_EQ(pUnit->GetMoveDirection(), 1);
        dBodySetLinearVel(body, -10.0 * std::sin(r), 0.0, 10.0 * std::cos(r));
        EXPECT_EQ(pUnit->GetMoveDirection(), 2);
    }
    // The demo car as its file builds it, unturned and a quarter turn about the vertical.
    AddDemoCar(kUnitCar, "CAR_Demo", 1000.0f, 0.0f);
    AddDemoCar(kUnitCar, "CAR_Demo", 2000.0f, 0.0f, 90.0f);
    // Units 4 and 5 are the cars, after the four boxes. The turned car's heading is the smaller by
    // 90, hence this order of subtraction; adding 360 before fmod handles the wrap, as with 10 -
    // 280 = -270, which becomes 90.
    const float fQuarter = std::fmod(Owners::GetUnitHeading(4) - Owners::GetUnitHeading(5) + 360.0f, 360.0f);
    EXPECT_NEAR(fQuarter, 90.0f, 0.01f);
    for (int i = 4; i < 6; ++i) {
        CPhysicUnit* pCar = m_pWorld->GetUnit(i);
        const float r = Owners::GetUnitHeading(i) * 0.017453292f;
        dBodySetLinearVel(pCar->GetBodyPart()->Body, 10.0 * std::sin(r), 0.0, -10.0 * std::cos(r));
        EXPECT_EQ(pCar->GetMoveDirection(), 1) << i;
    }
}

TEST_F(AppUnits, TheSeatsShotValuesAreTakenAndItsFireFlagsCleared) {
    CTestUnit* pCar = AddDemoCar(kUnitCar, "CAR_Demo", 0.0f, 0.0f);
    CPhysicBodyInfo* pTurret = pCar->Info->FindBodyInfo("CAR_Demo_Turret");
    ASSERT_NE(pTurret, nullptr);
    pTurret->m_weapon[0].m_nShotsLeft = 7;
    pTurret->m_weapon[0].m_nMagazinesLeft = 2;
    // Read through a signed 16-bit type this would come back as -1, which is also what the values
    // array is filled with, so a sign mistake and an unwritten entry would both fail the check.
    pTurret->m_weapon[1].m_nShotsLeft = 65535;
    pTurret->m_weapon[1].m_nMagazinesLeft = 0;
    pTurret->m_nFired = 3;
    int values[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(Owners::TakeSeatShotValues(0, 1, values));
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 65535) << "the counter is unsigned";
    EXPECT_EQ(values[3], 0);
    EXPECT_EQ(pTurret->m_nFired, 0);
    EXPECT_FALSE(Owners::TakeSeatShotValues(0, 5, values)) << "no such seat";
    EXPECT_FALSE(Owners::TakeSeatShotValues(1, 0, values)) << "no such unit";
}

// A window whose key events the layer turns into the held-key state the seat keys read.
class SeatKeyWindow {
public:
    SeatKeyWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KvAppUnitsKeys";
        // The result is kept so that the destructor unregisters the class only if this object
        // registered it.
        m_bRegistered = RegisterClassA(&wc) != 0;
        m_hWnd = CreateWindowExA(0, "KvAppUnitsKeys", "keys", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                 nullptr);
        EXPECT_NE(m_hWnd, nullptr);
    }
    ~SeatKeyWindow() {
        // Windows refuses to unregister a class while a window of it exists, so the window is
        // destroyed first. The pump then clears messages still queued, before the class goes.
        if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
        Pump();
        if (m_bRegistered) UnregisterClassA("KvAppUnitsKeys", nullptr);
    }
    // The object owns the window handle; a copy would destroy the window and unregister the class
    // a second time.
    SeatKeyWindow(const SeatKeyWindow&) = delete;
    SeatKeyWindow& operator=(const SeatKeyWindow&) = delete;
    HWND Get() const { return m_hWnd; }
    static void Pump() {
        // Drains what is queued for this thread's windows and returns without waiting, so a test
        // must inject its key before it pumps.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }

private:
    bool m_bRegistered = false;
    HWND m_hWnd = nullptr;
};

// The local player on foot in front of a demo car, looking at it.
class OfflineRide : public AppUnits {
protected:
    void SetUp() override {
        // The base set-up has to run first, since it creates the world the units go into. The car
        // becomes unit 0 and the ragdoll box unit 1; the tests rely on these indices.
        AppUnits::SetUp();
        m_pCar = AddDemoCar(kUnitCar, "CAR_Demo", 0.0f, 0.0f);
        AddRagdollBox();
        m_pChar = app_fake::NewChar(0);
        app_fake::SetOwnChar(m_pChar);
        g_pLocalChar = m_pChar;
        m_p = m_pChar;
        CVector3 vMin, vMax;
        ASSERT_TRUE(Owners::GetUnitBox(0, &vMin, &vMax));
        const CVector3 vCentre = BoxCentre(0);
        // Eye and target lie at the height of the box's centre, 60 and 30 units before its low z
        // side, so the view runs straight along +z into the car's model.
        m_camera.SetTarget(vCentre.x, vCentre.y, vMin.z - 30.0f);
        m_camera.SetEye(vCentre.x, vCentre.y, vMin.z - 60.0f);
        g_pCamera = &m_camera;
        g_nVehicleViewMode = 0;
    }
    static void Press(WPARAM nKey) {
        // Calls the key handlers directly, with no window or message involved. This does not set
        // the held-key state that ChangeSeatByKey reads, which is why the seat test injects its
        // keys through a window.
        OnKeyDown(nKey, 0);
        OnKeyUp(nKey);
    }

    CCamera m_camera;
    CTestUnit* m_pCar = nullptr;
    CChar* m_pChar = nullptr;
    CChar* m_p = nullptr;
};

TEST_F(OfflineRide, FAtADemoCarSeatsTheLocalPlayerVTurnsTheViewAndFAgainLeaves) {
    // Checked first because F picks the unit in sight: if the view ray missed, the failures below
    // would say nothing about riding.
    ASSERT_EQ(Physic::FindUnitInSight(), 0);
    Press('F');
    EXPECT_EQ(g_pLocalRideUnit, m_pCar);
    EXPECT_EQ(m_pCar->LocalSeat, 0);
    EXPECT_EQ(Owners::GetRiddenUnit(m_p), 0);
    EXPECT_EQ(m_p->m_pRideUnit, m_pCar) << "the record holds the unit it rides";
    EXPECT_EQ(m_p->m_nRideSeat, 0);
    EXPECT_EQ(m_p->m_nStance, 3);
    EXPECT_EQ(m_pCar->ViewMode, 1);
    EXPECT_EQ(g_nVehicleCameraMode, 1) << "a car is ridden in the orbit chase view";

    // V: the next view for the seat, and the orbit turned to behind the unit.
    Press('V');
    EXPECT_EQ(m_pCar->ViewMode, 2);
    EXPECT_EQ(g_nVehicleCameraMode, 2);
    EXPECT_FLOAT_EQ(g_fVehicleCameraPitch, 30.0f);
    EXPECT_FLOAT_EQ(g_fVehicleCameraYaw, Owners::GetUnitHeading(0) + 180.0f);
    // With the 1 after entering and the 2 after the first press, this completes the cycle 1, 2, 3,
    // 0. The unit's own mode and the global camera mode must change together.
    for (int nMode : {3, 0}) {
        Press('V');
        EXPECT_EQ(m_pCar->ViewMode, nMode);
        EXPECT_EQ(g_nVehicleCameraMode, nMode);
    }

    // The own unit is out of the sight now; F leaves it.
    EXPECT_EQ(Physic::FindUnitInSight(), -1);
    // Nothing is in sight at this point, so this press shows that leaving depends on the ridden
    // unit and not on the view ray. The unit's view mode also returns from 0 to 1.
    Press('F');
    EXPECT_EQ(g_pLocalRideUnit, nullptr);
    EXPECT_EQ(m_pCar->LocalSeat, -1);
    EXPECT_EQ(m_pCar->ViewMode, 1);
    EXPECT_EQ(Owners::GetRiddenUnit(m_p), -1);
    EXPECT_EQ(m_p->m_pRideUnit, nullptr);
    EXPECT_EQ(m_p->m_nRideSeat, -1);
    EXPECT_EQ(m_p->m_nStance, 0);
    EXPECT_EQ(Physic::FindUnitInSight(), 0) << "back on foot, the car is in sight again";
}

TEST_F(OfflineRide, TheSeatKeysMoveTheLocalPlayerAndLeavingFromAnySeatFreesTheUnit) {
    SeatKeyWindow window;
    platform::testing::SdlEventInjector keys{window.Get()};
    Press('F');
    ASSERT_EQ(m_pCar->LocalSeat, 0);
    // A direction other than zero, so that the reset checked after the seat change is visible.
    m_camera.SetDirection(10.0f, 20.0f, 0.0f);
    keys.KeyDown('2');
    // The injected key counts as held only after the messages are pumped. It is released and
    // pumped again below, so the second ChangeSeatByKey finds no key down.
    window.Pump();
    Physic::ChangeSeatByKey();
    keys.KeyUp('2');
    window.Pump();
    EXPECT_EQ(m_pCar->LocalSeat, 1) << "the gunner's seat";
    EXPECT_EQ(g_pLocalRideUnit, m_pCar);
    EXPECT_EQ(m_camera.m_vDirection.x, 0.0f) << "the head-look is reset";
    Physic::ChangeSeatByKey();
    EXPECT_EQ(m_pCar->LocalSeat, 1) << "no key held, no move";

    // With a session the leave is asked of the room with the left seat's round counts.
    CPhysicBodyInfo* pTurret = m_pCar->Info->FindBodyInfo("CAR_Demo_Turret");
    ASSERT_NE(pTurret, nullptr);
    pTurret->m_weapon[0].m_nShotsLeft = 4;
    pTurret->m_weapon[0].m_nMagazinesLeft = 3;
    pTurret->m_weapon[1].m_nShotsLeft = 2;
    pTurret->m_weapon[1].m_nMagazinesLeft = 1;
    m_p->m_nRideSeat = 1;
    app_fake::Get().bSession = true;
    Press('F');
    // The last four numbers are the turret's counts as set above, shots before magazines for each
    // weapon: 4 and 3, then 2 and 1. Four different values make a swapped pair show up.
    EXPECT_EQ(app_fake::CallsStartingWith("SendLeaveCommand"), std::vector<std::string>{"SendLeaveCommand 0 4 3 2 1"});
    EXPECT_EQ(m_pCar->LocalSeat, 1) << "the room's answer moves the player out";
    // Offline the player leaves at once.
    app_fake::Get().bSession = false;
    Press('F');
    EXPECT_EQ(m_pCar->LocalSeat, -1);
    EXPECT_EQ(g_pLocalRideUnit, nullptr);
    EXPECT_EQ(Owners::GetRiddenUnit(m_p), -1);
}

TEST_F(OfflineRide, AnAircraftStartsInTheLaggingViewAndNothingInSightSeatsNobody) {
    // Looking past the car: nothing is ridden.
    m_camera.SetTarget(5000.0f, 40.0f, 0.0f);
    // The view is still along +z, but at x = 5000, far to the side of the car at x = 0.
    m_camera.SetEye(5000.0f, 40.0f, -30.0f);
    Press('F');
    EXPECT_EQ(g_pLocalRideUnit, nullptr);
    EXPECT_EQ(Owners::GetRiddenUnit(m_p), -1);
    EXPECT_EQ(m_pCar->LocalSeat, -1);

    // Unit 2, after the car and the ragdoll box. At x = 3000 it is far from the car, so the camera
    // set up below has only the helicopter ahead of it.
    CTestUnit* pHeli = AddDemoCar(kUnitHelicopter, "HEL_DemoHeli", 3000.0f, 0.0f);
    CVector3 vMin, vMax;
    ASSERT_TRUE(Owners::GetUnitBox(2, &vMin, &vMax));
    m_camera.SetTarget(BoxCentre(2).x, BoxCentre(2).y, vMin.z - 30.0f);
    m_camera.SetEye(BoxCentre(2).x, BoxCentre(2).y, vMin.z - 60.0f);
    Press('F');
    EXPECT_EQ(g_pLocalRideUnit, pHeli);
    EXPECT_EQ(Owners::GetRiddenUnit(m_p), 2);
    // The bodies are the demo car's, so the start in view 2 instead of a car's view 1 comes from
    // the unit's kind or name, not from its file.
    EXPECT_EQ(pHeli->ViewMode, 2);
    EXPECT_EQ(g_nVehicleCameraMode, 2);
    EXPECT_EQ(m_pCar->LocalSeat, -1);
}

}  // namespace
