// The three smoke classes nothing in the game starts (dirt plume, smoke puff, black smoke): an
// instance made active by hand updates and draws as its class says; and ClearEffects idles the
// pools of all five smoke classes and both trail pools.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include "engine/file/tests/DataFsTestSupport.h"
#include "render/effects/BlackSmokeEffect.h"
#include "render/effects/DirtPlumeEffect.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/SmokePuffEffect.h"
#include "render/effects/SparkSmokeEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TraceEffect.h"
#include "render/effects/tests/EffectPackFixture.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace {

// Sets particles, plume slots and timers by hand, steps them with Update and compares positions,
// speeds and alphas with values worked out from the step. Update also settles whether an effect is
// still active, and Render writes the alpha back into the particles as it fills m_pack. The last
// case works on the global pools instead: InitEffects builds them, one effect in each is made
// active, and ClearEffects must bring the active counts back to zero.
class UnstartedSmokeTest : public effects_test::PackViewTest {
protected:
    void SetUp() override {
        PackViewTest::SetUp();
        // A fixed seed makes the random scatter of emitted particles repeat from run to run.
        kv_srand(130);
    }
};

TEST_F(UnstartedSmokeTest, DirtPlumeTipsStopAtAnEightiethAndFaceTheView) {
    CDirtPlumeEffect plume;
    plume.m_bActive = 1;
    plume.m_fPlumeLife[0] = plume.m_fPlumeLifeSpan[0] = 1.0f;
    plume.m_vBase[0] = plume.m_vTip[0] = CVector3(0.0f, 0.0f, 200.0f);
    plume.m_vStartVelocity[0] = plume.m_vVelocity[0] = CVector3(0.0f, 100.0f, 0.0f);
    plume.m_vAxis[0] = CVector3(0.0f, 1.0f, 0.0f);
    plume.m_fWidth[0] = 2.0f;
    plume.m_fWidthRate[0] = 10.0f;
    plume.m_Particles[0] = effects_test::LiveParticle(CVector3(0.0f, 0.0f, 200.0f), 1.0f, 1.0f);
    plume.m_Particles[0].m_vVelocity = CVector3(10.0f, 0.0f, 0.0f);

    // The tip moves at the speed it had before the step, 100 x 0.04 = 4, and only then is the
    // speed cut to a quarter. The width grows by 10 x 0.04.
    plume.Update(0.04f);
    EXPECT_NEAR(plume.m_vTip[0].y, 4.0f, 1e-4f);
    EXPECT_NEAR(plume.m_vVelocity[0].y, 25.0f, 1e-3f) << "(1 - 0.04 / 0.08)^2 of the start";
    EXPECT_NEAR(plume.m_fWidth[0], 2.4f, 1e-5f);
    EXPECT_NEAR(plume.m_Particles[0].m_vPos.x, 0.4f, 1e-5f) << "full speed at the start of its life";
    EXPECT_FLOAT_EQ(plume.m_Particles[0].m_vVelocity.x, 10.0f) << "the stored velocity is kept";
    // Starts from the slowed speed: 4 + 25 x 0.05 = 5.25. The elapsed time is now 0.09 s, past the
    // 0.08 s after which the tip rests.
    plume.Update(0.05f);
    EXPECT_NEAR(plume.m_vTip[0].y, 5.25f, 1e-4f);
    EXPECT_EQ(plume.m_vVelocity[0].y, 0.0f) << "after 0.08 s";
    EXPECT_EQ(plume.m_bActive, 1);
    EXPECT_LE(plume.m_Box.min.y, 0.0f);
    EXPECT_GE(plume.m_Box.max.y, 5.25f);
    ASSERT_EQ(plume.m_bVisible, 1);

    plume.Render(&m_renderer);
    ASSERT_EQ(m_pack.GetBatches().size(), 2u);
    const SpriteBatch& quads = m_pack.GetBatches()[1];
    EXPECT_EQ(quads.nType, kSpriteQuads);
    EXPECT_EQ(quads.nVertexCount, 4u);
    // nFirstVertex is divided by the stride because it counts bytes, while the pointer moves in
    // whole vertices.
    const SpriteVertex* pV = m_pack.GetVertices() + quads.nFirstVertex / kSpriteVertexStride;
    // Axis up, view down z: T = up x forward = +x, so base - T w lies at -w and base + T w at +w.
    const float w = plume.m_fWidth[0];
    EXPECT_NEAR(pV[0].x, -w, 1e-4f);
    EXPECT_NEAR(pV[2].x, w, 1e-4f);
    EXPECT_NEAR(pV[1].y, 5.25f, 1e-4f);
    EXPECT_EQ(pV[0].color >> 24, static_cast<std::uint32_t>(plume.m_fPlumeLife[0] * 0.6f * 255.0f));
    EXPECT_NEAR(plume.m_Particles[0].m_fAlpha, plume.m_Particles[0].m_fLife * 0.5f, 1e-5f);

    // Both the plume and the particle have to be dead before Update idles the effect, so both
    // lives are ended here.
    plume.m_fPlumeLife[0] = 0.0f;
    plume.m_Particles[0].m_fLife = 0.0f;
    plume.Update(0.01f);
    EXPECT_EQ(plume.m_bActive, 0) << "nothing left alive";
}

TEST_F(UnstartedSmokeTest, SmokePuffMovesEarlyAndOnlyWhileSeen) {
    CSmokePuffEffect puff;
    puff.m_bActive = 1;
    puff.m_bVisible = 1;
    puff.m_Particles[0] = effects_test::LiveParticle(CVector3(0.0f, 0.0f, 200.0f), 2.0f, 1.0f);
    puff.m_Particles[0].m_fLife = 0.9f;
    puff.m_Particles[0].m_vVelocity = CVector3(100.0f, 0.0f, 0.0f);
    // The speed factor comes from the life before the step. With the reduced life of 0.89 it would
    // be 0.2025 instead of 0.25.
    puff.Update(0.01f);
    EXPECT_NEAR(puff.m_Particles[0].m_vPos.x, 100.0f * 0.25f * 0.01f, 1e-4f) << "((0.9 - 0.8) x 5)^2 of the speed";
    puff.m_Particles[0].m_fLife = 0.5f;
    const float x = puff.m_Particles[0].m_vPos.x;
    puff.Update(0.01f);
    EXPECT_EQ(puff.m_Particles[0].m_vPos.x, x) << "past the first fifth it hangs";

    puff.m_bVisible = 0;
    // Long enough to take the life from 0.49 to 0.19 if the step counted, so an unchanged life
    // shows that it was skipped.
    puff.Update(0.3f);
    EXPECT_FLOAT_EQ(puff.m_Particles[0].m_fLife, 0.49f) << "not updated while unseen";
    puff.m_bVisible = 1;
    puff.Render(&m_renderer);
    ASSERT_EQ(m_pack.GetBatches().size(), 1u);
    EXPECT_NEAR(puff.m_Particles[0].m_fAlpha, 0.49f * 0.4f, 1e-5f);
    // Works only because the puff was made visible again above; an unseen one would never age and
    // so never go idle.
    puff.Update(1.0f);
    EXPECT_EQ(puff.m_bActive, 0);
}

TEST_F(UnstartedSmokeTest, BlackSmokeFollowsItsSourceForThreeSeconds) {
    CBlackSmokeEffect smoke;
    // A new instance starts past the 3 s emission time, so it emits nothing until the timer is set
    // back to 0.
    EXPECT_EQ(smoke.m_fElapsed, 5.0f);
    const CVector3 vSource(100.0f, 0.0f, 200.0f);
    // The effect holds the address and not a copy, so the source has to outlive the updates that
    // follow it.
    smoke.m_pSource = &vSource;
    smoke.m_vEmitter = CVector3(0.0f, 0.0f, 200.0f);
    smoke.m_fElapsed = 0.0f;
    smoke.m_bActive = 1;
    // Puffs are due at 0.02 and 0.04 s. The emitter first covers 0.02 / 0.05 of the 100 units, to
    // x = 40, then 0.02 / 0.03 of the other 60, to x = 80. It does not reach the source within the
    // frame.
    smoke.Update(0.05f);
    ASSERT_EQ(smoke.m_nUsedCount, 2);
    EXPECT_NEAR(smoke.m_vEmitter.x, 40.0f + 60.0f * 0.02f / 0.03f, 1e-3f) << "0.02 / 0.05, then 0.02 / 0.03";
    // The puff may lie 5 units off the emission point and drift at up to 27 units a second for the
    // 0.05 s.
    EXPECT_LE(std::fabs(smoke.m_Particles[0].m_vPos.x - 40.0f), 5.0f + 0.05f * 27.0f);
    EXPECT_EQ(smoke.m_bActive, 1);

    smoke.m_fElapsed = 2.5f;
    smoke.m_bVisible = 1;
    smoke.Render(&m_renderer);
    ASSERT_EQ(m_pack.GetBatches().size(), 1u);
    const CParticle& p = smoke.m_Particles[1];
    EXPECT_NEAR(p.m_fAlpha, 0.5f * p.m_fLife / p.m_fLifeSpan, 1e-5f);
    // The two puffs were emitted 40 units apart, so a tolerance of 20 ties the first vertex to
    // puff 1 rather than puff 0.
    EXPECT_NEAR(m_pack.GetVertices()[0].x, smoke.m_Particles[1].m_vPos.x, 20.0f) << "last to first";

    // Past 3 s nothing is emitted or followed; the puffs die out.
    smoke.m_fElapsed = 3.0f;
    const int nUsed = smoke.m_nUsedCount;
    // The bound of 1.2 s keeps a puff that never dies from hanging the test; the check on
    // m_bActive then fails.
    for (int n = 0; n < 60 && smoke.m_bActive == 1; ++n) smoke.Update(0.02f);
    EXPECT_EQ(smoke.m_nUsedCount, nUsed);
    EXPECT_EQ(smoke.m_bActive, 0);
}

class SmokeClearInstall : public datafs_test::InstallFixture {
protected:
    void TearDown() override {
        ReleaseEffects();
        effects_test::SetGameRenderer(nullptr);
        InstallFixture::TearDown();
    }
};

TEST_F(SmokeClearInstall, ClearEffectsIdlesEveryTrailAndSmokeClass) {
    Install();
    CRenderer renderer;
    effects_test::SetGameRenderer(&renderer);
    InitEffects();
    struct Row {
        CEffectPoolBase* pPool;
        int nSize;
    };
    const Row rows[] = {{&g_TraceEffects, 60},       {&g_TraceEffects2, 60},    {&g_FractalSmokeEffects, 60},
                        {&g_SparkSmokeEffects, 20},  {&g_DirtPlumeEffects, 20}, {&g_SmokePuffEffects, 20},
                        {&g_BlackSmokeEffects, 40}};
    for (const Row& row : rows) ASSERT_EQ(row.pPool->GetSize(), row.nSize) << row.pPool->GetName();
    // Several of the chosen slots are the last of their pool, so clearing that stopped short of
    // the end would leave a count of 1.
    g_TraceEffects.Get(59)->Start(0.0f, 0.0f, 0.0f, 1);
    g_TraceEffects2.Get(0)->Start(0.0f, 0.0f, 0.0f, 3);
    g_FractalSmokeEffects.Get(7)->Start(0.0f, 0.0f, 0.0f);
    g_SparkSmokeEffects.Get(19)->Start(0.0f, 0.0f, 0.0f);
    g_DirtPlumeEffects.Get(0)->m_bActive = 1;
    g_SmokePuffEffects.Get(3)->m_bActive = 1;
    g_BlackSmokeEffects.Get(39)->m_bActive = 1;
    for (const Row& row : rows) ASSERT_EQ(row.pPool->CountActive(), 1) << row.pPool->GetName();
    ClearEffects();
    for (const Row& row : rows) EXPECT_EQ(row.pPool->CountActive(), 0) << row.pPool->GetName();
    EXPECT_EQ(g_FractalSmokeEffects.Get(7)->m_bEmitting, 1) << "only the active flag is cleared";
}

}  // namespace
