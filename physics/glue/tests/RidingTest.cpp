// Getting out of a vehicle, supply points and seat keys, against the recording soldiers, session
// and command sender.
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>

#include <cmath>
#include <cstddef>

#include "Collision/scene/SceneItem.h"
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/tests/SoundTestSupport.h"
#include "game/options/tests/fakes/OptionSeamFakes.h"
#include "game/services/IMEInput.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "physics/glue/Riding.h"
#include "physics/glue/Supply.h"
#include "physics/glue/Tables.h"
#include "physics/glue/VehicleSound.h"
#include "physics/glue/tests/GlueTestSupport.h"
#include "physics/records/PhysicBodyInfo.h"

namespace {

using namespace glue_test;

// GetAABB fills the three minima first and then the three maxima, so each index i pairs with i +
// 3.
CVector3 Centre(const CPhysicUnit& unit) {
    float box[6];
    unit.GetAABB(box);
    return CVector3((box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2);
}
// The body-frame vector carried into world space by the rigid-body library itself.
CVector3 BodyAxis(const CPhysicUnit& unit, float x, float y, float z) {
    dVector3 w;
    // Only the body's rotation is applied, not its position. A unit axis therefore stays one unit
    // long, and the tests scale it and add it to a box centre.
    dBodyVectorToWorld(unit.GetBodyPart()->Body, x, y, z, w);
    return CVector3(static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2]));
}
// The middle of the top of the unit's box: where a soldier who finds no room beside it goes.
CVector3 BoxTop(const CPhysicUnit& unit) {
    float box[6];
    unit.GetAABB(box);
    return CVector3((box[0] + box[3]) / 2, box[4], (box[2] + box[5]) / 2);
}
// Radius of the sphere around the box centre that just encloses the box. A point further out than
// this lies outside the box in whatever direction the body is turned.
float HalfDiagonal(const CPhysicUnit& unit) {
    float box[6];
    unit.GetAABB(box);
    const CVector3 d(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
    return std::sqrt(d.LengthSq()) / 2;
}

TEST_F(GlueFixture, TheDriverGetsOutAtTheExitNodeOfTheDirectionOfTravel) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    glue_fake::Get().bAllFree = true;
    // The exit lies opposite to the travel: throttle 0 and 3 lead to the back node, -0.5 to the
    // front one. Zero counts as forward.
    for (const float fThrottle : {0.0f, 3.0f, -0.5f}) {
        SCOPED_TRACE(fThrottle);
        // A fresh soldier for each throttle, so the call count of 1 below belongs to a single exit
        // and positions left by the previous round cannot satisfy the checks.
        CChar soldier;
        pCar->Throttle = fThrottle;
        Physic::AlightSoldier(pCar, &soldier);
        const CVector3 p = MarkerPoint(*pCar, fThrottle >= 0 ? "Bone_Alight_Back" : "Bone_Alight_Front");
        EXPECT_TRUE(Near(soldier.vPosition, p));
        EXPECT_TRUE(Near(soldier.vSecondPosition, p));
        EXPECT_TRUE(Near(soldier.vSetPosition, p));
        EXPECT_EQ(soldier.nSetPositionCalls, 1);
    }
    // The exit point blocked: along the body's z, against it, then along its x.
    const CVector3 c = Centre(*pCar);
    // The fallback places lie on a circle around the box centre, 5 units beyond the half diagonal.
    // The expected points repeat that distance so that they match the tested ones.
    const float r = HalfDiagonal(*pCar) + 5.0f;
    const CVector3 vFront = BodyAxis(*pCar, 0, 0, 1).Scale(r);
    const CVector3 vSide = BodyAxis(*pCar, 1, 0, 0).Scale(r);
    glue_fake::Get().bAllFree = false;
    // The place behind is the only free one, so the search must fail at the node and in front
    // before it succeeds with its third test.
    glue_fake::Get().freePoints = {c.Subtract(vFront)};
    // The exits in the loop above may have left entries; clearing makes both the size and the
    // indexes below refer to the next call alone.
    glue_fake::Get().stanceTests.clear();
    CChar soldier;
    pCar->Throttle = 0.0f;
    Physic::AlightSoldier(pCar, &soldier);
    EXPECT_TRUE(Near(soldier.vPosition, c.Subtract(vFront)));
    ASSERT_EQ(glue_fake::Get().stanceTests.size(), 3u) << "the node, in front, behind";
    EXPECT_TRUE(Near(glue_fake::Get().stanceTests[1], c.Add(vFront)));
    // Wedged: on top of the unit's box, untested, never inside its body.
    glue_fake::Get().freePoints.clear();
    glue_fake::Get().stanceTests.clear();
    Physic::AlightSoldier(pCar, &soldier);
    EXPECT_TRUE(Near(soldier.vPosition, BoxTop(*pCar)));
    EXPECT_TRUE(Near(soldier.vSecondPosition, BoxTop(*pCar)));
    // Node, front, behind and side make four tests. The roof is taken without a fifth, because it
    // is the last resort and has nothing to fall back on.
    EXPECT_EQ(glue_fake::Get().stanceTests.size(), 4u);
    EXPECT_TRUE(Near(glue_fake::Get().stanceTests[3], c.Add(vSide)));
}

// An exit place the level leaves free is passed over while a vehicle's body stands there (here a
// second car parked over the exit node; a unit lying on its side can cover its own node the same
// way): the soldier gets out at the next place that is free of both.
TEST_F(GlueFixture, TheDriverNeverGetsOutIntoAVehiclesBody) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    // The level accepts every place, so if the node is refused it can only be on account of the
    // second car.
    glue_fake::Get().bAllFree = true;
    pCar->Throttle = 0.0f;
    const CVector3 vNode = MarkerPoint(*pCar, "Bone_Alight_Back");
    const CVector3 c = Centre(*pCar);
    const CVector3 vFront = BodyAxis(*pCar, 0, 0, 1).Scale(HalfDiagonal(*pCar) + 5.0f);
    // The second car takes the node's x and z but keeps the height of 40 at which the first one
    // stands, so that its body covers the node.
    CTestUnit* pOther = AddCar(kUnitCar, "CAR_Demo", CVector3(vNode.x, 40.0f, vNode.z));
    ASSERT_NE(pOther, nullptr);
    ASSERT_FALSE(pCar->World->IsCharacterClearOfUnits(vNode)) << "the second car stands over the node";
    CChar soldier;
    Physic::AlightSoldier(pCar, &soldier);
    EXPECT_FALSE(Near(soldier.vPosition, vNode)) << "inside the other car's body";
    // The place in front is the next candidate after the node, so the search goes on in its usual
    // order when a vehicle, not the level, blocks a place.
    EXPECT_TRUE(Near(soldier.vPosition, c.Add(vFront)));
    EXPECT_TRUE(pCar->World->IsCharacterClearOfUnits(soldier.vPosition));
}

// Neither case searches for a free place: a destroyed unit puts the soldier at its box centre, a
// fixed one along its body's y axis, 5 units beyond the half diagonal. The empty stance list at
// the end covers both calls.
TEST_F(GlueFixture, ADestroyedOrFixedUnitPlacesTheSoldierByItsBox) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    glue_fake::Get().bAllFree = true;
    CChar soldier;
    // A recognisable value that no exit would produce, so that any write to the second position
    // shows.
    soldier.vSecondPosition = CVector3(7, 7, 7);
    const CVector3 c = Centre(*pCar);
    pCar->Destroyed = true;
    Physic::AlightSoldier(pCar, &soldier);
    EXPECT_TRUE(Near(soldier.vPosition, c));
    EXPECT_TRUE(Near(soldier.vSecondPosition, CVector3(7, 7, 7))) << "only the position field";
    EXPECT_EQ(soldier.nSetPositionCalls, 1);
    pCar->Destroyed = false;
    pCar->Kind = kUnitFixed;
    Physic::AlightSoldier(pCar, &soldier);
    EXPECT_TRUE(Near(soldier.vPosition, c.Add(BodyAxis(*pCar, 0, 1, 0).Scale(HalfDiagonal(*pCar) + 5.0f))));
    EXPECT_TRUE(glue_fake::Get().stanceTests.empty());
    // A null unit or a null soldier must be tolerated; these two calls pass by simply returning.
    Physic::AlightSoldier(nullptr, &soldier);
    Physic::AlightSoldier(pCar, nullptr);
}

// The base SetUp asks Markers() while it writes the body mesh, so this override yields a car
// without any of the marker bones and nodes.
class UnmarkedCar : public GlueFixture {
protected:
    bool Markers() const override { return false; }
};

TEST_F(UnmarkedCar, AVehicleWithoutExitNodesWedgedBetweenWallsLeavesItsDriverOnTop) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    CChar soldier;
    Physic::AlightSoldier(pCar, &soldier);
    EXPECT_TRUE(Near(soldier.vPosition, BoxTop(*pCar)));
    // One test fewer than for the marked car when wedged: there is no node to try, only front,
    // behind and side.
    EXPECT_EQ(glue_fake::Get().stanceTests.size(), 3u) << "the three candidates only";
}

// Puts the local player in seat 0 of a car and sets both supply periods to 5 seconds. The
// ammunition and repair items are built alike and differ only in their mesh names, reached from
// item to owner to mesh.
class Supply : public GlueFixture {
protected:
    void SetUp() override {
        GlueFixture::SetUp();
        m_pCar = AddCar();
        ASSERT_NE(m_pCar, nullptr);
        ASSERT_TRUE(m_pCar->SetLocalSeat(0));
        g_pLocalRideUnit = m_pCar;
        g_fAmmoSupplyTime = g_fRepairSupplyTime = 0.0f;
        g_fAmmoSupplyPeriod = g_fRepairSupplyPeriod = 5.0f;
        std::snprintf(m_ammoMesh.m_szName, sizeof m_ammoMesh.m_szName, "Ammo_Base");
        std::snprintf(m_repairMesh.m_szName, sizeof m_repairMesh.m_szName, "REPAIR_base");
        m_ammoItem.owner = &m_ammo;
        m_repairItem.owner = &m_repair;
        // The frame time is a global that outlives the fixture, so the old value is kept and
        // TearDown puts it back.
        m_savedFrameTime = g_fFrameTime;
        g_fFrameTime = 0.01f;
    }
    void TearDown() override {
        g_fFrameTime = m_savedFrameTime;
        GlueFixture::TearDown();
    }
    // Frames of 0.01 s at the points until fSeconds have passed.
    void Stay(const std::vector<CSceneItem*>& at, float fSeconds) {
        // Rounding keeps a product slightly below a whole number from losing a frame: 9.9 s gives
        // 990 calls and 0.11 s gives 11.
        for (int i = 0; i < static_cast<int>(std::lround(fSeconds * 100.0f)); ++i)
            (void)Physic::CheckSupplyPoints(at);
    }

    CTestUnit* m_pCar = nullptr;
    CStandardMesh m_ammoMesh, m_repairMesh;
    // The objects take the addresses of the meshes, so the meshes must be declared before them.
    CStandardMeshObject m_ammo{&m_ammoMesh}, m_repair{&m_repairMesh};
    CSceneItem m_ammoItem, m_repairItem;
    float m_savedFrameTime = 0.0f;
};

TEST_F(Supply, AmmunitionIsRefilledAfterTenSecondsAtTheAmmunitionPoint) {
    CPhysicBodyInfo* pBody = m_pCar->GetSeatBody(0);
    ASSERT_NE(pBody, nullptr);
    pBody->m_weapon[0].m_nMagazineSize = 30;
    pBody->m_weapon[0].m_nShotsLeft = 0;  // FB01 holds 30 rounds: not full
    pBody->m_weapon[0].m_fProgress = 0.5f;
    // The ammunition timer gains half the frame time, 0.005 per call. After 990 calls it is at
    // about 4.95, short of the period of 5; the 11 calls that follow carry it past.
    Stay({&m_ammoItem}, 9.9f);
    EXPECT_EQ(pBody->m_weapon[0].m_nShotsLeft, 0);
    EXPECT_TRUE(g_bAtAmmoBase);
    Stay({&m_ammoItem}, 0.11f);
    EXPECT_EQ(pBody->m_weapon[0].m_nShotsLeft, 30);
    EXPECT_EQ(pBody->m_weapon[0].m_fProgress, 0.0f);
    EXPECT_LT(g_fAmmoSupplyTime, 0.01f) << "the timer restarts";
    // Full now: the point does nothing; listed twice it still counts once.
    Stay({&m_ammoItem, &m_ammoItem}, 1.0f);
    EXPECT_FALSE(g_bAtAmmoBase);
    EXPECT_EQ(g_fAmmoSupplyTime, 0.0f);
    pBody->m_weapon[0].m_nShotsLeft = 3;
    (void)Physic::CheckSupplyPoints({&m_ammoItem, &m_ammoItem});
    // One frame adds 0.005 although the item is listed twice; counting both would give 0.01.
    EXPECT_NEAR(g_fAmmoSupplyTime, 0.005f, 1e-6);
    (void)Physic::CheckSupplyPoints({});
    EXPECT_EQ(g_fAmmoSupplyTime, 0.0f) << "leaving for one frame resets it";
}

TEST_F(Supply, ADamagedVehicleAsksForARepairEveryFiveSeconds) {
    // Six seconds exceed the period of 5, so only the full health can be holding the repair back.
    Stay({&m_repairItem}, 6.0f);
    EXPECT_TRUE(glue_fake::Get().commands.empty()) << "full health: no repair";
    EXPECT_EQ(g_fRepairSupplyTime, 0.0f);
    m_pCar->Health = 0.5f;
    // The repair timer gains the whole frame time, so 500 calls reach the period, twice as fast as
    // for ammunition.
    Stay({&m_repairItem}, 5.0f);
    EXPECT_TRUE(glue_fake::Get().commands.empty()) << "offline: no command, the timer restarts";
    EXPECT_LT(g_fRepairSupplyTime, 0.011f);
    glue_fake::Get().bSession = true;
    CChar soldier;
    soldier.nRideUnit = 0;
    g_pLocalChar = &soldier;
    // Two frames more than the period absorb the rounding of the summed frame times, yet stay far
    // from a second command.
    Stay({&m_repairItem}, 5.02f);
    ASSERT_EQ(glue_fake::Get().commands.size(), 1u);
    const GameCommandRecord& c = glue_fake::Get().commands[0];
    EXPECT_EQ(c.nType, 2);
    EXPECT_EQ(c.nCommand, 102);
    EXPECT_EQ(c.iReserve0, 0);
    EXPECT_EQ(c.iReserve1, 1);
    // Without a local unit: -1.
    soldier.nRideUnit = -1;
    // The car is still damaged and still the local ride unit; the soldier's own unit index of -1
    // decides the result.
    EXPECT_EQ(Physic::CheckSupplyPoints({&m_repairItem}), -1);
}

class SeatKeys : public GlueFixture {
protected:
    void SetUp() override {
        GlueFixture::SetUp();
        m_pCar = AddCar();
        ASSERT_NE(m_pCar, nullptr);
        ASSERT_TRUE(m_pCar->SetLocalSeat(0));
        g_pLocalRideUnit = m_pCar;
        g_pLocalChar = &m_soldier;
        m_soldier.nSeat = 0;
        m_soldier.nRideUnit = 0;
        m_pSavedCamera = g_pCamera;
        g_pCamera = &m_camera;
        // A direction other than zero, so that the tests can tell whether a seat change has reset
        // the camera.
        m_camera.SetDirection(10, 20, 0);
        options_fake::Reset(nullptr);
    }
    void TearDown() override {
        // Held keys could carry over into the next test, so they are released and the releases
        // pumped while the window still exists.
        for (int vk : {'1', '2', '3'}) m_keys.KeyUp(vk);
        Pump();
        g_pCamera = m_pSavedCamera;
        options_fake::Reset(nullptr);
        GlueFixture::TearDown();
    }
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Keys stay down until KeyUp, so successive calls add up. Pumping delivers the key events
    // before the code under test looks at the keys.
    void Hold(std::initializer_list<int> keys) {
        for (int vk : keys) m_keys.KeyDown(vk);
        Pump();
    }

    sound_test::LogWindow m_window;
    // Needs the window's handle in its initializer, so it must be declared after the window.
    platform::testing::SdlEventInjector m_keys{m_window.Handle()};
    CTestUnit* m_pCar = nullptr;
    CChar m_soldier;
    CCamera m_camera;
    CCamera* m_pSavedCamera = nullptr;
};

TEST_F(SeatKeys, TheLowestHeldOtherSeatIsTakenOffline) {
    Hold({'1'});
    Physic::ChangeSeatByKey();
    EXPECT_EQ(m_pCar->LocalSeat, 0) << "the current seat's key does nothing";
    EXPECT_EQ(m_camera.m_vDirection.x, 10.0f);
    // Key 1 is still down as well. It belongs to the current seat and is skipped, and pressing 3
    // before 2 shows that seat order counts, not the order of pressing.
    Hold({'3', '2'});
    CVehicleSound sound;
    sound.m_pUnit = m_pCar;
    m_pCar->VehicleSound = &sound;
    Physic::ChangeSeatByKey();
    EXPECT_EQ(m_pCar->LocalSeat, 1) << "keys 2 and 3 together pick seat 1";
    EXPECT_EQ(m_soldier.nSeat, 1);
    EXPECT_TRUE(Near(m_camera.m_vDirection, CVector3(0, 0, 0)));
    // The sound is local to this test while the car lives until the fixture is torn down, so the
    // pointer must not stay behind.
    m_pCar->VehicleSound = nullptr;
    // While an edit box has the input method, keys do nothing.
    CIMEInput ime;
    alignas(std::max_align_t) unsigned char focusedBox[16] = {};  // only its address counts
    ime.m_pFocusEdit = reinterpret_cast<CGUIWindow*>(focusedBox);
    options_fake::Reset(&ime);
    // With seat 1 now current, a held key 1 would win as the lowest other seat. Releasing it
    // leaves key 3 as the only request.
    m_keys.KeyUp('1');
    m_keys.KeyUp('2');
    Hold({'3'});
    Physic::ChangeSeatByKey();
    EXPECT_EQ(m_pCar->LocalSeat, 1);
    // Key 3 is still held and nothing else changes, so the move to seat 2 shows that the focus
    // alone had blocked it.
    ime.m_pFocusEdit = nullptr;
    Physic::ChangeSeatByKey();
    EXPECT_EQ(m_pCar->LocalSeat, 2);
}

TEST_F(SeatKeys, OnlineTheSeatChangeIsAskedWithTheLeftSeatsRounds) {
    glue_fake::Get().bSession = true;
    CPhysicBodyInfo* pBody = m_pCar->GetSeatBody(0);
    ASSERT_NE(pBody, nullptr);
    pBody->m_weapon[0].m_nShotsLeft = 65535;  // zero-extended, not sign-extended
    pBody->m_weapon[0].m_nMagazinesLeft = 2;
    pBody->m_weapon[1].m_nShotsLeft = 7;
    pBody->m_weapon[1].m_nMagazinesLeft = 0;
    pBody->m_nFired = 3;
    Hold({'2'});
    Physic::ChangeSeatByKey();
    EXPECT_EQ(m_pCar->LocalSeat, 0) << "the move comes with the server's answer";
    ASSERT_EQ(glue_fake::Get().commands.size(), 1u);
    const GameCommandRecord& c = glue_fake::Get().commands[0];
    EXPECT_EQ(c.nCommand, 201);
    EXPECT_EQ(c.nType, 2);
    EXPECT_EQ(c.iReserve0, 0);
    EXPECT_EQ(c.iReserve1, 1);
    // The values run row by row, rounds and then magazines: 65535 and 2 for row 0, 7 and 0 for row
    // 1.
    EXPECT_EQ(c.iValues[0], 65535);
    EXPECT_EQ(c.iValues[1], 2);
    EXPECT_EQ(c.iValues[2], 7);
    EXPECT_EQ(c.iValues[3], 0);
    // The body's count of 3 is cleared as soon as the change is asked for, without waiting for the
    // move.
    EXPECT_EQ(pBody->m_nFired, 0);
    EXPECT_TRUE(Near(m_camera.m_vDirection, CVector3(0, 0, 0)));
    // From the passenger seat, which has no seat body: 0, 1, 0, 1.
    ASSERT_TRUE(m_pCar->SetLocalSeat(2));
    // Key 2 is still held, so seat 1 is asked for again, this time from seat 2.
    Physic::ChangeSeatByKey();
    ASSERT_EQ(glue_fake::Get().commands.size(), 2u);
    const GameCommandRecord& d = glue_fake::Get().commands[1];
    EXPECT_EQ(d.iReserve1, 1);
    EXPECT_EQ(d.iValues[0], 0);
    EXPECT_EQ(d.iValues[1], 1);
    EXPECT_EQ(d.iValues[2], 0);
    EXPECT_EQ(d.iValues[3], 1);
    // An observer changes nothing.
    glue_fake::Get().bObserver = true;
    // The key remains down and would ask once more; the unchanged count of 2 shows that the
    // observer flag stops it.
    Physic::ChangeSeatByKey();
    EXPECT_EQ(glue_fake::Get().commands.size(), 2u);
}

}  // namespace
