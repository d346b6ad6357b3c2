// Setting a wreck off: its pose and velocities, the pushes by part role as handed to the
// rigid-body library, and the wreck start of a destroyed unit.
#include <kv/crt/Rand.h>
#include <kv/win32/Time.h>

#include "physics/kinds/tests/KindsTestSupport.h"

namespace {

using kinds_test::AddTransientKind;

constexpr double kPi = 3.14159265358979;

double Length(const double* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

double MassOf(dBodyID body) {
    dMass mass;
    dBodyGetMass(body, &mass);
    return mass.mass;
}

// A pose one unit up, turned a quarter about z so that the hull's up axis (its x) would point
// along world y: the way a vehicle's body matrix stands.
CMatrix4 UprightPose(float x, float y, float z) {
    CMatrix4 m = CMatrix4::Identity();
    m.m[0][0] = 0.0f;
    m.m[0][1] = 1.0f;
    m.m[1][0] = -1.0f;
    m.m[1][1] = 0.0f;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

class Detonate : public kinds_test::KindsWorld {};

TEST_F(Detonate, EveryPartGetsTheVelocitiesAndAPushByItsRole) {
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, kinds_test::DemoWreckBytes());
    ASSERT_NE(pWreck, nullptr);
    StepOnce();  // parked, as a wreck waits
    std::vector<ExplosionPush> pushes;
    pWreck->PushLog = &pushes;
    kv_srand(1234);
    const CVector3 vLinear(1.0f, -2.0f, 3.0f);
    const CVector3 vAngular(0.5f, 0.25f, -0.75f);
    pWreck->Detonate(UprightPose(2.0f, 1.0f, -3.0f), vLinear, vAngular);
    ASSERT_EQ(pushes.size(), pWreck->Parts.size());
    EXPECT_EQ(kinds_test::EnabledBodies(*pWreck), static_cast<int>(pWreck->Parts.size()));
    int nHulls = 0, nRoles = 0, nLoose = 0;
    for (const ExplosionPush& push : pushes) {
        SCOPED_TRACE(push.nPart);
        const CPhysicUnitPart& part = *pWreck->Parts[static_cast<std::size_t>(push.nPart)];
        dBodyID body = part.Body;
        const double m = MassOf(body);
        const dReal* v = dBodyGetLinearVel(body);
        EXPECT_NEAR(v[0], 1.0, 1e-6);
        EXPECT_NEAR(v[1], -2.0, 1e-6);
        EXPECT_NEAR(v[2], 3.0, 1e-6);
        const dReal* w = dBodyGetAngularVel(body);
        EXPECT_NEAR(w[0], 0.5 + push.spin[0], 1e-5);
        EXPECT_NEAR(w[1], 0.25 + push.spin[1], 1e-5);
        EXPECT_NEAR(w[2], -0.75 + push.spin[2], 1e-5);
        // The library holds exactly the recorded push (the hull's turned into the world frame).
        const dReal* f = dBodyGetForce(body);
        double world[3] = {push.force[0], push.force[1], push.force[2]};
        if (push.bBodyFrame) {
            const dReal* R = dBodyGetRotation(body);
            for (int r = 0; r < 3; ++r) world[r] = R[r * 4] * push.force[0];
            // The hull's own x points up in this pose.
            EXPECT_NEAR(world[1], push.force[0], 1e-6 * push.force[0]);
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(f[i], world[i], 1e-6 * Length(world));
        const double fPush = Length(push.force) / m;
        if (part.Role == kRoleBody) {
            ++nHulls;
            EXPECT_TRUE(push.bBodyFrame);
            EXPECT_EQ(push.force[1], 0.0);
            EXPECT_EQ(push.force[2], 0.0);
            EXPECT_GE(push.force[0] / m, 300.0 - 1e-3);
            EXPECT_LE(push.force[0] / m, 600.0 + 1e-3);
            EXPECT_EQ(Length(push.spin), 0.0);
        } else if (part.Role != kRoleNone) {
            ++nRoles;
            EXPECT_FALSE(push.bBodyFrame);
            EXPECT_GE(fPush, 600.0 - 1e-3);
            EXPECT_LE(fPush, 800.0 + 1e-3);
            // The turn's first and last angles stay within 0.7, so the push always points up:
            // its vertical share is at least cos 0.7 cos 0.7 - sin 0.7 sin 0.7 = cos 1.4.
            EXPECT_GT(push.force[1] / Length(push.force), std::cos(1.4) - 1e-6);
            EXPECT_EQ(push.spin[0], 0.0);
            EXPECT_EQ(push.spin[2], 0.0);
            EXPECT_GE(push.spin[1], 2.0 - 1e-5);
            EXPECT_LE(push.spin[1], 3.0 + 1e-5);
        } else {
            ++nLoose;
            EXPECT_GE(fPush, 1600.0 - 1e-2);
            EXPECT_LE(fPush, 2400.0 + 1e-2);
            EXPECT_GT(push.force[1] / Length(push.force), std::cos(1.4) - 1e-6);
            EXPECT_GE(Length(push.spin), 4.0 * kPi - 1e-4);
            EXPECT_LE(Length(push.spin), 10.0 * kPi + 1e-4);
        }
    }
    EXPECT_EQ(nHulls, 1);
    EXPECT_EQ(nRoles, 4);
    EXPECT_EQ(nLoose, 3);
    EXPECT_EQ(pWreck->m_dwStartTime, timeGetTime());
    EXPECT_EQ(pWreck->m_dwParkTime, 0u);
    // The hull stands where the pose puts it (its centre of mass is its origin).
    const dReal* p = dBodyGetPosition(pWreck->GetBodyPart()->Body);
    EXPECT_NEAR(p[0], 2.0, 1e-5);
    EXPECT_NEAR(p[1], 1.0, 1e-5);
    EXPECT_NEAR(p[2], -3.0, 1e-5);
}

TEST_F(Detonate, TheSameSeedGivesTheSamePushesAndTheLooseSpinsPointEverywhere) {
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, kinds_test::DemoWreckBytes());
    ASSERT_NE(pWreck, nullptr);
    std::vector<ExplosionPush> first, second;
    kv_srand(99);
    pWreck->PushLog = &first;
    pWreck->Detonate(UprightPose(0, 1, 0), CVector3(), CVector3());
    kv_srand(99);
    pWreck->PushLog = &second;
    pWreck->Detonate(UprightPose(0, 1, 0), CVector3(), CVector3());
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(first[i].force[k], second[i].force[k]);
            EXPECT_EQ(first[i].spin[k], second[i].spin[k]);
        }
    // Many set-offs: the loose pieces' spin axes are turned in every direction, not only about x.
    std::vector<ExplosionPush> many;
    pWreck->PushLog = &many;
    for (int i = 0; i < 40; ++i) pWreck->Detonate(UprightPose(0, 1, 0), CVector3(), CVector3());
    double fMostOffX = 0.0;
    for (const ExplosionPush& push : many)
        if (pWreck->Parts[static_cast<std::size_t>(push.nPart)]->Role == kRoleNone)
            fMostOffX = std::max(fMostOffX, 1.0 - std::fabs(push.spin[0]) / Length(push.spin));
    EXPECT_GT(fMostOffX, 0.5);
}

TEST_F(Detonate, AWreckWithoutAHullDoesNothing) {
    formats::PhyPartSetRecord set = formats::WreckPartSet(formats::DemoWrecks().front());
    set.parts[0].strName = "Explosion_Demo_Hulk";  // no "_Body": no hull part
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, unit_test::PhyBytes(set, formats::TransientUnitInfo()));
    ASSERT_NE(pWreck, nullptr);
    ASSERT_EQ(pWreck->GetBodyPart(), nullptr);
    StepOnce();
    const DWORD dwParked = pWreck->m_dwParkTime;
    std::vector<ExplosionPush> pushes;
    pWreck->PushLog = &pushes;
    m_clock.AdvanceMs(500);
    pWreck->Detonate(UprightPose(0, 1, 0), CVector3(1, 1, 1), CVector3(1, 1, 1));
    EXPECT_TRUE(pushes.empty());
    EXPECT_EQ(kinds_test::EnabledBodies(*pWreck), 0);
    EXPECT_EQ(pWreck->m_dwStartTime, 0u);
    EXPECT_EQ(pWreck->m_dwParkTime, dwParked);
    StepFor(100);
    for (const auto& pPart : pWreck->Parts) EXPECT_TRUE(kinds_test::IsFiniteBody(pPart->Body));
}

// The push the in-game commands give fragments, wrecks and ragdolls: the same world force at the
// centre of every part's body, with no turn.
TEST_F(Detonate, AddForceToAllPartsPushesEveryBodyAtItsCentre) {
    auto* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, kinds_test::RagDollBytes());
    ASSERT_NE(pRagDoll, nullptr);
    pRagDoll->AddForceToAllParts(3.0f, 10.0f, -4.0f);
    pRagDoll->AddForceToAllParts(1.0f, 0.0f, 0.0f);
    for (const auto& pPart : pRagDoll->Parts) {
        SCOPED_TRACE(pPart->PartInfo->m_szName);
        const dReal* f = dBodyGetForce(pPart->Body);
        const dReal* t = dBodyGetTorque(pPart->Body);
        EXPECT_DOUBLE_EQ(f[0], 4.0);
        EXPECT_DOUBLE_EQ(f[1], 10.0);
        EXPECT_DOUBLE_EQ(f[2], -4.0);
        EXPECT_DOUBLE_EQ(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 0.0);
    }
}

// A destroyed car's wreck starts at the car's last body matrix with its velocities; with the
// no-wreck flag, or when the wreck is not an explosion, the wreck stays as it was.
class DestroyWreck : public kinds_test::KindsWorld {
protected:
    unit_test::CTestUnit* AddCar() {
        std::string bytes;
        EXPECT_TRUE(formats::WriteDemoCarPhy(bytes));
        unit_test::CTestUnit* pCar = AddUnit(bytes, kUnitCar);
        if (pCar == nullptr) return nullptr;
        PhysicPose pose;
        pose.position[0] = 100.0f;
        pose.position[1] = 20.0f;
        pose.position[2] = -40.0f;
        const float s = std::sin(0.3f), c = std::cos(0.3f);
        pose.rotation[1] = s;  // turned 0.6 rad about y
        pose.rotation[3] = c;
        pCar->PlaceAt(pose);
        for (const auto& pPart : pCar->Parts) {
            dBodySetLinearVel(pPart->Body, 1.5, 0.5, -2.0);
            dBodySetAngularVel(pPart->Body, 0.1, 0.2, 0.3);
        }
        return pCar;
    }
};

TEST_F(DestroyWreck, TheWreckStartsAtTheCarsLastPoseAndVelocities) {
    unit_test::CTestUnit* pCar = AddCar();
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, kinds_test::DemoWreckBytes());
    ASSERT_TRUE(pCar && pWreck);
    StepOnce();  // the wreck parks
    for (const auto& pPart : pCar->Parts) {
        dBodySetLinearVel(pPart->Body, 1.5, 0.5, -2.0);
        dBodySetAngularVel(pPart->Body, 0.1, 0.2, 0.3);
    }
    pCar->Wreck = pWreck;
    CMatrix4 carMatrix;
    pCar->GetBodyMatrix(carMatrix);
    pCar->Destroy(false);
    EXPECT_TRUE(pCar->Destroyed);
    EXPECT_EQ(pWreck->m_dwStartTime, timeGetTime());
    EXPECT_EQ(pWreck->m_dwParkTime, 0u);
    EXPECT_TRUE(pWreck->IsActive());
    CMatrix4 wreckMatrix;
    pWreck->GetBodyMatrix(wreckMatrix);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(wreckMatrix.m[r][c], carMatrix.m[r][c], 1e-5f) << r << c;
    const dReal* v = dBodyGetLinearVel(pWreck->GetBodyPart()->Body);
    const dReal* w = dBodyGetAngularVel(pWreck->GetBodyPart()->Body);
    EXPECT_NEAR(v[0], 1.5, 1e-6);
    EXPECT_NEAR(v[1], 0.5, 1e-6);
    EXPECT_NEAR(v[2], -2.0, 1e-6);
    EXPECT_NEAR(w[0], 0.1, 1e-6);
    EXPECT_NEAR(w[1], 0.2, 1e-6);
    EXPECT_NEAR(w[2], 0.3, 1e-6);
}

TEST_F(DestroyWreck, NoWreckFlagOrAWreckOfAnotherKindLeavesTheWreckAlone) {
    unit_test::CTestUnit* pCar = AddCar();
    unit_test::CTestUnit* pOther = AddCar();
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, kinds_test::DemoWreckBytes());
    ASSERT_TRUE(pCar && pOther && pWreck);
    StepOnce();
    pCar->Wreck = pWreck;
    pCar->Destroy(true);
    EXPECT_TRUE(pCar->Destroyed);
    EXPECT_EQ(pWreck->m_dwStartTime, 0u);
    EXPECT_EQ(kinds_test::EnabledBodies(*pWreck), 0);
    // A unit of another kind named as the wreck is not set off.
    auto* pFragment = AddTransientKind<CFragmentUnit>(*m_pWorld, kinds_test::FragmentBytes());
    ASSERT_NE(pFragment, nullptr);
    StepOnce();
    const double y = dBodyGetPosition(pFragment->Parts[0]->Body)[1];
    pOther->Wreck = pFragment;
    pOther->Destroy(false);
    EXPECT_TRUE(pOther->Destroyed);
    EXPECT_EQ(pFragment->m_dwStartTime, 0u);
    EXPECT_EQ(kinds_test::EnabledBodies(*pFragment), 0);
    EXPECT_EQ(dBodyGetPosition(pFragment->Parts[0]->Body)[1], y);
}

}  // namespace
