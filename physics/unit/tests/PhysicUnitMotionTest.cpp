// A unit's motion between frames: smoothing toward the states other players send (with the
// sender's and the local clock wrapping), destruction and respawn, the step's drag, hit forces,
// damping on turned bodies, wheel posing and suspension, and the motion queries.
#include <gtest/gtest.h>
#include <kv/testing/FakeClock.h>

#include <cmath>

#include "physics/records/PhysicMath.h"
#include "physics/unit/tests/UnitTestSupport.h"

namespace {

using namespace unit_test;

// Turns a speed in rigid-body units into the figure GetSpeed reports: a velocity of (3, 4, 0) has
// length 5 and reads about 15.306.
constexpr float kSpeedFactor = 3.0612245f;

// Each test sets a unit's fields or its body's velocity by hand, calls the motion code and reads
// the outcome from the unit or its ODE body. No frame loop runs, so a unit moves only through the
// calls a test makes.
class UnitMotion : public WorldFixture {
protected:
    // A one-part unit: a 1 x 2 x 3 box body at rest at (0, 5, 0) in rigid-body units.
    CTestUnit* AddBox(int nKind = kUnitCar, float fAirDrag = 0.0f, float fWaterDrag = 0.0f) {
        // The air drag value sits at kPhyDragIndex and the water one right after it. Both default
        // to 0, so a box gets no drag unless a test asks for it.
        formats::PhyInfoRecord info = PlainInfo();
        info.values[formats::kPhyDragIndex] = fAirDrag;
        info.values[formats::kPhyDragIndex + 1] = fWaterDrag;
        return AddUnit(PhyBytes(OnePartSet({BoxShape(1.0f, 2.0f, 3.0f)}, 10.0f, 0.0f, 5.0f, 0.0f), info),
                       nKind);
    }
    static dBodyID BodyOf(CPhysicUnit* pUnit) { return pUnit->GetBodyPart()->Body; }
    static float X(CPhysicUnit* pUnit) { return static_cast<float>(dBodyGetPosition(BodyOf(pUnit))[0]); }

    // timeGetTime follows this clock, so the age of a remote state changes only when a test
    // advances it.
    platform::testing::FakeClock m_clock{1000ull * 1000000ull};
};

// The fraction of the way to the remote position that one call went.
float SmoothOnce(CPhysicUnit* pUnit) {
    const float fBefore = static_cast<float>(dBodyGetPosition(pUnit->GetBodyPart()->Body)[0]);
    pUnit->SmoothToRemoteState();
    const float fAfter = static_cast<float>(dBodyGetPosition(pUnit->GetBodyPart()->Body)[0]);
    // The distance is measured afresh on each call, so the result is a share of what is left, not
    // of the first distance. The remote x must differ from the body's, or this divides by zero.
    return (fAfter - fBefore) / (pUnit->RemotePosition[0] - fBefore);
}

TEST_F(UnitMotion, SmoothingTrailsTheRemoteStateBy280To290MsAlsoAcrossTheWrap) {
    struct Case {
        const char* szName;
        std::uint32_t nStateTime;
        std::uint32_t nLastSmooth;
    };
    // The gaps from last smoothing to state are 100000, -500, 356 and 304 ms when taken as
    // wrapping 32-bit differences. All lie outside the range kept, so in each case the first call
    // starts from a gap of 290.
    const Case cases[] = {{"far behind", 100000u, 0u},
                          {"ahead of the state", 100000u, 100500u},
                          {"state just after the wrap", 100u, 0xFFFFFF00u},
                          {"smoothing just before the wrap", 0x00000010u, 0xFFFFFEE0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CTestUnit* pUnit = AddBox();
        ASSERT_NE(pUnit, nullptr);
        pUnit->HasRemoteState = true;
        // Arriving now keeps the state inside the 300 ms after which smoothing drops it.
        pUnit->RemoteArrivalTime = timeGetTime();
        pUnit->RemoteStateTime = c.nStateTime;
        pUnit->LastSmoothTime = c.nLastSmooth;
        pUnit->RemotePosition[0] = 10.0f;
        // Taking over the body's own height leaves x as the only coordinate to be smoothed.
        pUnit->RemotePosition[1] = static_cast<float>(dBodyGetPosition(BodyOf(pUnit))[1]);
        // One call goes 10 / gap of the way and moves LastSmoothTime on by 10 ms. From 290 the gap
        // becomes 280, then 270, which is too small and is set back to 290, so the fractions
        // alternate.
        const float expected[] = {10.0f / 290.0f, 10.0f / 280.0f, 10.0f / 290.0f, 10.0f / 280.0f};
        for (float r : expected) EXPECT_NEAR(SmoothOnce(pUnit), r, 2e-5f);
        // Unsigned subtraction stays right over the wrap: with the state at 100, LastSmoothTime
        // ends at 0xFFFFFF56, and the difference is still 270.
        EXPECT_EQ(pUnit->RemoteStateTime - pUnit->LastSmoothTime, 270u);
    }
}

TEST_F(UnitMotion, SmoothingBlendsPoseVelocityAndWheelsAndStops300MsAfterTheLastState) {
    CTestUnit* pUnit = AddBox();
    ASSERT_NE(pUnit, nullptr);
    pUnit->HasRemoteState = true;
    pUnit->RemoteArrivalTime = timeGetTime();
    pUnit->RemoteStateTime = 5000u;
    // A gap of 290 makes the call go 10 / 290 = 1 / 29 of the way. The targets below are multiples
    // of 29 so that the results come out round, such as 2.9 to 0.1 and 290 to 10.
    pUnit->LastSmoothTime = 5000u - 290u;
    pUnit->RemotePosition[0] = 2.9f;
    pUnit->RemotePosition[1] = 5.0f;
    pUnit->RemoteLinearVelocity[2] = 29.0f;
    pUnit->RemoteWheelCompression[3] = 0.29f;
    pUnit->RemoteWheelSpeed = 290.0f;
    pUnit->RemoteThrottle = 2.9f;
    pUnit->RemoteSteer = 0.29f;
    pUnit->RemoteRotation = CQuaternion(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f));  // 1 rad about y
    pUnit->SmoothToRemoteState();
    EXPECT_NEAR(X(pUnit), 0.1f, 1e-5f);
    EXPECT_NEAR(dBodyGetLinearVel(BodyOf(pUnit))[2], 1.0, 1e-4);
    EXPECT_NEAR(pUnit->WheelCompression[3], 0.01f, 1e-6f);
    EXPECT_NEAR(pUnit->WheelSpeed, 10.0f, 1e-4f);
    EXPECT_NEAR(pUnit->Throttle, 0.1f, 1e-6f);
    EXPECT_NEAR(pUnit->Steer, 0.01f, 1e-6f);
    const dReal* q = dBodyGetQuaternion(BodyOf(pUnit));
    // ODE stores quaternions as w, x, y, z, so q[2] is y and q[0] is w. Twice their arctangent is
    // the angle turned about y, here 1 / 29 of the 1 rad target.
    EXPECT_NEAR(2.0 * std::atan2(q[2], q[0]), 1.0 / 29.0, 1e-4);
    // Still smoothing at 300 ms after the state arrived; gone after that.
    m_clock.AdvanceMs(300);
    pUnit->SmoothToRemoteState();
    EXPECT_TRUE(pUnit->HasRemoteState);
    // One more millisecond makes the state 301 ms old. The limit is inclusive, so it is this call
    // that drops it.
    m_clock.AdvanceMs(1);
    pUnit->SmoothToRemoteState();
    EXPECT_FALSE(pUnit->HasRemoteState);
    // The body is still far from the remote position, so any further smoothing would show. The
    // comparison below is exact for that reason.
    const float fStill = X(pUnit);
    pUnit->SmoothToRemoteState();
    EXPECT_EQ(X(pUnit), fStill);
}

TEST_F(UnitMotion, TheWorldStepSmoothsRemoteUnitsButNotDestroyedOnes) {
    CTestUnit* pRemote = AddBox();
    CTestUnit* pWreck = AddBox();
    ASSERT_NE(pRemote, nullptr);
    ASSERT_NE(pWreck, nullptr);
    for (CTestUnit* pUnit : {pRemote, pWreck}) {
        pUnit->HasRemoteState = true;
        pUnit->RemoteArrivalTime = timeGetTime();
        pUnit->RemoteStateTime = 1000u;
        pUnit->LastSmoothTime = 1000u - 290u;
        pUnit->RemotePosition[0] = 29.0f;
    }
    pWreck->Destroy(true);
    // Destroy clears the flag, so it is set again here. Without this the wreck would stay put
    // merely for want of a remote state, and the test would say nothing about Destroyed.
    pWreck->HasRemoteState = true;
    (void)m_pWorld->Step();
    // One step smooths once: 29 * 10 / 290 = 1.
    EXPECT_NEAR(X(pRemote), 1.0f, 1e-4f);
    EXPECT_NEAR(X(pWreck), 0.0f, 1e-6f);
}

TEST_F(UnitMotion, OtherRidersTurretsFollowTheirTargetsButTheLocalSeatDoesNot) {
    formats::PhyInfoRecord info = PlainInfo();
    formats::PhyBodyRecord gun;
    gun.strName = "T_Gun";
    info.bodies = {gun};
    info.seats[0].weaponBody = "T_Gun";
    // The copy keeps weaponBody, so both seats aim the same gun and the test can change who rides
    // without changing what is turned.
    formats::PhySeatRecord second = info.seats[0];
    second.strName = "Gunner";
    info.seats.push_back(second);
    CTestUnit* pUnit = AddUnit(PhyBytes(OnePartSet({SphereShape(0.5f)}), info));
    ASSERT_NE(pUnit, nullptr);
    CPhysicBodyInfo* pGun = pUnit->Info->FindBodyInfo("T_Gun");
    ASSERT_NE(pGun, nullptr);
    pGun->m_axis[0].m_fAngle = 1.0f;
    pGun->m_axis[0].m_fTargetAngle = 2.0f;
    pGun->m_axis[1].m_fTargetAngle = -1.0f;
    // Nobody rides: nothing moves.
    pUnit->SmoothToRemoteState();
    EXPECT_EQ(pGun->m_axis[0].m_fAngle, 1.0f);
    // The local player's own seat is never pulled.
    pUnit->Seats[0].Rider = 4;
    ASSERT_TRUE(pUnit->SetLocalSeat(0));
    pUnit->SmoothToRemoteState();
    EXPECT_EQ(pGun->m_axis[0].m_fAngle, 1.0f);
    // Another rider's seat: a tenth of the way, the previous angle kept.
    pUnit->Seats[1].Rider = 5;
    pUnit->SmoothToRemoteState();
    // 1 + 0.1 * (2 - 1) = 1.1. The local seat aims the same gun and must still add nothing: a
    // second pull in this call would give 1.19.
    EXPECT_NEAR(pGun->m_axis[0].m_fAngle, 1.1f, 1e-6f);
    EXPECT_EQ(pGun->m_axis[0].m_fPreviousAngle, 1.0f);
    EXPECT_NEAR(pGun->m_axis[1].m_fAngle, -0.1f, 1e-6f);
}

TEST_F(UnitMotion, ClearingTheRemoteStateKeepsThePoseItWasGiven) {
    CTestUnit* pUnit = AddBox();
    ASSERT_NE(pUnit, nullptr);
    pUnit->HasRemoteState = true;
    pUnit->RemoteTurretUpdated = true;
    pUnit->RemoteArrivalTime = 7;
    pUnit->RemoteSeat = 2;
    pUnit->RemoteStateTime = 9;
    pUnit->LastSmoothTime = 8;
    // All three start at 1, so the sum checked below is 0 only if each was cleared. Missing one
    // would leave 1.
    pUnit->RemoteThrottle = pUnit->RemoteSteer = pUnit->RemoteWheelSpeed = 1.0f;
    pUnit->RemoteWheelCompression[17] = 1.0f;
    pUnit->RemotePosition[0] = 3.0f;
    pUnit->RemoteLinearVelocity[1] = 4.0f;
    pUnit->RemoteRotation = CQuaternion(0.0f, 1.0f, 0.0f, 0.0f);
    pUnit->ClearRemoteState();
    EXPECT_FALSE(pUnit->HasRemoteState);
    EXPECT_FALSE(pUnit->RemoteTurretUpdated);
    EXPECT_EQ(pUnit->RemoteArrivalTime, 0u);
    // Cleared to -1 and not 0, because 0 is a valid seat index.
    EXPECT_EQ(pUnit->RemoteSeat, -1);
    EXPECT_EQ(pUnit->RemoteStateTime, 0u);
    EXPECT_EQ(pUnit->LastSmoothTime, 0u);
    EXPECT_EQ(pUnit->RemoteThrottle + pUnit->RemoteSteer + pUnit->RemoteWheelSpeed, 0.0f);
    EXPECT_EQ(pUnit->RemoteWheelCompression[17], 0.0f);
    // Position, velocity and rotation are left as they were. They mean nothing to smoothing while
    // HasRemoteState is false.
    EXPECT_EQ(pUnit->RemotePosition[0], 3.0f);
    EXPECT_EQ(pUnit->RemoteLinearVelocity[1], 4.0f);
    EXPECT_EQ(pUnit->RemoteRotation.y, 1.0f);
}

TEST_F(UnitMotion, DestroyParksAndEmptiesACarAndRespawnBringsItBack) {
    CTestUnit* pCar = AddBox();
    ASSERT_NE(pCar, nullptr);
    PhysicPose spawn;
    spawn.position[0] = 100.0f;
    spawn.position[1] = 20.0f;
    spawn.remember = true;
    pCar->PlaceAt(spawn);
    // Only one seat is in use, yet seat 4 is given a rider and a stamp: Destroy has to empty seats
    // beyond SeatCount too.
    pCar->SeatCount = 1;
    pCar->Seats[0].Rider = 3;
    pCar->Seats[4].Rider = -2;
    pCar->Seats[4].Stamp = 77;
    ASSERT_TRUE(pCar->SetLocalSeat(0));
    pCar->HasRemoteState = true;
    pCar->RemoteSeat = 1;
    pCar->Health = 0.25f;
    pCar->SetViewMode(0, 0);

    pCar->Destroy(true);
    EXPECT_TRUE(pCar->Destroyed);
    EXPECT_EQ(pCar->LocalSeat, -1);
    EXPECT_FALSE(dBodyIsEnabled(BodyOf(pCar)));
    // Parking puts the car about 60000 game units down, which is -3000 for the body. The 10 leaves
    // room for the body's centre, which sits 5 above the unit's origin.
    EXPECT_LT(dBodyGetPosition(BodyOf(pCar))[1], -60000.0 * 0.05 + 10.0);
    EXPECT_EQ(pCar->Seats[0].Rider, CPhysicUnitSeat::kEmpty);
    EXPECT_EQ(pCar->Seats[4].Rider, CPhysicUnitSeat::kEmpty);
    EXPECT_EQ(pCar->Seats[4].Stamp, 0u);
    EXPECT_FALSE(pCar->HasRemoteState);
    EXPECT_EQ(pCar->RemoteSeat, -1);
    EXPECT_EQ(pCar->Health, 1.0f);
    // A second call finds it destroyed and leaves it.
    pCar->Health = 0.5f;
    pCar->Destroy(true);
    EXPECT_EQ(pCar->Health, 0.5f);

    // Seated after the destruction, so that Respawn has to empty the seats itself and cannot rely
    // on Destroy having done it.
    pCar->Seats[2].Rider = 6;
    EXPECT_TRUE(pCar->Respawn());
    EXPECT_FALSE(pCar->Destroyed);
    EXPECT_EQ(pCar->Health, 1.0f);
    EXPECT_EQ(pCar->SpawnTimer, 5.0f);
    EXPECT_EQ(pCar->Seats[2].Rider, CPhysicUnitSeat::kEmpty);
    EXPECT_EQ(pCar->ViewMode, 1);
    EXPECT_NEAR(dBodyGetPosition(BodyOf(pCar))[0], 100.0 * 0.05, 1e-5);
    // The spawn height of 20 game units is 1 for the body, and the body's centre lies 5 above the
    // unit's origin, so it returns to 6.
    EXPECT_NEAR(dBodyGetPosition(BodyOf(pCar))[1], 20.0 * 0.05 + 5.0, 1e-5);
    EXPECT_EQ(pCar->SpawnPosition.x, 100.0f);  // respawning does not move the spawn point
}

TEST_F(UnitMotion, DestroyLeavesTransientUnitsAndUnitsWithoutABody) {
    // These kinds are not parked for a later respawn: Destroy returns with the flag and the height
    // untouched.
    for (int nKind : {kUnitExplosion, kUnitFragment, kUnitRagdoll}) {
        CTestUnit* pUnit = AddBox(nKind);
        ASSERT_NE(pUnit, nullptr);
        const double fY = dBodyGetPosition(BodyOf(pUnit))[1];
        pUnit->Destroy(false);
        EXPECT_FALSE(pUnit->Destroyed);
        EXPECT_EQ(dBodyGetPosition(BodyOf(pUnit))[1], fY);
    }
    formats::PhyPartSetRecord set = OnePartSet({SphereShape(0.5f)});
    // The body part is found by its name, so renaming the only part leaves the unit with a live
    // ODE body but no part that GetBodyPart can return.
    set.parts[0].strName = "T_Hull";  // no body part
    CTestUnit* pHull = AddUnit(PhyBytes(set, PlainInfo()));
    ASSERT_NE(pHull, nullptr);
    pHull->Destroy(false);
    EXPECT_FALSE(pHull->Destroyed);
    EXPECT_EQ(pHull->ApplyHitForce(0, 0, 0, 1, 1, 1), -1);
    EXPECT_EQ(pHull->GetSpeed(), -1.0f);
    // The sevens show that the output vector is not written when there is no body, so a caller
    // must look at the returned -1 before using it.
    CVector3 dir(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(pHull->GetVelocityDirection(&dir), -1.0f);
    EXPECT_EQ(dir.x, 7.0f);
    EXPECT_EQ(pHull->GetMoveDirection(), 0);
    EXPECT_FALSE(pHull->AnimateWheels());
    EXPECT_FALSE(pHull->UpdateSuspension());
}

TEST_F(UnitMotion, TheStepDragsOnlyWithADragValueAndInWaterWithTheWaterOne) {
    struct Case {
        const char* szName;
        float fAir, fWater;
        bool bWater;
        float fExpectedCoefficient;
    };
    // The coefficients 0.02 and 0.5 are far apart, so the force tells which was used. The third
    // case has water in the world but the body at y = 5, above the plane, and so expects the air
    // value.
    const Case cases[] = {{"no drag values", 0.0f, 0.0f, true, 0.0f},
                          {"air", 0.02f, 0.5f, false, 0.02f},
                          {"water in the world but the body above it", 0.02f, 0.5f, true, 0.02f},
                          {"under water", 0.02f, 0.5f, true, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CTestUnit* pUnit = AddBox(kUnitCar, c.fAir, c.fWater);
        ASSERT_NE(pUnit, nullptr);
        m_pWorld->m_bHasWater = c.bWater ? 1 : 0;
        const bool bBelow = std::string(c.szName) == "under water";
        dBodySetPosition(BodyOf(pUnit), 0.0, bBelow ? -1.0 : 5.0, 0.0);
        dBodySetLinearVel(BodyOf(pUnit), 2.0, 0.0, 0.0);
        // ODE adds up forces until a world step consumes them. Starting from zero, with
        // StepDynamics called directly, leaves just the drag to be read below.
        dBodySetForce(BodyOf(pUnit), 0.0, 0.0, 0.0);
        EXPECT_TRUE(pUnit->StepDynamics());
        dMass mass;
        dBodyGetMass(BodyOf(pUnit), &mass);
        // 2 units/s are 2 / 0.05 * 0.01 = 0.4 game units per step.
        const double fExpected = -c.fExpectedCoefficient * mass.mass * 0.4 * 0.4;
        const dReal* f = dBodyGetForce(BodyOf(pUnit));
        // Drag grows with the square of the speed and with mass, against the motion: under water
        // 0.5 * 0.4 * 0.4 gives 0.08 times the mass. The tolerance has an absolute part because
        // the first case expects 0.
        EXPECT_NEAR(f[0], fExpected, 1e-6 + std::fabs(fExpected) * 1e-5);
        EXPECT_EQ(f[1], 0.0);
        EXPECT_EQ(f[2], 0.0);
    }
    m_pWorld->m_bHasWater = 0;
}

TEST_F(UnitMotion, AHitPushesTheBodyPartAtItsPointInGameUnits) {
    CTestUnit* pUnit = AddBox();
    ASSERT_NE(pUnit, nullptr);
    // The body's centre is at (0, 5, 0); the point (0, 100, 20) in game units is 1 above it.
    EXPECT_EQ(pUnit->ApplyHitForce(0.0f, 100.0f, 20.0f, 3.0f, 0.0f, 0.0f), 0);
    const dReal* f = dBodyGetForce(BodyOf(pUnit));
    const dReal* t = dBodyGetTorque(BodyOf(pUnit));
    // Only the point is converted from game units. The force reaches the body with its numbers
    // unchanged.
    EXPECT_DOUBLE_EQ(f[0], 3.0);
    // r = (0, 0, 1) from the centre: r x F = (0, 3, 0).
    EXPECT_NEAR(t[0], 0.0, 1e-9);
    EXPECT_NEAR(t[1], 3.0, 1e-6);
    EXPECT_NEAR(t[2], 0.0, 1e-9);
}

TEST_F(UnitMotion, SpeedDirectionAndMoveDirectionOfTheBody) {
    CTestUnit* pUnit = AddBox();
    ASSERT_NE(pUnit, nullptr);
    dBodySetLinearVel(BodyOf(pUnit), 3.0, 4.0, 0.0);
    EXPECT_NEAR(pUnit->GetSpeed(), 5.0f * kSpeedFactor, 1e-5f);
    CVector3 dir;
    EXPECT_NEAR(pUnit->GetVelocityDirection(&dir), 5.0f * kSpeedFactor, 1e-5f);
    EXPECT_NEAR(dir.x, 0.6f, 1e-6f);
    EXPECT_NEAR(dir.y, 0.8f, 1e-6f);
    // Too slow for a meaningful direction, so the result must be the fixed (0, 1) below. The
    // earlier (0.6, 0.8) left in dir would show if nothing were written.
    dBodySetLinearVel(BodyOf(pUnit), 0.00005, 0.0, 0.0);
    (void)pUnit->GetVelocityDirection(&dir);
    EXPECT_EQ(dir.x, 0.0f);
    EXPECT_EQ(dir.y, 1.0f);

    struct Case {
        const char* szName;
        float fTurnZ;  // radians about z
        double v[3];
        int nExpected;
    };
    const float kPi = 3.14159265f;
    // The result is 1 along the body's own -y, 2 along its +y and 0 when it is nearly still or
    // moving sideways. The 30 degree case has a cosine of 0.866 and still counts as along the
    // axis. In the last case the half turn makes world +y the body's -y.
    const Case cases[] = {{"at rest", 0.0f, {0.0, 0.0, 0.0}, 0},
                          {"creeping", 0.0f, {0.0, -0.0000005, 0.0}, 0},
                          {"along -y", 0.0f, {0.0, -2.0, 0.0}, 1},
                          {"30 degrees off -y", 0.0f, {1.0, -1.7320508, 0.0}, 1},
                          {"along +y", 0.0f, {0.0, 2.0, 0.0}, 2},
                          {"sideways", 0.0f, {2.0, 0.0, 0.0}, 0},
                          {"turned round, along +y", kPi, {0.0, 2.0, 0.0}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        dMatrix3 R;
        dRFromAxisAndAngle(R, 0.0, 0.0, 1.0, c.fTurnZ);
        dBodySetRotation(BodyOf(pUnit), R);
        // The rotation was set straight on the body. Recording twice and blending brings the drawn
        // pose into line with it before the direction is asked for.
        pUnit->RecordPartStates();
        pUnit->RecordPartStates();
        pUnit->InterpolatePartMatrices(1.0f);
        dBodySetLinearVel(BodyOf(pUnit), c.v[0], c.v[1], c.v[2]);
        EXPECT_EQ(pUnit->GetMoveDirection(), c.nExpected);
    }
}

TEST_F(UnitMotion, OnlyTransientKindsWithALifeValueReportIt) {
    CTestUnit unit(m_pWorld.get(), kUnitVoid);
    for (int nKind = 0; nKind <= 10; ++nKind) {
        for (float fLife : {0.0f, 2.5f}) {
            // The kind is rewritten on one unit, so only Kind and LifeValue differ between rounds
            // and no bodies have to be built.
            unit.Kind = nKind;
            unit.LifeValue = fLife;
            // Neither a life value used here nor the 0 expected on refusal, so it shows that the
            // output is written in both cases.
            float fOut = -1.0f;
            const bool bExpected = fLife != 0.0f && (nKind == 7 || nKind == 9 || nKind == 10);
            EXPECT_EQ(unit.GetLifeValue(&fOut), bExpected) << nKind;
            EXPECT_EQ(fOut, bExpected ? fLife : 0.0f) << nKind;
        }
    }
}

// Spin kinetic energy in the body's frame: 1/2 w.(I w).
double SpinEnergy(dBodyID body) {
    dMass m;
    dBodyGetMass(body, &m);
    dVector3 w;
    const dReal* wa = dBodyGetAngularVel(body);
    dBodyVectorFromWorld(body, wa[0], wa[1], wa[2], w);
    double e = 0.0;
    for (int r = 0; r < 3; ++r)
        e += w[r] * (m.I[r * 4] * w[0] + m.I[r * 4 + 1] * w[1] + m.I[r * 4 + 2] * w[2]);
    return 0.5 * e;
}

TEST_F(UnitMotion, DampingSlowsASpinningBodyHoweverItIsTurned) {
    struct Case {
        const char* szName;
        double axis[3];
        double fAngle;
    };
    const Case cases[] = {{"unturned", {1, 0, 0}, 0.0},
                          {"a quarter about x", {1, 0, 0}, 1.5707963},
                          {"a quarter about y", {0, 1, 0}, 1.5707963},
                          {"half about z", {0, 0, 1}, 3.1415927},
                          {"oblique", {1, 2, 3}, 2.0},
                          {"oblique the other way", {-3, 1, 2}, 0.7}};
    // Counts the turns for which the other formula fails to brake the spin. If it stayed 0, these
    // cases could not tell a correct torque from that one.
    int nLiteralFails = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CTestUnit* pUnit = AddBox(kUnitFragment);
        ASSERT_NE(pUnit, nullptr);
        dBodyID body = BodyOf(pUnit);
        dMatrix3 R;
        dRFromAxisAndAngle(R, c.axis[0], c.axis[1], c.axis[2], c.fAngle);
        dBodySetRotation(body, R);
        dBodySetAngularVel(body, 1.0, 2.0, 0.5);
        // Spinning the literal way: the world-space axis turned to world again, applied in the
        // body frame. Whether it opposes the spin depends on the turn.
        {
            dMass m;
            dBodyGetMass(body, &m);
            const dReal* w = dBodyGetAngularVel(body);
            const double fLen = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            dVector3 d;
            dBodyVectorToWorld(body, w[0] / fLen, w[1] / fLen, w[2] / fLen, d);
            dVector3 t = {0, 0, 0, 0};
            for (int r = 0; r < 3; ++r)
                t[r] = -(m.I[r * 4] * d[0] + m.I[r * 4 + 1] * d[1] + m.I[r * 4 + 2] * d[2]);
            dVector3 tw;
            dBodyVectorToWorld(body, t[0], t[1], t[2], tw);
            // Torque dotted with spin is the power going into the body, so zero or more means the
            // spin is not being braked.
            if (tw[0] * w[0] + tw[1] * w[1] + tw[2] * w[2] >= 0.0) ++nLiteralFails;
        }
        double fEnergy = SpinEnergy(body);
        for (int step = 0; step < 20; ++step) {
            dBodySetForce(body, 0, 0, 0);
            dBodySetTorque(body, 0, 0, 0);
            // The linear coefficients are 0, so only the spin is damped. Both maxima of 100 are
            // far above the starting spin of about 2.29 and never cut it.
            pUnit->ApplyDamping(0.0f, 0.3f, 0.0f, 0.3f, 100.0f, 100.0f);
            const dReal* t = dBodyGetTorque(body);
            const dReal* w = dBodyGetAngularVel(body);
            EXPECT_LT(t[0] * w[0] + t[1] * w[1] + t[2] * w[2], 0.0) << "step " << step;
            // Keeps a fall from building up over the steps, so the body stays near its height and
            // only its spin changes.
            dBodySetLinearVel(body, 0, 0, 0);
            dWorldStep(g_odeWorld, 0.01);
            const double fNow = SpinEnergy(body);
            // Energy is compared and not the length of the spin: a box with unequal sides can
            // tumble with a changing spin rate while its energy stays constant.
            EXPECT_LT(fNow, fEnergy) << "step " << step;
            fEnergy = fNow;
        }
    }
    EXPECT_GT(nLiteralFails, 0) << "the table does not tell the two forms apart";
}

TEST_F(UnitMotion, DampingCutsSpeedAndSpinToTheirMaximaAndUsesTheWaterPair) {
    CTestUnit* pUnit = AddBox(kUnitFragment);
    ASSERT_NE(pUnit, nullptr);
    dBodyID body = BodyOf(pUnit);
    dMass mass;
    dBodyGetMass(body, &mass);
    dBodySetLinearVel(body, 0.0, 0.0, 30.0);
    dBodySetAngularVel(body, 0.0, 0.0, 0.05);  // below the threshold: no torque
    // The arguments are the linear and angular coefficients in air, the same pair in water, then
    // the greatest speed and the greatest spin.
    pUnit->ApplyDamping(0.1f, 0.2f, 0.7f, 0.9f, 17.0f, 6.0f);
    EXPECT_NEAR(dBodyGetLinearVel(body)[2], 17.0, 1e-6);
    // The speed is cut before the force is worked out: 17 * 17 * 0.1 = 28.9 per unit of mass,
    // where the uncut 30 would give 90.
    EXPECT_NEAR(dBodyGetForce(body)[2], -17.0 * 17.0 * 0.1 * mass.mass, 1e-4);
    EXPECT_EQ(dBodyGetTorque(body)[2], 0.0);
    // Below the water plane the second pair; a slow body gets nothing.
    m_pWorld->m_bHasWater = 1;
    dBodySetPosition(body, 0.0, -2.0, 0.0);
    dBodySetForce(body, 0, 0, 0);
    dBodySetLinearVel(body, 0.0, 0.0, 2.0);
    pUnit->ApplyDamping(0.1f, 0.2f, 0.7f, 0.9f, 17.0f, 6.0f);
    // At y = -2 the water coefficient applies: 2 * 2 * 0.7 = 2.8 per unit of mass, against the
    // motion. In air it would be 0.4.
    EXPECT_NEAR(dBodyGetForce(body)[2], -4.0 * 0.7 * mass.mass, 1e-5);
    dBodySetForce(body, 0, 0, 0);
    dBodySetLinearVel(body, 0.0, 0.0, 0.09);
    pUnit->ApplyDamping(0.1f, 0.2f, 0.7f, 0.9f, 17.0f, 6.0f);
    EXPECT_EQ(dBodyGetForce(body)[2], 0.0);
    // A disabled body is left alone.
    dBodyDisable(body);
    dBodySetLinearVel(body, 0.0, 0.0, 30.0);
    pUnit->ApplyDamping(0.1f, 0.2f, 0.7f, 0.9f, 17.0f, 6.0f);
    // The speed is not even cut to the maximum of 17, so the check for a disabled body comes
    // before the limits.
    EXPECT_EQ(dBodyGetLinearVel(body)[2], 30.0);
    m_pWorld->m_bHasWater = 0;
}

// The car has its body as part 0 and four wheels as parts 1 to 4. Compression index k belongs to
// part k + 1, an offset the tests below rely on.
class UnitWheels : public WorldFixture {
protected:
    CTestUnit* AddCar() { return AddUnit(PhyBytes(WheelsOnlyCarPartSet(), WheelsOnlyCarInfo())); }
};

TEST_F(UnitWheels, WheelsSpinByTheirRatioSteerWhenTheWordIsZeroAndHangByTheirCompression) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    ASSERT_EQ(pCar->Parts.size(), 5u);
    pCar->Parts[3]->WheelRatio = 0.5f;
    double rest[5][3];
    for (int i = 1; i < 5; ++i)
        for (int a = 0; a < 3; ++a) rest[i][a] = dBodyGetPosition(pCar->Parts[i]->Body)[a];
    pCar->WheelSpeed = 10.0f;
    pCar->WheelCompression[1] = 0.01f;
    ASSERT_TRUE(pCar->AnimateWheels());
    ASSERT_TRUE(pCar->AnimateWheels());
    // Each call adds WheelSpeed * WheelRatio * 0.01 to the angle, so two calls give 0.2, and 0.1
    // for the wheel with ratio 0.5. The compression must not add up in the same way: the height
    // checked below is up by 0.01, not 0.02.
    EXPECT_NEAR(pCar->Parts[1]->SpinAngle, 0.2f, 1e-6f);
    EXPECT_NEAR(pCar->Parts[3]->SpinAngle, 0.1f, 1e-6f);
    // The second wheel hangs 0.01 higher along its steering axis (up); the others stay.
    EXPECT_NEAR(dBodyGetPosition(pCar->Parts[2]->Body)[1], rest[2][1] + 0.01, 1e-5);
    EXPECT_NEAR(dBodyGetPosition(pCar->Parts[1]->Body)[1], rest[1][1], 1e-5);
    EXPECT_NEAR(dBodyGetPosition(pCar->Parts[2]->Body)[0], rest[2][0], 1e-5);

    // Steering turns the front wheels (steering word 0) about their up axis, not the rear ones.
    pCar->WheelSpeed = 0.0f;
    // With the spin angle back at 0, steering is all that turns a wheel, and the angle can be read
    // from its matrix.
    for (auto& pPart : pCar->Parts) pPart->SpinAngle = 0.0f;
    pCar->Steer = 0.3f;
    ASSERT_TRUE(pCar->AnimateWheels());
    auto turnAboutUp = [&](int nPart) {
        const dReal* R = dBodyGetRotation(pCar->Parts[nPart]->Body);
        // For a turn by a about y the first row of the matrix is (cos a, 0, sin a), so this gives
        // a. Taking the absolute value leaves the direction of the turn unchecked.
        return std::fabs(std::atan2(R[2], R[0]));  // the wheel's x axis turned in the ground plane
    };
    EXPECT_NEAR(turnAboutUp(1), 0.3, 1e-5);
    EXPECT_NEAR(turnAboutUp(2), 0.3, 1e-5);
    EXPECT_NEAR(turnAboutUp(3), 0.0, 1e-6);
    EXPECT_NEAR(turnAboutUp(4), 0.0, 1e-6);
}

TEST_F(UnitWheels, SuspensionMeasuresWhatTheWheelsWerePosedWith) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    // The body turned and moved: the measure is relative to it.
    dMatrix3 R;
    dRFromAxisAndAngle(R, 0.0, 1.0, 0.0, 0.7);
    dBodySetRotation(pCar->GetBodyPart()->Body, R);
    dBodySetPosition(pCar->GetBodyPart()->Body, 3.0, 1.0, -2.0);
    const float pressed[4] = {0.01f, 0.02f, 0.0f, 0.005f};
    for (int k = 0; k < 4; ++k) pCar->WheelCompression[k] = pressed[k];
    ASSERT_TRUE(pCar->AnimateWheels());
    // Overwrites the inputs so that the values below can come only from measuring the bodies, not
    // from what was stored before posing.
    for (float& f : pCar->WheelCompression) f = 0.5f;
    ASSERT_TRUE(pCar->UpdateSuspension());
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(pCar->WheelCompression[k], pressed[k], 1e-5f) << k;
    EXPECT_EQ(pCar->WheelCompression[4], 0.5f);  // no fifth wheel
    // A wheel hanging below its rest place measures 0.
    pCar->WheelCompression[0] = -0.01f;
    ASSERT_TRUE(pCar->AnimateWheels());
    ASSERT_TRUE(pCar->UpdateSuspension());
    EXPECT_EQ(pCar->WheelCompression[0], 0.0f);
}

TEST_F(UnitWheels, WheelsPastTheEighteenthSpinAndHangAtRest) {
    formats::PhyPartSetRecord set = WheelsOnlyCarPartSet();
    const formats::PhyPartRecord wheel = set.parts[3];
    const formats::PhyJointRecord joint = set.joints[2];
    for (int i = 0; i < 16; ++i) {
        formats::PhyPartRecord part = wheel;
        part.strName = "CAR_Demo_X" + std::to_string(i) + "_Wheel";
        // Element 14 is the z translation. It puts the copies 0.1 apart along the car and leaves
        // their height alone, so they share one rest height.
        part.matrix[14] = -0.3f - 0.1f * static_cast<float>(i);
        formats::PhyJointRecord j = joint;
        // Taken before the part is appended, so the size is the index the new part will get: 5 for
        // the first copy. Without it the copied joint would still hold the original wheel.
        j.nPart1 = static_cast<std::int32_t>(set.parts.size());
        set.parts.push_back(part);
        set.joints.push_back(j);
    }
    CTestUnit* pCar = AddUnit(PhyBytes(set, WheelsOnlyCarInfo()));
    ASSERT_NE(pCar, nullptr);
    ASSERT_EQ(pCar->Parts.size(), 21u);
    const double fRestY = dBodyGetPosition(pCar->Parts[20]->Body)[1];
    // There are 18 compression values for 20 wheels, so wheels 19 and 20 have none to read and
    // must not reach past the end of the array.
    for (float& f : pCar->WheelCompression) f = 0.01f;
    pCar->WheelSpeed = 10.0f;
    ASSERT_TRUE(pCar->AnimateWheels());
    EXPECT_NEAR(pCar->Parts[20]->SpinAngle, 0.1f, 1e-6f);
    // Parts 1 to 20 are wheels 1 to 20: the 18th is pressed, the 19th and 20th hang at rest.
    EXPECT_NEAR(dBodyGetPosition(pCar->Parts[18]->Body)[1], fRestY + 0.01, 1e-5);
    EXPECT_NEAR(dBodyGetPosition(pCar->Parts[19]->Body)[1], fRestY, 1e-6);
    EXPECT_NEAR(dBodyGetPosition(pCar->Parts[20]->Body)[1], fRestY, 1e-6);
    ASSERT_TRUE(pCar->UpdateSuspension());
    // Index 17 is the last value and belongs to the 18th wheel. Measuring has to stop there as
    // posing does.
    EXPECT_NEAR(pCar->WheelCompression[17], 0.01f, 1e-5f);
}

TEST_F(UnitWheels, TheStepStopsEveryMotorTheKindsDrive) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    for (auto& pJoint : pCar->Joints) {
        ASSERT_NE(pJoint->Joint, nullptr);
        // A hinge-2 joint has a motor on each of its two axes, with dParamVel for the first and
        // dParamVel2 for the second. Both start nonzero, so missing either one would show.
        dJointSetHinge2Param(pJoint->Joint, dParamVel, 3.0);
        dJointSetHinge2Param(pJoint->Joint, dParamVel2, 4.0);
    }
    EXPECT_TRUE(pCar->StepDynamics());
    for (auto& pJoint : pCar->Joints) {
        EXPECT_EQ(dJointGetHinge2Param(pJoint->Joint, dParamVel), 0.0);
        EXPECT_EQ(dJointGetHinge2Param(pJoint->Joint, dParamVel2), 0.0);
    }
}

TEST_F(UnitMotion, PlacingWithoutRememberingKeepsTheSpawnPose) {
    CTestUnit* pUnit = AddBox();
    ASSERT_NE(pUnit, nullptr);
    PhysicPose pose;
    pose.position[0] = 40.0f;
    // With y = 1 and w = 0 this is a half turn about y, and its y component makes the remembered
    // rotation easy to tell apart.
    pose.rotation[1] = 1.0f;
    pose.rotation[3] = 0.0f;
    pose.remember = true;
    pUnit->PlaceAt(pose);
    pose.position[0] = -10.0f;
    pose.remember = false;
    pUnit->PlaceAt(pose);
    EXPECT_EQ(pUnit->SpawnPosition.x, 40.0f);
    EXPECT_EQ(pUnit->SpawnRotation.y, 1.0f);
    // The body does move to the second pose, -10 * 0.05 = -0.5. Only the remembered spawn pose
    // stays as it was.
    EXPECT_NEAR(dBodyGetPosition(BodyOf(pUnit))[0], -0.5, 1e-6);
}

}  // namespace

namespace {

using namespace unit_test;

class UnitTurns : public WorldFixture {};

// A quarter turn about y takes +z to +x: placing, the body, the blended render pose and its
// matrix all turn the same way.
TEST_F(UnitTurns, PlacedAndDrawnPosesTurnTheWayTheirQuaternionTurns) {
    CTestUnit* pUnit =
        AddUnit(PhyBytes(OnePartSet({BoxShape(1.0f, 2.0f, 3.0f)}, 10.0f, 0.0f, 5.0f, 0.0f), PlainInfo()));
    ASSERT_NE(pUnit, nullptr);
    PhysicPose pose;
    // A quaternion holds half the angle, so a turn of 90 degrees uses the sine and cosine of 45
    // degrees.
    pose.rotation[1] = std::sin(0.7853982f);
    pose.rotation[3] = std::cos(0.7853982f);
    pUnit->PlaceAt(pose);
    dBodyID body = pUnit->GetBodyPart()->Body;
    dVector3 z;
    dBodyVectorToWorld(body, 0.0, 0.0, 1.0, z);
    EXPECT_NEAR(z[0], 1.0, 1e-6);
    EXPECT_NEAR(z[2], 0.0, 1e-6);
    pUnit->RecordPartStates();
    pUnit->RecordPartStates();
    // Blending halfway between two equal states must give that same pose, so a wrongly ordered or
    // conjugated quaternion shows as a wrong turn.
    pUnit->InterpolatePartMatrices(0.5f);
    CMatrix4 bodyMatrix;
    BodyToMatrix(bodyMatrix, body);
    const CMatrix4& render = pUnit->GetBodyPart()->RenderMatrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(render.m[r][c], bodyMatrix.m[r][c] * 2.0f, 1e-5f) << r << c;
    // The part's +z drawn along +x.
    const CVector3 drawn = render.TransformNormal(CVector3(0.0f, 0.0f, 1.0f));
    // The render matrix carries a scale of 2 on top of the body's rotation, so a unit vector comes
    // out with length 2.
    EXPECT_NEAR(drawn.x, 2.0f, 1e-5f);
    // Back to the spawn pose the same way.
    pose.remember = true;
    pUnit->PlaceAt(pose);
    dMatrix3 identity;
    dRSetIdentity(identity);
    // The body is turned back by hand, so the quarter turn found at the end can come only from
    // ReturnToSpawn reading the remembered rotation.
    dBodySetRotation(body, identity);
    pUnit->ReturnToSpawn();
    dBodyVectorToWorld(body, 0.0, 0.0, 1.0, z);
    EXPECT_NEAR(z[0], 1.0, 1e-6);
}

}  // namespace
