// The lifetimes of wrecks, fragments and ragdolls on the millisecond clock: the remaining time,
// parking far below the map or sleeping in place, restarts, and the clock's wrap.
#include <kv/win32/Time.h>

#include "physics/kinds/tests/KindsTestSupport.h"

namespace {

using kinds_test::AddTransientKind;
using kinds_test::EnabledBodies;

// Rigid-body height of the park position (game units times the map's scale 0.05), with room for
// the parts' offsets from the unit's origin.
constexpr double kParkedBelow = -60000.0 * 0.05 + 10.0;

class TransientLife : public kinds_test::KindsWorld {
protected:
    CMatrix4 PoseAt(float y) {
        CMatrix4 m = CMatrix4::Identity();
        m.m[3][1] = y;
        return m;
    }
    // What the in-game commands do to throw a stone: awake, placed, its four seconds started.
    void SetOff(CFragmentUnit& fragment) {
        fragment.EnableBodies(true);
        fragment.SetAutoDisable();
        PhysicPose pose;
        pose.position[1] = 40.0f;
        fragment.PlaceAt(pose);
        fragment.CountEnabledBodies();
        fragment.m_dwStartTime = timeGetTime();
        fragment.m_dwParkTime = 0;
    }
    static bool AllParked(const CPhysicUnit& unit) {
        for (const auto& pPart : unit.Parts)
            if (dBodyGetPosition(pPart->Body)[1] > kParkedBelow) return false;
        return EnabledBodies(unit) == 0;
    }
};

TEST_F(TransientLife, ExplosionAndFragmentNeverSetOffAreParkedOnTheirFirstStep) {
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, kinds_test::DemoWreckBytes());
    auto* pStone = AddTransientKind<CFragmentUnit>(*m_pWorld, kinds_test::FragmentBytes());
    ASSERT_NE(pWreck, nullptr);
    ASSERT_NE(pStone, nullptr);
    EXPECT_EQ(EnabledBodies(*pWreck), 5 + 3);  // built awake
    StepOnce();
    EXPECT_TRUE(AllParked(*pWreck));
    EXPECT_TRUE(AllParked(*pStone));
    EXPECT_EQ(pWreck->m_dwParkTime, kinds_test::kClockStartMs);
    EXPECT_EQ(pStone->m_dwParkTime, kinds_test::kClockStartMs);
    EXPECT_EQ(pWreck->LifeValue, 0.0f);
    EXPECT_EQ(m_pWorld->CountActiveRagDolls(), 0);
}

TEST_F(TransientLife, SettingOffAgainRestartsTheTenSecondsAndAParkedWreckStaysBelowTheMap) {
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, kinds_test::DemoWreckBytes());
    ASSERT_NE(pWreck, nullptr);
    StepOnce();
    ASSERT_TRUE(AllParked(*pWreck));
    pWreck->Detonate(PoseAt(1.0f), CVector3(0, 0, 0), CVector3(0, 0, 0));
    EXPECT_EQ(pWreck->m_dwStartTime, timeGetTime());
    EXPECT_EQ(pWreck->m_dwParkTime, 0u);
    EXPECT_EQ(EnabledBodies(*pWreck), 8);
    EXPECT_TRUE(pWreck->IsActive());  // counted at once, so the next world step collides it
    StepFor(6000);
    EXPECT_NEAR(pWreck->LifeValue, 4.01f, 1e-4f);
    EXPECT_FALSE(AllParked(*pWreck));
    // Set off again 6 s in: parked 10 s after the second start, not the first.
    pWreck->Detonate(PoseAt(1.0f), CVector3(0, 0, 0), CVector3(0, 0, 0));
    const DWORD dwSecond = timeGetTime();
    StepFor(9000);
    EXPECT_FALSE(AllParked(*pWreck));
    StepFor(1000);
    EXPECT_NEAR(pWreck->LifeValue, 0.01f, 1e-4f);
    StepOnce();  // t = 10000 is still within the lifetime
    EXPECT_EQ(pWreck->LifeValue, 0.0f);
    EXPECT_FALSE(AllParked(*pWreck));
    StepOnce();
    EXPECT_TRUE(AllParked(*pWreck));
    EXPECT_EQ(pWreck->m_dwParkTime, dwSecond + 10010);
    const DWORD dwParked = pWreck->m_dwParkTime;
    StepFor(3000);
    EXPECT_TRUE(AllParked(*pWreck));
    EXPECT_EQ(pWreck->m_dwParkTime, dwParked);
    EXPECT_EQ(pWreck->LifeValue, 0.0f);
}

TEST_F(TransientLife, AFragmentParksAfterFourSeconds) {
    auto* pStone = AddTransientKind<CFragmentUnit>(*m_pWorld, kinds_test::FragmentBytes());
    ASSERT_NE(pStone, nullptr);
    SetOff(*pStone);
    StepFor(2500);
    EXPECT_NEAR(pStone->LifeValue, 1.51f, 1e-4f);
    StepFor(1510);
    EXPECT_FALSE(AllParked(*pStone));
    StepOnce();
    EXPECT_TRUE(AllParked(*pStone));
    EXPECT_EQ(pStone->LifeValue, 0.0f);
}

TEST_F(TransientLife, ARagdollSleepsInPlaceAfterFourteenSecondsAndWakesForFourteenMore) {
    unit_test::BoxGround ground;
    auto* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, kinds_test::RagDollBytes());
    ASSERT_NE(pRagDoll, nullptr);
    ground.FillNearItems(*m_pWorld);
    ASSERT_EQ(m_pWorld->ActivateRagDoll(0), pRagDoll);
    StepFor(14010);
    EXPECT_EQ(pRagDoll->LifeValue, 0.0f);
    EXPECT_EQ(pRagDoll->m_dwEndTime, 0u);
    // The step that puts it to sleep leaves every limb where it was.
    std::vector<CVector3> before;
    for (const auto& pPart : pRagDoll->Parts) {
        const dReal* p = dBodyGetPosition(pPart->Body);
        before.emplace_back(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    }
    StepOnce();
    EXPECT_EQ(EnabledBodies(*pRagDoll), 0);
    EXPECT_EQ(pRagDoll->m_dwEndTime, kinds_test::kClockStartMs + 14010);
    EXPECT_EQ(m_pWorld->CountActiveRagDolls(), 0);
    StepFor(2000);
    for (std::size_t i = 0; i < pRagDoll->Parts.size(); ++i) {
        const dReal* p = dBodyGetPosition(pRagDoll->Parts[i]->Body);
        EXPECT_NEAR(p[0], before[i].x, 1e-4);
        EXPECT_NEAR(p[1], before[i].y, 1e-4);
        EXPECT_NEAR(p[2], before[i].z, 1e-4);
        EXPECT_GT(p[1], -1.0);  // asleep on the ground, not parked away
    }
    // Woken again: awake, stamped, its fourteen seconds from now.
    ASSERT_EQ(m_pWorld->ActivateRagDoll(0), pRagDoll);
    EXPECT_EQ(pRagDoll->m_dwStartTime, timeGetTime());
    EXPECT_EQ(pRagDoll->m_dwEndTime, 0u);
    EXPECT_EQ(EnabledBodies(*pRagDoll), static_cast<int>(pRagDoll->Parts.size()));
    StepFor(13000);
    EXPECT_NEAR(pRagDoll->LifeValue, 1.01f, 1e-4f);
    StepFor(1010);
    EXPECT_EQ(pRagDoll->m_dwEndTime, 0u);
    StepOnce();
    EXPECT_EQ(pRagDoll->m_dwEndTime, kinds_test::kClockStartMs + 16020 + 14010);
    EXPECT_EQ(EnabledBodies(*pRagDoll), 0);
}

// Set off just before the 32-bit millisecond counter wraps, each kind keeps counting down across
// the wrap and ends on time.
TEST_F(TransientLife, LifetimesRunAcrossTheClockWrap) {
    m_clock.SetMs(0xFFFFFFFFull - 999);  // 1 s before the wrap
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, kinds_test::DemoWreckBytes());
    auto* pStone = AddTransientKind<CFragmentUnit>(*m_pWorld, kinds_test::FragmentBytes());
    auto* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, kinds_test::RagDollBytes());
    ASSERT_TRUE(pWreck && pStone && pRagDoll);
    pWreck->Detonate(PoseAt(1.0f), CVector3(0, 0, 0), CVector3(0, 0, 0));
    SetOff(*pStone);
    ASSERT_NE(m_pWorld->ActivateRagDoll(0), nullptr);
    StepFor(3000);  // 2 s past the wrap
    EXPECT_NEAR(pWreck->LifeValue, 7.01f, 1e-3f);
    EXPECT_NEAR(pStone->LifeValue, 1.01f, 1e-3f);
    EXPECT_NEAR(pRagDoll->LifeValue, 11.01f, 1e-3f);
    StepFor(1020);
    EXPECT_TRUE(AllParked(*pStone));
    EXPECT_FALSE(AllParked(*pWreck));
    StepFor(6000);
    EXPECT_TRUE(AllParked(*pWreck));
    EXPECT_EQ(pRagDoll->m_dwEndTime, 0u);
    StepFor(4000);
    EXPECT_NE(pRagDoll->m_dwEndTime, 0u);
    EXPECT_EQ(EnabledBodies(*pRagDoll), 0);
}

}  // namespace
