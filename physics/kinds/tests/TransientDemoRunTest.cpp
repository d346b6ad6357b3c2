// Demo runs of the transient kinds on the flat test ground: 32 ragdolls dropped and left to
// rest, one floating in water on its limb spheres, and the demo car's wreck flying apart.
// Deterministic: the fake clock, a fixed seed on this (the stepping) thread, no device.
#include <kv/crt/Rand.h>

#include <algorithm>

#include "physics/kinds/tests/KindsTestSupport.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"
#include "tools/kvcontent/formats/TransientUnitWriter.h"

namespace {

using kinds_test::AddTransientKind;
using kinds_test::EnabledBodies;

class TransientDemoRun : public kinds_test::KindsWorld {
protected:
    void SetUp() override {
        kinds_test::KindsWorld::SetUp();
        kv_srand(2024);
    }
    // Places a ragdoll at (x, y, z) game units, turned by fYaw about y and tipped by fTip about x.
    static void Drop(CPhysicUnit& unit, float x, float y, float z, float fYaw, float fTip) {
        const CQuaternion yaw(0.0f, std::sin(0.5f * fYaw), 0.0f, std::cos(0.5f * fYaw));
        const CQuaternion tip(std::sin(0.5f * fTip), 0.0f, 0.0f, std::cos(0.5f * fTip));
        const CQuaternion q = tip.Multiply(yaw);
        PhysicPose pose;
        pose.position[0] = x;
        pose.position[1] = y;
        pose.position[2] = z;
        pose.rotation[0] = q.x;
        pose.rotation[1] = q.y;
        pose.rotation[2] = q.z;
        pose.rotation[3] = q.w;
        unit.PlaceAt(pose);
    }
};

TEST_F(TransientDemoRun, ThirtyTwoRagdollsComeToRestAndSleepInPlace) {
    unit_test::BoxGround ground;
    const std::string bytes = kinds_test::RagDollBytes();
    std::vector<CRagDollUnit*> pool;
    for (int i = 0; i < 32; ++i) {
        CRagDollUnit* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, bytes);
        ASSERT_NE(pRagDoll, nullptr);
        pool.push_back(pRagDoll);
    }
    ground.FillNearItems(*m_pWorld);
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(m_pWorld->ActivateRagDoll(i), pool[static_cast<std::size_t>(i)]);
        // 8 x 4 places 50 game units apart, 10 units up, each turned and tipped its own way.
        Drop(*pool[static_cast<std::size_t>(i)], -175.0f + 50.0f * static_cast<float>(i % 8),
             10.0f + static_cast<float>(i % 3), -75.0f + 50.0f * static_cast<float>(i / 8),
             0.7f * static_cast<float>(i), 0.3f * static_cast<float>(i % 5) - 0.6f);
    }
    StepFor(5000);
    double fFastest = 0.0;
    double fLowest = 1e9;
    for (CRagDollUnit* pRagDoll : pool)
        for (const auto& pPart : pRagDoll->Parts) {
            ASSERT_TRUE(kinds_test::IsFiniteBody(pPart->Body));
            fFastest = std::max(fFastest, kinds_test::Speed(pPart->Body));
            fLowest = std::min(fLowest, static_cast<double>(dBodyGetPosition(pPart->Body)[1]));
        }
    EXPECT_LT(fFastest, 1.0);
    EXPECT_GT(fLowest, -0.05);  // on the ground, not through it
    StepFor(9020);              // the step at 14010 ms puts them to sleep
    std::vector<double> heights;
    for (CRagDollUnit* pRagDoll : pool) {
        EXPECT_EQ(EnabledBodies(*pRagDoll), 0);
        EXPECT_NE(pRagDoll->m_dwEndTime, 0u);
        for (const auto& pPart : pRagDoll->Parts) heights.push_back(dBodyGetPosition(pPart->Body)[1]);
    }
    EXPECT_EQ(m_pWorld->CountActiveRagDolls(), 0);
    StepFor(1000);
    std::size_t k = 0;
    for (CRagDollUnit* pRagDoll : pool)
        for (const auto& pPart : pRagDoll->Parts) {
            const double y = dBodyGetPosition(pPart->Body)[1];
            EXPECT_EQ(y, heights[k++]);
            EXPECT_GT(y, 0.0);
            // Fallen: standing, the head is at 1.76 times the ragdoll's size.
            EXPECT_LT(y, 1.2 * formats::kRagDollSize);
        }
}

TEST_F(TransientDemoRun, ARagdollDroppedIntoWaterFloatsOnItsLimbSpheres) {
    m_pWorld->m_bHasWater = 1;
    m_pWorld->m_waterPlane = CPlane(0.0f, 1.0f, 0.0f, 0.0f);
    CRagDollUnit* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, kinds_test::RagDollBytes());
    ASSERT_NE(pRagDoll, nullptr);
    ASSERT_EQ(m_pWorld->ActivateRagDoll(0), pRagDoll);
    Drop(*pRagDoll, 0.0f, 10.0f, 0.0f, 0.0f, 1.5f);  // almost flat
    StepFor(8000);
    const int nPelvis = pRagDoll->PartSet->FindPart("Bip01_Pelvis");
    ASSERT_GE(nPelvis, 0);
    dBodyID pelvis = pRagDoll->Parts[static_cast<std::size_t>(nPelvis)]->Body;
    double fFastest = 0.0;
    for (const auto& pPart : pRagDoll->Parts) {
        ASSERT_TRUE(kinds_test::IsFiniteBody(pPart->Body));
        fFastest = std::max(fFastest, kinds_test::Speed(pPart->Body));
    }
    // The pelvis rests at the surface, a little below it.
    EXPECT_GT(dBodyGetPosition(pelvis)[1], -0.2);
    EXPECT_LT(dBodyGetPosition(pelvis)[1], 0.1);
    EXPECT_LT(fFastest, 0.5);
    // Held by the spheres partly under the surface: neither dry (0) nor sunk (4/3).
    const float fRatio = pRagDoll->Info->m_pFloaterList->GetSubmergedRatio();
    EXPECT_GT(fRatio, 0.5f);
    EXPECT_LT(fRatio, 1.2f);
}

TEST_F(TransientDemoRun, TheDemoCarsWreckFliesApartWithinBoundsAndParksAfterTenSeconds) {
    unit_test::BoxGround ground;
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, kinds_test::DemoWreckBytes());
    ASSERT_NE(pWreck, nullptr);
    ground.FillNearItems(*m_pWorld);
    // The car's body matrix standing on the ground: its x up, its y forward.
    CMatrix4 pose = CMatrix4::Identity();
    pose.m[0][0] = 0.0f;
    pose.m[0][1] = 1.0f;
    pose.m[1][0] = 0.0f;
    pose.m[1][1] = 0.0f;
    pose.m[1][2] = 1.0f;
    pose.m[2][0] = 1.0f;
    pose.m[2][2] = 0.0f;
    pose.m[3][1] = formats::kDemoCarBodyRest[13];
    pWreck->Detonate(pose, CVector3(2.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 0.0f));
    double fHighest = 0.0, fFarthest = 0.0, fLowest = 1e9, fSpread = 0.0;
    for (int t = 0; t < 10000; t += 10) {
        StepOnce();
        const dReal* hull = dBodyGetPosition(pWreck->GetBodyPart()->Body);
        for (const auto& pPart : pWreck->Parts) {
            ASSERT_TRUE(kinds_test::IsFiniteBody(pPart->Body));
            const dReal* p = dBodyGetPosition(pPart->Body);
            fHighest = std::max(fHighest, static_cast<double>(p[1]));
            fLowest = std::min(fLowest, static_cast<double>(p[1]));
            fFarthest = std::max(fFarthest, std::hypot(p[0], p[2]));
            fSpread = std::max(fSpread, std::hypot(p[0] - hull[0], p[2] - hull[2]));
        }
    }
    // Reviewed from the run: the loose pieces rise to 8.8 and roll out to 24.9 from the start,
    // 24.2 from the hull, staying on the ground.
    EXPECT_GT(fSpread, 1.0);  // apart
    EXPECT_LT(fHighest, 12.0);
    EXPECT_LT(fFarthest, 30.0);
    EXPECT_GT(fLowest, -0.05);
    EXPECT_EQ(pWreck->m_dwParkTime, 0u);
    StepOnce();  // t = 10000
    StepOnce();
    EXPECT_NE(pWreck->m_dwParkTime, 0u);
    EXPECT_EQ(kinds_test::EnabledBodies(*pWreck), 0);
}

}  // namespace
