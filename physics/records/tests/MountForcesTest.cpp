// The forces of wings, thrusters and buoyancy spheres on single rigid bodies, against values
// worked out by hand from the rules they follow.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <vector>

#include "physics/records/BuoyancySet.h"
#include "physics/records/MountLists.h"
#include "physics/records/MountWorld.h"

namespace {

constexpr float kMountForcesPi = 3.1415927f;

class MountForces : public ::testing::Test {
protected:
    void SetUp() override {
        dInitODE2(0);
        m_world = dWorldCreate();
        dWorldSetGravity(m_world, 0.0, -15.0, 0.0);
        m_body = dBodyCreate(m_world);
        dMass mass;
        dMassSetSphere(&mass, 1.0, 0.1);
        dMassAdjust(&mass, 1.0);
        dBodySetMass(m_body, &mass);
        m_env.fScale = 0.05f;
        m_env.fStepSize = 0.01f;
        m_env.pAirfoilRows = &m_rows;
    }
    void TearDown() override {
        dWorldDestroy(m_world);
        dCloseODE();
    }
    CVector3 Force() const {
        const dReal* f = dBodyGetForce(m_body);
        return {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])};
    }
    CVector3 Torque() const {
        const dReal* t = dBodyGetTorque(m_body);
        return {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
    }
    void ClearForces() {
        dBodySetForce(m_body, 0, 0, 0);
        dBodySetTorque(m_body, 0, 0, 0);
    }

    dWorldID m_world = nullptr;
    dBodyID m_body = nullptr;
    // Three rows: (angle, lift coefficient, drag coefficient).
    std::vector<CVector3> m_rows{{0.0f, 0.0f, 0.1f}, {90.0f, 1.0f, 1.5f}, {180.0f, 0.0f, 0.1f}};
    MountWorld m_env;
};

void ExpectNear(const CVector3& a, const CVector3& b, float fTolerance) {
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

// A wing whose surface normal, in the body frame, lies in the x-y plane at fAttack degrees from
// the wind of a body moving along +x; its flap hinges about z.
void SetUpWing(CUnitWing& wing, dBodyID body, float fAttack, float fPointX = 0.0f) {
    const float a = fAttack * kMountForcesPi / 180.0f;
    const CVector3 n(-std::cos(a), std::sin(a), 0.0f);
    const CVector3 hinge(0.0f, 0.0f, 1.0f);
    const CVector3 x = hinge.Cross(n);
    const float frame[16] = {x.x, x.y, x.z, 0, hinge.x, hinge.y, hinge.z, 0,
                             n.x, n.y, n.z, 0, fPointX, 0,       0,       1};
    wing.Bind(body, frame);
}

TEST_F(MountForces, AWingMatchesHandComputedLiftAndDrag) {
    // The body moves at 5 rigid-body units a second: 5 x 0.01 / 0.05 = 1 game unit a step, so the
    // wind is (-1, 0, 0) and the force scale is 1^2 x area.
    struct Case {
        float fAttack;
        float fLift, fDrag;  // coefficients the rows give at that angle
    };
    const Case cases[] = {
        {45.0f, 0.5f, 0.8f}, {90.0f, 1.0f, 1.5f}, {135.0f, 0.5f, 0.8f}, {20.0f, 2.0f / 9.0f, 0.4111111f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fAttack);
        ClearForces();
        dBodySetLinearVel(m_body, 5.0, 0.0, 0.0);
        CUnitWing wing;
        wing.m_fArea = 0.5f;
        SetUpWing(wing, m_body, c.fAttack);
        wing.ApplyForces(m_env);
        // Lift across the wind, on the side the normal leans to (+y); drag along the wind (-x).
        const CVector3 lift(0.0f, c.fLift * 0.5f, 0.0f);
        const CVector3 drag(-c.fDrag * 0.5f, 0.0f, 0.0f);
        ExpectNear(wing.m_lift, lift, 1e-4f);
        ExpectNear(wing.m_drag, drag, 1e-4f);
        ExpectNear(Force(), lift.Add(drag), 1e-4f);
        ExpectNear(Torque(), CVector3(), 1e-6f);  // at the centre of mass
    }
    // Twice the speed: four times the force. At a point off the centre the same force turns.
    ClearForces();
    dBodySetLinearVel(m_body, 10.0, 0.0, 0.0);
    CUnitWing wing;
    wing.m_fArea = 0.5f;
    SetUpWing(wing, m_body, 90.0f, 0.5f);
    wing.ApplyForces(m_env);
    ExpectNear(Force(), CVector3(-3.0f, 2.0f, 0.0f), 1e-3f);
    ExpectNear(Torque(), CVector3(0.0f, 0.0f, 0.5f * 2.0f), 1e-3f);
}

TEST_F(MountForces, AWingGivesNoForceBelowAHundredthPerStepOutsideTheRowsOrUnbound) {
    CUnitWing wing;
    wing.m_fArea = 1.0f;
    wing.m_fFlapArea = 1.0f;
    wing.m_kind = kInputForwardBack;
    SetUpWing(wing, m_body, 45.0f);
    // 0.009 game units a step.
    dBodySetLinearVel(m_body, 0.045, 0.0, 0.0);
    wing.ApplyForces(m_env);
    ExpectNear(Force(), CVector3(), 0.0f);
    // Just above the threshold the force is there.
    dBodySetLinearVel(m_body, 0.055, 0.0, 0.0);
    wing.ApplyForces(m_env);
    EXPECT_GT(Force().y, 0.0f);
    ClearForces();
    // An angle the rows do not reach: neither the surface nor its flap pushes.
    dBodySetLinearVel(m_body, 5.0, 0.0, 0.0);
    std::vector<CVector3> shortRows{{0.0f, 0.0f, 0.1f}, {30.0f, 1.0f, 1.5f}};
    MountWorld env = m_env;
    env.pAirfoilRows = &shortRows;
    wing.ApplyForces(env);
    ExpectNear(Force(), CVector3(), 0.0f);
    env.pAirfoilRows = nullptr;  // no table at all
    wing.ApplyForces(env);
    ExpectNear(Force(), CVector3(), 0.0f);
    // A disabled body, or none.
    dBodyDisable(m_body);
    wing.ApplyForces(m_env);
    ExpectNear(Force(), CVector3(), 0.0f);
    dBodyEnable(m_body);
    CUnitWing unbound;
    unbound.m_fArea = 1.0f;
    unbound.ApplyForces(m_env);
    ExpectNear(Force(), CVector3(), 0.0f);
}

TEST_F(MountForces, AFlapMovesOnlyWithAnInputKind) {
    dBodySetLinearVel(m_body, 5.0, 0.0, 0.0);
    // Without an input kind the flap area is ignored: only the main surface pushes.
    CUnitWing wing;
    wing.m_fArea = 0.5f;
    wing.m_fFlapArea = 0.25f;
    SetUpWing(wing, m_body, 45.0f);
    wing.m_value[0] = 45.0f;
    wing.ApplyForces(m_env);
    ExpectNear(Force(), CVector3(-0.4f, 0.25f, 0.0f), 1e-4f);
    // With a kind: the flap at 45 degrees about the hinge makes the flap's attack 90 or 0.
    for (float fFlap : {45.0f, -45.0f}) {
        SCOPED_TRACE(fFlap);
        ClearForces();
        wing.m_kind = kInputForwardBack;
        wing.m_value[0] = fFlap;
        wing.ApplyForces(m_env);
        // Turning the normal (-0.707, 0.707, 0) about the hinge (+z, right-handed) by +45 degrees
        // gives (-1, 0, 0): attack 0, all drag; by -45 degrees (0, 1, 0): attack 90.
        const CVector3 flap =
            fFlap > 0.0f ? CVector3(-0.1f * 0.25f, 0.0f, 0.0f) : CVector3(-1.5f * 0.25f, 1.0f * 0.25f, 0.0f);
        ExpectNear(Force(), CVector3(-0.4f, 0.25f, 0.0f).Add(flap), 1e-4f);
        ExpectNear(wing.m_force, Force(), 1e-5f);
    }
}

TEST_F(MountForces, AThrusterPushesAlongMinusItsFirstRowAtItsPoint) {
    CUnitThruster thruster;
    // Force direction -(row 0) = (0, 0, 1); point (0.5, 0, 0).
    const float frame[16] = {0, 0, -2, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0.5f, 0, 0, 1};
    thruster.Bind(m_body, frame);
    thruster.m_value = 3.0f;
    thruster.ApplyForce(m_env);
    ExpectNear(Force(), CVector3(0.0f, 0.0f, 3.0f), 1e-5f);
    ExpectNear(Torque(), CVector3(0.0f, -1.5f, 0.0f), 1e-5f);
    // Forces are in the body frame: turned a quarter about y, the push turns with it.
    ClearForces();
    dMatrix3 R;
    dRFromAxisAndAngle(R, 0, 1, 0, kMountForcesPi / 2);
    dBodySetRotation(m_body, R);
    thruster.ApplyForce(m_env);
    ExpectNear(Force(), CVector3(3.0f, 0.0f, 0.0f), 1e-5f);
    dRSetIdentity(R);
    dBodySetRotation(m_body, R);
    // Underwater only: nothing while the point is above the water plane, full force below it,
    // and the rule only counts where the world has water.
    thruster.m_bUnderwaterOnly = 1;
    MountWorld wet = m_env;
    wet.bHasWater = true;
    wet.waterPlane = CPlane(0.0f, 1.0f, 0.0f, 0.0f);
    const struct {
        double y;
        bool bWater;
        float fExpected;
    } cases[] = {{0.2, true, 0.0f}, {-0.2, true, 3.0f}, {0.2, false, 3.0f}};
    for (const auto& c : cases) {
        ClearForces();
        dBodySetPosition(m_body, 0.0, c.y, 0.0);
        thruster.ApplyForce(c.bWater ? wet : m_env);
        EXPECT_NEAR(Force().z, c.fExpected, 1e-5f) << c.y << " " << c.bWater;
    }
    ClearForces();
    dBodyDisable(m_body);
    thruster.ApplyForce(wet);
    ExpectNear(Force(), CVector3(), 0.0f);
}

TEST(BuoyancySphereGeometry, VolumesAndCentroids) {
    const float r = 2.0f;
    const float kFull = 4.0f / 3.0f * kMountForcesPi * r * r * r;
    EXPECT_EQ(CBuoyancySphere::SubmergedVolume(r, r), 0.0f);
    EXPECT_EQ(CBuoyancySphere::SubmergedVolume(r, 3.0f), 0.0f);
    EXPECT_NEAR(CBuoyancySphere::SubmergedVolume(r, -r), kFull, 1e-4f);
    EXPECT_NEAR(CBuoyancySphere::SubmergedVolume(r, -5.0f), kFull, 1e-4f);
    EXPECT_NEAR(CBuoyancySphere::SubmergedVolume(r, 0.0f), kFull / 2.0f, 1e-4f);
    // A cap of height 1 of a sphere of radius 2: pi x 1 x (6 - 1) / 3.
    EXPECT_NEAR(CBuoyancySphere::SubmergedVolume(r, 1.0f), kMountForcesPi * 5.0f / 3.0f, 1e-5f);
    // The half sphere's centroid lies 3r/8 below its centre.
    EXPECT_NEAR(CBuoyancySphere::CentroidOffset(r, 0.0f), -0.75f, 1e-6f);
    EXPECT_EQ(CBuoyancySphere::CentroidOffset(r, r), 0.0f);
    EXPECT_EQ(CBuoyancySphere::CentroidOffset(r, -r), 0.0f);
    CBuoyancySphere sphere;
    sphere.SetRadius(r);
    EXPECT_FLOAT_EQ(sphere.m_fRefVolume, kMountForcesPi * 8.0f);
    EXPECT_FLOAT_EQ(sphere.m_fArea, kMountForcesPi * 4.0f);
    sphere.SetOffset(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(sphere.m_offset.y, 2.0f);
}

class Buoyancy : public MountForces {
protected:
    void SetUp() override {
        MountForces::SetUp();
        m_env.bHasWater = true;
        m_env.waterPlane = CPlane(0.0f, 1.0f, 0.0f, 0.0f);
        auto pSphere = std::make_unique<CBuoyancySphere>();
        pSphere->SetRadius(0.1f);
        pSphere->m_fDensity = 1.5f;
        pSphere->m_fDrag = 0.5f;
        const float frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        pSphere->Bind(m_body, frame);
        m_set.Add(std::move(pSphere));
    }
    CBuoyancySphere& Sphere() { return *m_set.Get(0); }
    FloaterList m_set;
};

TEST_F(Buoyancy, ForceAboveBelowAndBetweenOneRadiusOfTheWater) {
    const float r = 0.1f;
    const float kFull = 4.0f / 3.0f * kMountForcesPi * r * r * r;
    const struct {
        double y;
        float fVolume;
        float fCentreOffset;
    } cases[] = {
        {0.1, 0.0f, 0.0f},                         // one radius above: nothing
        {0.5, 0.0f, 0.0f},                         // far above
        {0.0, kFull / 2.0f, -3.0f * 0.1f / 8.0f},  // half under
        {0.05, kMountForcesPi * 0.05f * 0.05f * (0.3f - 0.05f) / 3.0f, -3.0f * 0.15f * 0.15f / (4.0f * 0.25f)},
        {-0.1, kFull, 0.0f},  // one radius below: all of it
        {-3.0, kFull, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        ClearForces();
        dBodySetPosition(m_body, 0.0, c.y, 0.0);
        dBodySetLinearVel(m_body, 0.0, 0.0, 0.0);
        m_set.UpdateAll(m_env);
        EXPECT_NEAR(Sphere().m_fSubmerged, c.fVolume, 1e-7f);
        EXPECT_NEAR(Sphere().m_fDistance, static_cast<float>(c.y), 1e-6f);
        // Up by gravity x volume x sphere density x set density, at the submerged centroid.
        ExpectNear(Force(), CVector3(0.0f, 15.0f * c.fVolume * 1.5f * 2.0f, 0.0f), 1e-6f);
        EXPECT_NEAR(Sphere().m_buoyancyCentre.y, static_cast<float>(c.y) + c.fCentreOffset, 1e-6f);
    }
}

TEST_F(Buoyancy, TheRatioCountsAFullSphereAsFourThirdsAndDryLandAsZero) {
    EXPECT_EQ(FloaterList().GetSubmergedRatio(), 0.0f);  // no spheres
    auto pSecond = std::make_unique<CBuoyancySphere>();
    pSecond->SetRadius(0.05f);
    pSecond->Bind(m_body, nullptr);
    m_set.Add(std::move(pSecond));
    dBodySetPosition(m_body, 0.0, 5.0, 0.0);
    m_set.UpdateAll(m_env);
    EXPECT_EQ(m_set.GetSubmergedRatio(), 0.0f);
    dBodySetPosition(m_body, 0.0, -5.0, 0.0);
    m_set.UpdateAll(m_env);
    EXPECT_NEAR(m_set.GetSubmergedRatio(), 4.0f / 3.0f, 1e-5f);
    // Without water the spheres are not stepped: nothing floats and the ratio keeps its last value.
    MountWorld dry = m_env;
    dry.bHasWater = false;
    ClearForces();
    dBodySetPosition(m_body, 0.0, -1.0, 0.0);
    m_set.UpdateAll(dry);
    ExpectNear(Force(), CVector3(), 0.0f);
}

TEST_F(Buoyancy, OnlyVerticalMotionIsDamped) {
    dBodySetPosition(m_body, 0.0, -1.0, 0.0);
    const float r = 0.1f;
    const float fBuoyancy = 15.0f * 4.0f / 3.0f * kMountForcesPi * r * r * r * 1.5f * 2.0f;
    const float fWetArea = kMountForcesPi * r * r;
    // Sideways through the water: no drag at all.
    dBodySetLinearVel(m_body, 3.0, 0.0, -2.0);
    m_set.UpdateAll(m_env);
    ExpectNear(Force(), CVector3(0.0f, fBuoyancy, 0.0f), 1e-6f);
    ExpectNear(Sphere().m_drag, CVector3(), 0.0f);
    // Sinking at 2: drag 0.5 x 4 x 2 x wet area x 0.5 upwards.
    ClearForces();
    dBodySetLinearVel(m_body, 0.0, -2.0, 0.0);
    m_set.UpdateAll(m_env);
    EXPECT_NEAR(Force().y, fBuoyancy + 0.5f * 4.0f * 2.0f * fWetArea * 0.5f, 1e-5f);
    // Moving diagonally: only the vertical part of the drag along the velocity is kept.
    ClearForces();
    dBodySetLinearVel(m_body, 2.0, -2.0, 0.0);
    m_set.UpdateAll(m_env);
    const float fSpeedSq = 8.0f;
    EXPECT_NEAR(Force().y,
                fBuoyancy + 0.5f * fSpeedSq * 2.0f * fWetArea * 0.5f * (2.0f / std::sqrt(fSpeedSq)), 1e-5f);
    EXPECT_EQ(Force().x, 0.0f);
    // Half under, rising: the wet area is (2r - x) pi r^2 at x = 0.
    ClearForces();
    dBodySetPosition(m_body, 0.0, 0.0, 0.0);
    dBodySetLinearVel(m_body, 0.0, 1.0, 0.0);
    m_set.UpdateAll(m_env);
    EXPECT_NEAR(Sphere().m_fWetArea, 2.0f * r * kMountForcesPi * r * r, 1e-7f);
    // A disabled body is left alone.
    ClearForces();
    dBodyDisable(m_body);
    m_set.UpdateAll(m_env);
    ExpectNear(Force(), CVector3(), 0.0f);
}

TEST_F(Buoyancy, ABodySettlesWhereBuoyancyEqualsItsWeight) {
    // Mass m under gravity 15 floats where V x 15 x 1.5 x 2 = 15 m; m is chosen so that the centre
    // rests a quarter radius above the water. The sphere's own drag is quadratic and dies out with
    // the speed, so the body also carries the steady damping a unit's water drag gives it.
    const float r = 0.1f;
    const float fEquilibriumVolume = CBuoyancySphere::SubmergedVolume(r, 0.025f);
    dMass mass;
    dMassSetSphere(&mass, 1.0, r);
    dMassAdjust(&mass, fEquilibriumVolume * 1.5 * 2.0);
    dBodySetMass(m_body, &mass);
    dBodySetPosition(m_body, 0.0, 0.2, 0.0);
    dBodySetLinearDamping(m_body, 0.1);
    for (int i = 0; i < 300; ++i) {
        m_set.UpdateAll(m_env);
        dWorldQuickStep(m_world, 0.01);
    }
    EXPECT_NEAR(Sphere().m_fSubmerged, fEquilibriumVolume, 0.01f * fEquilibriumVolume);
    EXPECT_NEAR(dBodyGetPosition(m_body)[1], 0.025, 0.01 * r);
    // Without the water flag the same body just falls.
    MountWorld dry = m_env;
    dry.bHasWater = false;
    for (int i = 0; i < 50; ++i) {
        m_set.UpdateAll(dry);
        dWorldQuickStep(m_world, 0.01);
    }
    EXPECT_LT(dBodyGetPosition(m_body)[1], -0.1);
}

}  // namespace
