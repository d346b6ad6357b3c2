// Seats, turrets and weapons of a unit with a turret and a cannon: firing through a real window
// whose handler counts the shots (timed by a fake clock), heat, magazines, warm-up, turning by
// the mouse and toward an aim point, turret posing about the joint anchors, and the seat queries.
#include <gtest/gtest.h>
#include <kv/testing/FakeClock.h>

#include <cmath>
#include <cstring>

#include "physics/unit/tests/FireWindow.h"
#include "physics/unit/tests/UnitTestSupport.h"

namespace {

using namespace unit_test;

constexpr float kPhysicUnitSeatPi = 3.1415927f;

formats::PhyJointRecord Hinge(int nChild, int nParent, formats::PhyVec3 anchor, formats::PhyVec3 spin,
                              formats::PhyVec3 second, formats::PhyVec3 third) {
    formats::PhyJointRecord joint;
    joint.words[0] = 3;
    joint.point1 = anchor;
    joint.axes[0] = spin;
    joint.axes[1] = second;
    joint.axes[2] = third;
    joint.nPart1 = nChild;
    joint.nPart2 = nParent;
    return joint;
}

// A body with a turret on a yaw hinge (no stops) at (0, 2, 0) and a cannon on a pitch hinge
// (stops -0.3 and 0.6) at (0, 2.3, 0.2), looking along +z; a gunner seat that owns the turret's
// weapon body and a driver seat without one.
std::string TurretUnitBytes() {
    formats::PhyPartSetRecord set = OnePartSet({BoxShape(2.0f, 1.0f, 3.0f)}, 10.0f, 0.0f, 1.0f, 0.0f);
    set.meshes.push_back({"T_Turret_Mesh", {BoxShape(1.0f, 0.5f, 1.0f)}, std::nullopt});
    set.meshes.push_back({"T_Cannon_Mesh", {BoxShape(0.2f, 0.2f, 1.2f)}, std::nullopt});
    formats::PhyPartRecord turret = set.parts[0];
    turret.strName = "T_Turret";
    turret.nMesh = 1;
    turret.matrix[13] = 2.0f;
    turret.nValue = static_cast<std::int32_t>(WordOf(2.0f));
    formats::PhyPartRecord cannon = turret;
    cannon.strName = "T_Cannon";
    cannon.nMesh = 2;
    cannon.matrix[13] = 2.3f;
    cannon.matrix[14] = 0.8f;
    set.parts.push_back(turret);
    set.parts.push_back(cannon);
    // Each hinge's three axis vectors form a right-handed frame (first x second = third), which
    // the aim's side test relies on.
    set.joints.push_back(Hinge(1, 0, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
    formats::PhyJointRecord pitch = Hinge(2, 1, {0, 0, -0.6f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    pitch.words[2] = 1;
    pitch.words[3] = WordOf(-0.3f);
    pitch.words[4] = WordOf(0.6f);
    set.joints.push_back(pitch);

    formats::PhyInfoRecord info = PlainInfo();
    formats::PhyBodyRecord gun;
    gun.strName = "T_Gun";
    gun.axes[0].joints = {0};
    gun.axes[0].fTurnRate = 0.001f;
    gun.axes[1].joints = {1};
    gun.axes[1].fTurnRate = 0.001f;
    info.bodies = {gun};
    formats::PhySeatRecord gunner;
    gunner.nControlsVehicle = 0;
    gunner.seatNode = "T_Seat";
    gunner.weaponBody = "T_Gun";
    gunner.strName = "Gunner";
    formats::PhySeatRecord driver;
    driver.nControlsVehicle = 1;
    driver.strName = "Driver";
    info.seats = {gunner, driver};
    return PhyBytes(set, info);
}

class UnitSeats : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        m_pWindow = std::make_unique<FireWindow>();
        ASSERT_NE(m_pWindow->Handle(), nullptr);
        m_pWorld->m_hWnd = m_pWindow->Handle();
        m_pWorld->m_fFrameTime = 0.016f;
        m_pUnit = AddUnit(TurretUnitBytes());
        ASSERT_NE(m_pUnit, nullptr);
        ASSERT_TRUE(m_pUnit->SetLocalSeat(0));
        m_pGun = m_pUnit->GetSeatBody(0);
        ASSERT_NE(m_pGun, nullptr);
        // What the game fills from its item tables: a magazine gun and a heat gun.
        CBodyWeaponInfo& primary = m_pGun->m_weapon[0];
        primary.m_nMagazineSize = 20;
        primary.m_nMagazineCount = 3;
        primary.m_nFireInterval = 100;
        primary.m_nReloadTime = 1000;
        CBodyWeaponInfo& secondary = m_pGun->m_weapon[1];
        secondary.m_nMagazineSize = 1000;
        secondary.m_nMagazineCount = 0;
        secondary.m_nFireInterval = 50;
        secondary.m_fHeatPerShot = 0.5f;
        secondary.m_fCoolingRate = 0.5f;
        secondary.m_nOverheatLockTime = 1500;
        m_pUnit->RefillAmmo();
    }
    void TearDown() override {
        m_pWindow.reset();
        WorldFixture::TearDown();
    }
    // One frame of the gunner holding the buttons, fMs of the clock later.
    void Frame(std::uint32_t nButtons, float fSeconds = 0.016f, std::int32_t nTurnX = 0,
               std::int32_t nTurnY = 0) {
        m_clock.AdvanceMs(static_cast<std::uint64_t>(fSeconds * 1000.0f + 0.5f));
        m_pWorld->m_fFrameTime = fSeconds;
        m_pUnit->SeatWeaponControl(m_pUnit->GetRideSeat(-1), nTurnX, nTurnY, nButtons);
    }
    // Poses the turret parts from their angles and their render poses with them.
    void Pose() { m_pUnit->ApplyTurretAngles(true); }

    platform::testing::FakeClock m_clock{5000ull * 1000000ull};
    std::unique_ptr<FireWindow> m_pWindow;
    const std::vector<FireSeen>& Seen() const { return m_pWindow->Seen(); }
    CTestUnit* m_pUnit = nullptr;
    CPhysicBodyInfo* m_pGun = nullptr;
};

TEST_F(UnitSeats, OnlyWeaponsZeroAndOneFireAndTheHandlerSeesTheShotBeforeFireReturns) {
    EXPECT_FALSE(m_pUnit->Fire(2));
    EXPECT_FALSE(m_pUnit->Fire(-1));
    EXPECT_TRUE(Seen().empty());
    ASSERT_TRUE(m_pUnit->Fire(0));
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].unit, reinterpret_cast<WPARAM>(m_pUnit));
    EXPECT_EQ(Seen()[0].row, 0);
    EXPECT_EQ(Seen()[0].nLastShotTime, timeGetTime());
    EXPECT_EQ(Seen()[0].nShotsLeft, 20);  // the round is used after the handler made the shot
    EXPECT_EQ(m_pGun->m_weapon[0].m_nShotsLeft, 19);
    EXPECT_EQ(m_pGun->m_nFired, 1);
    m_clock.AdvanceMs(100);
    ASSERT_TRUE(m_pUnit->Fire(1));
    ASSERT_EQ(Seen().size(), 2u);
    EXPECT_EQ(Seen()[1].row, 1);
    EXPECT_EQ(m_pGun->m_nFired, 3);
    // Without a local seat there is no weapon body to fire.
    ASSERT_TRUE(m_pUnit->SetLocalSeat(-1));
    EXPECT_FALSE(m_pUnit->Fire(0));
    EXPECT_EQ(Seen().size(), 2u);
}

TEST_F(UnitSeats, AHundredMsIntervalOverTwoSixteenMsFramesSendsOneMessage) {
    Frame(0x1);
    Frame(0x1);
    EXPECT_EQ(Seen().size(), 1u);
    EXPECT_EQ(m_pGun->m_weapon[0].m_nShotsLeft, 19);
    for (int i = 0; i < 5; ++i) Frame(0x1);  // 96 ms after the shot
    EXPECT_EQ(Seen().size(), 1u);
    Frame(0x1);  // 112 ms
    EXPECT_EQ(Seen().size(), 2u);
    // The fire permission of the seat holds the trigger back.
    m_pUnit->Seats[0].Weapons[0].MayFire = false;
    for (int i = 0; i < 10; ++i) Frame(0x1);
    EXPECT_EQ(Seen().size(), 2u);
    EXPECT_EQ(m_pGun->m_weapon[0].m_fTriggerHeldTime, 0.0f);
}

TEST_F(UnitSeats, MagazinesRunDryAndReloadAndAnUnlimitedOneAlternates) {
    CBodyWeaponInfo& w = m_pGun->m_weapon[0];
    w.m_nShotsLeft = 1;
    ASSERT_TRUE(m_pUnit->Fire(0));
    EXPECT_EQ(w.m_nShotsLeft, 0);
    m_clock.AdvanceMs(200);
    EXPECT_FALSE(m_pUnit->Fire(0));  // empty
    EXPECT_EQ(Seen().size(), 1u);
    // Reloading takes 1000 ms from the last shot, one magazine.
    m_pUnit->UpdateWeapons();
    EXPECT_NEAR(w.m_fProgress, 0.2f, 1e-6f);
    m_clock.AdvanceMs(800);
    m_pUnit->UpdateWeapons();
    EXPECT_EQ(w.m_nShotsLeft, 20);
    EXPECT_EQ(w.m_nMagazinesLeft, 2);
    EXPECT_EQ(w.m_fProgress, 0.0f);
    EXPECT_EQ(w.m_nLastShotTime, 0u);
    // A last magazine used up stays empty.
    w.m_nShotsLeft = 0;
    w.m_nMagazinesLeft = 0;
    m_clock.AdvanceMs(5000);
    m_pUnit->UpdateWeapons();
    EXPECT_EQ(w.m_nShotsLeft, 0);

    w.m_nMagazineSize = 30000;
    w.m_nShotsLeft = 31;
    ASSERT_TRUE(m_pUnit->Fire(0));
    EXPECT_EQ(w.m_nShotsLeft, 30);
    m_clock.AdvanceMs(100);
    ASSERT_TRUE(m_pUnit->Fire(0));
    EXPECT_EQ(w.m_nShotsLeft, 31);
    // With the no-ammunition flag nothing is used.
    m_pWorld->m_bNoAmmoUse = 1;
    m_clock.AdvanceMs(100);
    ASSERT_TRUE(m_pUnit->Fire(0));
    EXPECT_EQ(w.m_nShotsLeft, 31);
}

TEST_F(UnitSeats, AnOverheatedWeaponWaitsForItsLockInWholeSecondsThenCools) {
    CBodyWeaponInfo& w = m_pGun->m_weapon[1];
    ASSERT_TRUE(m_pUnit->Fire(1));
    m_clock.AdvanceMs(50);
    ASSERT_TRUE(m_pUnit->Fire(1));
    EXPECT_EQ(w.m_fProgress, 1.0f);
    EXPECT_EQ(w.m_fOverheatTimer, 0.0f);
    m_clock.AdvanceMs(50);
    EXPECT_FALSE(m_pUnit->Fire(1));
    EXPECT_EQ(Seen().size(), 2u);
    // A 1500 ms lock counts whole seconds of the timer: still locked at 1.5 s, free at 2 s.
    m_pWorld->m_fFrameTime = 0.5f;
    for (int i = 0; i < 3; ++i) {
        m_pUnit->UpdateWeapons();
        EXPECT_EQ(w.m_fProgress, 1.0f) << i;
    }
    m_pUnit->UpdateWeapons();
    EXPECT_NEAR(w.m_fProgress, 0.75f, 1e-6f);
    ASSERT_TRUE(m_pUnit->Fire(1));
    // Cooling stops at 0.
    m_pWorld->m_fFrameTime = 10.0f;
    m_pUnit->UpdateWeapons();
    EXPECT_EQ(w.m_fProgress, 0.0f);
}

TEST_F(UnitSeats, WarmUpWaitsForWholeSecondsOfTheTriggerHeld) {
    m_pGun->m_weapon[0].m_nWarmUpTime = 500;
    for (int i = 0; i < 3; ++i) Frame(0x1, 0.25f);
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(m_pGun->m_weapon[0].m_bTriggerHeld, 1);  // held, past the ammunition and heat tests
    Frame(0x1, 0.25f);
    EXPECT_EQ(Seen().size(), 1u);
    // Letting go starts the warm-up again.
    Frame(0x0, 0.25f);
    EXPECT_EQ(m_pGun->m_weapon[0].m_fTriggerHeldTime, 0.0f);
    EXPECT_EQ(m_pGun->m_weapon[0].m_bTriggerHeld, 0);
    Frame(0x1, 0.25f);
    EXPECT_EQ(Seen().size(), 1u);
}

TEST_F(UnitSeats, EachTriggerTimeIsResetByItsOwnWeaponsHeat) {
    // Both as heat weapons: the primary overheated, the secondary cool.
    CBodyWeaponInfo& primary = m_pGun->m_weapon[0];
    CBodyWeaponInfo& secondary = m_pGun->m_weapon[1];
    primary.m_nMagazineCount = 0;
    primary.m_fProgress = 1.0f;
    primary.m_fTriggerHeldTime = 0.5f;
    secondary.m_nWarmUpTime = 60000;  // holds it back from firing
    Frame(0x101);
    EXPECT_EQ(primary.m_fTriggerHeldTime, 0.0f);
    EXPECT_NEAR(secondary.m_fTriggerHeldTime, 0.016f, 1e-6f);
    // And the other way round.
    primary.m_fProgress = 0.0f;
    primary.m_nWarmUpTime = 60000;
    secondary.m_fProgress = 1.0f;
    Frame(0x101);
    EXPECT_NEAR(primary.m_fTriggerHeldTime, 0.016f, 1e-6f);
    EXPECT_EQ(secondary.m_fTriggerHeldTime, 0.0f);
    EXPECT_TRUE(Seen().empty());
}

TEST_F(UnitSeats, TheMouseTurnsPastPiToMinusPiAndPitchStopsShortOfItsLimits) {
    m_pUnit->SetViewMode(0, -1);
    CBodyAxisInfo& yaw = m_pGun->m_axis[0];
    CBodyAxisInfo& pitch = m_pGun->m_axis[1];
    yaw.m_fAngle = 3.1f;
    Frame(0, 0.016f, 20, 0);  // 20 x pi/900 = 0.0698, below the cap of 0.0768
    EXPECT_EQ(yaw.m_fAngle, -kPhysicUnitSeatPi);
    EXPECT_EQ(yaw.m_fPreviousAngle, 3.1f);
    Frame(0, 0.016f, -20, 0);
    EXPECT_EQ(yaw.m_fAngle, kPhysicUnitSeatPi);
    // A big movement is capped at turn rate x frame x 3200 x 1.5.
    yaw.m_fAngle = 0.0f;
    Frame(0, 0.016f, 1000, 0);
    EXPECT_NEAR(yaw.m_fAngle, 0.001f * 0.016f * 3200.0f * 1.5f, 1e-6f);
    Frame(0, 0.016f, 0, 1000);
    Frame(0, 0.016f, 0, 1000);
    EXPECT_NEAR(pitch.m_fAngle, 0.1536f, 1e-5f);
    for (int i = 0; i < 10; ++i) Frame(0, 0.016f, 0, 1000);
    EXPECT_NEAR(pitch.m_fAngle, 0.59f, 1e-6f);
    for (int i = 0; i < 20; ++i) Frame(0, 0.016f, 0, -1000);
    EXPECT_NEAR(pitch.m_fAngle, -0.29f, 1e-6f);
}

// The turret's aim direction (its third axis vector turned with it) as a yaw in the ground plane.
float TurretYaw(const CPhysicUnit& unit) {
    const dReal* R = dBodyGetRotation(unit.Parts[1]->Body);
    // The image of the part's z axis: the third column.
    return std::atan2(static_cast<float>(R[2]), static_cast<float>(R[10]));
}

TEST_F(UnitSeats, AThirdPersonTurretTurnsToItsAimPointAndRests) {
    ASSERT_EQ(m_pUnit->ViewMode, 1);
    Pose();
    // Straight along the turret's third axis: no error, no turn.
    const CVector3 anchor(0.0f, 40.0f, 0.0f);  // (0, 2, 0) in game units
    m_pGun->m_fAimTarget[0] = 0.0f;
    m_pGun->m_fAimTarget[1] = 46.0f;
    m_pGun->m_fAimTarget[2] = 400.0f;
    Frame(0);
    EXPECT_EQ(m_pGun->m_axis[0].m_fAngle, 0.0f);
    EXPECT_EQ(m_pGun->m_axis[0].m_fPreviousAngle, 0.0f);

    for (float fAim : {0.5f, -1.2f, 2.8f}) {
        SCOPED_TRACE(fAim);
        m_pGun->m_fAimTarget[0] = anchor.x + 400.0f * std::sin(fAim);
        m_pGun->m_fAimTarget[2] = anchor.z + 400.0f * std::cos(fAim);
        for (int i = 0; i < 200; ++i) {
            Frame(0);
            Pose();
        }
        float fError = TurretYaw(*m_pUnit) - fAim;
        fError = std::remainder(fError, 2.0f * kPhysicUnitSeatPi);
        EXPECT_LT(std::fabs(fError), 0.0009f);
        // At rest: further frames leave the angle as it is.
        const float fAngle = m_pGun->m_axis[0].m_fAngle;
        Frame(0);
        EXPECT_EQ(m_pGun->m_axis[0].m_fAngle, fAngle);
        EXPECT_NEAR(m_pUnit->GetSeatYawDelta(-1), 0.0f, 1e-7f);
    }
}

TEST_F(UnitSeats, TheGunTurnsWithItsTurretAboutTheAnchors) {
    // Where a point given in a part's rest frame is in the world now.
    auto worldOf = [&](int nPart, float x, float y, float z) {
        const CPhysicUnitPart& part = *m_pUnit->Parts[static_cast<std::size_t>(nPart)];
        const float* com = part.PartInfo->m_fUnitMatrix[0];
        dVector3 out;
        dBodyGetRelPointPos(part.Body, x - com[12], y - com[13], z - com[14], out);
        return CVector3(static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]));
    };
    const CVector3 cannonAnchor0 = worldOf(2, 0.0f, 0.0f, -0.6f);
    EXPECT_NEAR(cannonAnchor0.z, 0.2f, 1e-5f);
    m_pGun->m_axis[0].m_fAngle = 0.4f;
    m_pGun->m_axis[1].m_fAngle = 0.3f;
    m_pUnit->ApplyTurretAngles(false);
    // The turret's anchor stays; the cannon's anchor moves round the yaw axis by the turret's turn.
    const CVector3 turretAnchor = worldOf(1, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(turretAnchor.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turretAnchor.y, 2.0f, 1e-5f);
    EXPECT_NEAR(turretAnchor.z, 0.0f, 1e-5f);
    const CVector3 cannonAnchor = worldOf(2, 0.0f, 0.0f, -0.6f);
    EXPECT_NEAR(cannonAnchor.y, 2.3f, 1e-5f);
    EXPECT_NEAR(std::hypot(cannonAnchor.x, cannonAnchor.z), 0.2f, 1e-5f);
    EXPECT_NEAR(std::fabs(std::atan2(cannonAnchor.x, cannonAnchor.z)), 0.4f, 1e-5f);
    EXPECT_NEAR(std::fabs(TurretYaw(*m_pUnit)), 0.4f, 1e-5f);
    // The cannon's muzzle end is pitched by 0.3 about its anchor.
    const CVector3 muzzle = worldOf(2, 0.0f, 0.0f, 0.6f);
    const CVector3 arm = muzzle.Subtract(cannonAnchor);
    EXPECT_NEAR(std::sqrt(arm.LengthSq()), 1.2f, 1e-5f);
    EXPECT_NEAR(std::fabs(std::asin(arm.y / 1.2f)), 0.3f, 1e-5f);
    // Turned the same way as the turret, in the ground plane.
    EXPECT_NEAR(std::atan2(arm.x, arm.z), std::atan2(cannonAnchor.x, cannonAnchor.z), 1e-5f);
    // Render poses follow only when asked.
    EXPECT_EQ(m_pUnit->Parts[2]->RenderPosition.x, 0.0f);
    ASSERT_TRUE(m_pUnit->SetJointAngle(2, -0.3f, true));
    EXPECT_NEAR(m_pUnit->Parts[2]->RenderPosition.x,
                static_cast<float>(dBodyGetPosition(m_pUnit->Parts[2]->Body)[0]), 1e-6f);
    EXPECT_NEAR(m_pUnit->Parts[2]->RenderMatrix.m[3][0], m_pUnit->Parts[2]->RenderPosition.x * 2.0f / 0.1f,
                1e-4f);
    // The body has no parent to turn against.
    EXPECT_FALSE(m_pUnit->SetJointAngle(0, 0.3f, false));
    EXPECT_FALSE(m_pUnit->SetJointAngle(3, 0.3f, false));
}

TEST_F(UnitSeats, TheWorldStepPosesTheTurretsFromTheirAngles) {
    m_pGun->m_axis[0].m_fAngle = 0.4f;
    (void)m_pWorld->Step();
    EXPECT_NEAR(std::fabs(TurretYaw(*m_pUnit)), 0.4f, 1e-3f);
    // The recorded state, which rendering blends, already holds the posed turret.
    const CQuaternion& q = m_pUnit->Parts[1]->RotationHistory[5];
    EXPECT_NEAR(std::fabs(2.0f * std::atan2(q.y, q.w)), 0.4f, 1e-3f);
}

TEST_F(UnitSeats, SeatQueriesAnswerForTheLocalSeatAndNothingForASeatWithoutABody) {
    m_pGun->m_axis[0].m_fAngle = 0.5f;
    m_pGun->m_axis[0].m_fPreviousAngle = 0.2f;
    m_pGun->m_axis[1].m_fAngle = -0.1f;
    m_pGun->m_axis[1].m_fPreviousAngle = 0.1f;
    EXPECT_EQ(m_pUnit->GetSeatTurretYaw(-1), 0.5f);
    EXPECT_EQ(m_pUnit->GetSeatTurretPitch(0), -0.1f);
    EXPECT_NEAR(m_pUnit->GetSeatYawDelta(-1), 0.3f, 1e-6f);
    EXPECT_NEAR(m_pUnit->GetSeatPitchDelta(0), -0.2f, 1e-6f);
    float fLow = 9.0f;
    float fHigh = 9.0f;
    EXPECT_TRUE(m_pUnit->GetSeatYawRange(&fLow, &fHigh, -1));
    EXPECT_EQ(fLow, -kPhysicUnitSeatPi);
    EXPECT_EQ(fHigh, kPhysicUnitSeatPi);
    EXPECT_TRUE(m_pUnit->GetSeatPitchRange(&fLow, &fHigh, 0));
    EXPECT_EQ(fLow, -0.3f);
    EXPECT_EQ(fHigh, 0.6f);
    // The driver's seat has no weapon body.
    EXPECT_EQ(m_pUnit->GetSeatTurretYaw(1), 0.0f);
    EXPECT_EQ(m_pUnit->GetSeatYawDelta(1), 0.0f);
    EXPECT_FALSE(m_pUnit->GetSeatYawRange(&fLow, &fHigh, 1));
    EXPECT_EQ(fLow, 0.0f);
    EXPECT_EQ(fHigh, 0.0f);
    EXPECT_FALSE(m_pUnit->GetSeatPitchRange(&fLow, &fHigh, 7));
    // An axis that lists no joint.
    m_pGun->m_axis[1].m_joints.clear();
    EXPECT_FALSE(m_pUnit->GetSeatPitchRange(&fLow, &fHigh, 0));
    // No models: no seat node to find.
    CMatrix4 seat;
    EXPECT_FALSE(m_pUnit->GetSeatMatrix(seat, 0));
    EXPECT_FALSE(m_pUnit->GetSeatMatrix(seat, 1));  // no seat node named
}

TEST_F(UnitSeats, ControlGoesOnlyToTheLocalSeat) {
    UnitControlInput input;
    input.fire1 = 1;
    input.mouseX = 10;
    ASSERT_TRUE(m_pUnit->SetLocalSeat(-1));
    EXPECT_FALSE(m_pUnit->ApplyControl(input));
    EXPECT_TRUE(Seen().empty());
    ASSERT_TRUE(m_pUnit->SetLocalSeat(0));
    m_pUnit->SetViewMode(0, -1);
    EXPECT_TRUE(m_pUnit->ApplyControl(input));
    EXPECT_EQ(Seen().size(), 1u);
    EXPECT_NEAR(m_pGun->m_axis[0].m_fAngle, 10.0f * kPhysicUnitSeatPi / 900.0f, 1e-6f);
    // The driver's seat has no weapon body: nothing fires or turns.
    ASSERT_TRUE(m_pUnit->SetLocalSeat(1));
    m_clock.AdvanceMs(500);
    EXPECT_TRUE(m_pUnit->ApplyControl(input));
    EXPECT_EQ(Seen().size(), 1u);
}

}  // namespace
