// The projectile's smoke trail and the spark-smoke device, on a seeded random source: where puffs
// are released along the emitter's path and how far each has aged, the fade after Stop, the ring
// that re-emits dead puffs, the draw order by the view, long and empty frames; the device's counts,
// its 20 s of emission and the ribbons of its spark triplets.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <cmath>

#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/SparkSmokeEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectPackFixture.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace {

// Drives the two smoke effects through Start, SetPosition, Update and Render, and reads their
// public particles, counts and flags between the steps. The fixture seeds the random source anew
// for each test, so the scatter of the puffs repeats from run to run. Tests of emission and ageing
// stop at the particle arrays, while those of draw order and ribbons render into the fixture's
// m_pack and read its batches and vertices back.
class SmokePackTest : public effects_test::PackViewTest {
protected:
    void SetUp() override {
        PackViewTest::SetUp();
        // Seeding comes after the base set-up, so that nothing done there can shift the sequence a
        // test sees.
        kv_srand(67);
    }
};

bool IsFiniteParticle(const CParticle& p) {
    return std::isfinite(p.m_vPos.x) && std::isfinite(p.m_vPos.y) && std::isfinite(p.m_vPos.z) &&
           std::isfinite(p.m_fLife);
}

TEST_F(SmokePackTest, StillEmitterReleasesEveryPuffAtItsPoint) {
    auto pTrail = std::make_unique<CFractalSmokeEffect>();
    pTrail->Start(10.0f, 20.0f, 300.0f);
    pTrail->Update(0.1f);
    EXPECT_EQ(pTrail->m_nUsedCount, 0) << "the first puff leaves after 0.105 s";
    pTrail->Update(0.3f);
    // Of the 0.4 s run, 0.1 s is start delay. The remaining 0.3 s at one puff per 0.005 s makes
    // 60, and the bound of 59 leaves room for rounding.
    ASSERT_GE(pTrail->m_nUsedCount, 59);
    for (int n = 0; n < pTrail->m_nUsedCount; ++n) {
        const CParticle& p = pTrail->m_Particles[n];
        // Each puff is scattered by up to 4 units per axis around its release point.
        EXPECT_LE(std::fabs(p.m_vPos.x - 10.0f), 4.0f) << n;
        EXPECT_LE(std::fabs(p.m_vPos.y - 20.0f), 4.0f) << n;
        EXPECT_LE(std::fabs(p.m_vPos.z - 300.0f), 4.0f) << n;
        EXPECT_GE(p.m_nTexture, 0);
        EXPECT_LT(p.m_nTexture, 3);
    }
    EXPECT_EQ(pTrail->m_bActive, 1);
}

TEST_F(SmokePackTest, LongFrameSpreadsPuffsAlongThePathEachAgedFromItsRelease) {
    auto pTrail = std::make_unique<CFractalSmokeEffect>();
    pTrail->Start(0.0f, 0.0f, 0.0f);
    pTrail->Update(0.1f);  // the start delay, nothing owed
    ASSERT_EQ(pTrail->m_nUsedCount, 0);
    // Moving only after the delay has run out makes the next frame cover the whole path from 0 to
    // 102.
    pTrail->SetPosition(102.0f, 0.0f, 0.0f);
    const float dt = 0.051f;
    pTrail->Update(dt);
    // 0.051 s holds ten intervals of 0.005 s, with 0.001 s left over.
    ASSERT_EQ(pTrail->m_nUsedCount, 10);
    for (int k = 0; k < 10; ++k) {
        const CParticle& p = pTrail->m_Particles[k];
        const float fReleased = 0.005f * static_cast<float>(k + 1);  // into the frame
        EXPECT_NEAR(p.m_vPos.x, 102.0f * fReleased / dt, 4.0f + 1e-3f) << k;
        // Aged by the time since its release, and with the whole trail by the frame.
        EXPECT_NEAR(p.m_fLifeSpan - p.m_fLife, (dt - fReleased) + dt, 1e-4f) << k;
    }
    // The tenth release lies at 102 x 0.050 / 0.051 = 100, so the last emission point stays behind
    // the emitter at 102.
    EXPECT_NEAR(pTrail->m_vLastEmit.x, 100.0f, 1e-3f);
}

TEST_F(SmokePackTest, StopFadesInPlaceAndTheRingReEmitsWhileEmitting) {
    auto pTrail = std::make_unique<CFractalSmokeEffect>();
    pTrail->Start(0.0f, 0.0f, 0.0f);
    float x = 0.0f;
    for (int n = 0; n < 120; ++n) {  // 2 s of flight at 300 units a second
        x += 5.0f;
        pTrail->SetPosition(x, 0.0f, 0.0f);
        pTrail->Update(1.0f / 60.0f);
    }
    // The count tells how many slots have been used, so it stops at the array size while dead
    // slots are refilled.
    ASSERT_EQ(pTrail->m_nUsedCount, CFractalSmokeEffect::kParticleCount);
    // The first ten puffs left near the start before 0.2 s and died by 1.95 s: their slots were
    // emitted again far along the path.
    for (int n = 0; n < 10; ++n) EXPECT_GT(pTrail->m_Particles[n].m_vPos.x, 300.0f) << n;
    for (const CParticle& p : pTrail->m_Particles) EXPECT_TRUE(IsFiniteParticle(p));

    pTrail->Stop();
    std::vector<CVector3> where;
    for (const CParticle& p : pTrail->m_Particles) where.push_back(p.m_vPos);
    float fTime = 0.0f;
    // The 3 s limit turns a trail that never goes inactive into a failed check instead of an
    // endless loop.
    while (pTrail->m_bActive == 1 && fTime < 3.0f) {
        pTrail->Update(1.0f / 60.0f);
        fTime += 1.0f / 60.0f;
        EXPECT_EQ(pTrail->m_nUsedCount, CFractalSmokeEffect::kParticleCount);
    }
    EXPECT_EQ(pTrail->m_bActive, 0);
    EXPECT_LE(fTime, 1.76f) << "the last puff dies within its longest life";
    for (int n = 0; n < CFractalSmokeEffect::kParticleCount; ++n) {
        // Exact equality is meant: a puff has no motion of its own, so even a tiny drift is an
        // error.
        EXPECT_EQ(pTrail->m_Particles[n].m_vPos.x, where[static_cast<std::size_t>(n)].x) << "still puffs stay";
    }
}

TEST_F(SmokePackTest, FrameTimesOfZeroAndOfSeconds) {
    auto pTrail = std::make_unique<CFractalSmokeEffect>();
    pTrail->Start(0.0f, 0.0f, 0.0f);
    pTrail->SetPosition(50.0f, 0.0f, 0.0f);
    pTrail->Update(0.2f);
    const int nUsed = pTrail->m_nUsedCount;
    const float fLife = pTrail->m_Particles[0].m_fLife;
    // An empty frame must neither release a puff nor age one.
    pTrail->Update(0.0f);
    EXPECT_EQ(pTrail->m_nUsedCount, nUsed);
    EXPECT_EQ(pTrail->m_Particles[0].m_fLife, fLife);

    // At 0.005 s per puff, 3 s owes 600 releases and 10 s owes 2000, and each frame outlasts the
    // life of the puffs alive before it. The ring must still end full, finite and active.
    for (float dt : {3.0f, 10.0f}) {
        pTrail->SetPosition(pTrail->m_vEmitter.x + 1000.0f, 0.0f, 0.0f);
        pTrail->Update(dt);
        EXPECT_EQ(pTrail->m_nUsedCount, CFractalSmokeEffect::kParticleCount) << dt;
        EXPECT_EQ(pTrail->m_bActive, 1) << "a trail that still emits stays alive after " << dt;
        for (const CParticle& p : pTrail->m_Particles) ASSERT_TRUE(IsFiniteParticle(p)) << dt;
        EXPECT_TRUE(std::isfinite(pTrail->m_Box.min.x) && std::isfinite(pTrail->m_Box.max.x));
    }
}

TEST_F(SmokePackTest, DrawOrderFollowsTheViewAgainstThePath) {
    struct Row {
        float fEmitterZ;
        bool bReverse;
    };
    // Away from the viewer, 200 to 400, the newest puffs are the farthest and must be drawn first,
    // so the array is walked backwards. Towards the viewer, 200 to 100, the oldest are farthest
    // and the stored order is right. Alpha blending needs far puffs before near ones.
    for (const Row& row : {Row{400.0f, true}, Row{100.0f, false}}) {
        m_pack.Reset();
        auto pTrail = std::make_unique<CFractalSmokeEffect>();
        pTrail->Start(0.0f, 0.0f, 200.0f);
        pTrail->SetPosition(0.0f, 0.0f, row.fEmitterZ);  // the view looks down +z
        for (int n = 0; n < 3; ++n) {
            // All three share one depth, so only the direction of the path can decide the order,
            // and x tells which puff came first.
            pTrail->m_Particles[n] = effects_test::LiveParticle(CVector3(10.0f * static_cast<float>(n), 0.0f, 200.0f),
                                                                 1.0f, 1.0f);
            pTrail->m_Particles[n].m_nTexture = 0;
        }
        // Update is not run here, so the count, the visible flag and the box it would supply are
        // set by hand.
        pTrail->m_nUsedCount = 3;
        pTrail->m_bVisible = 1;
        pTrail->m_Box = CBoundBox(CVector3(-1.0f, -1.0f, 199.0f), CVector3(21.0f, 1.0f, 201.0f));
        pTrail->Render(&m_renderer);
        ASSERT_EQ(m_pack.GetBatches().size(), 1u) << "only slot 0 holds puffs";
        const SpriteVertex& first = m_pack.GetVertices()[0];
        // The first vertex is a corner and not the centre; 1.5 allows for that, while the puffs
        // stand 10 apart.
        EXPECT_NEAR(first.x, row.bReverse ? 20.0f : 0.0f, 1.5f) << row.fEmitterZ;
        EXPECT_EQ(m_pack.GetBatches()[0].nSrcBlend, D3DBLEND_SRCALPHA);
        EXPECT_EQ(m_pack.GetBatches()[0].nDestBlend, D3DBLEND_INVSRCALPHA);
    }
}

TEST_F(SmokePackTest, PuffsFadeInOverATenthAndOutOverTheSecondHalf) {
    auto pTrail = std::make_unique<CFractalSmokeEffect>();
    pTrail->Start(0.0f, 0.0f, 200.0f);
    const float lives[4] = {1.95f, 1.5f, 0.5f, 0.0f};  // of a life span of 2
    // With 1.95 left the age is 0.05, a quarter of the 0.2 s fade-in. With 1.5 left the puff is at
    // its full 0.65, and with 0.5 left it is halfway through the last second.
    const float alphas[4] = {0.65f * 0.25f, 0.65f, 0.65f * 0.5f, 1.0f};  // the dead one keeps its alpha
    for (int n = 0; n < 4; ++n) {
        pTrail->m_Particles[n] = effects_test::LiveParticle(CVector3(0.0f, 0.0f, 200.0f), 1.0f, 2.0f);
        pTrail->m_Particles[n].m_fLife = lives[n];
    }
    pTrail->m_nUsedCount = 4;
    pTrail->m_bVisible = 1;
    pTrail->m_Box = CBoundBox(CVector3(-1.0f, -1.0f, 199.0f), CVector3(1.0f, 1.0f, 201.0f));
    pTrail->Render(&m_renderer);
    for (int n = 0; n < 4; ++n) EXPECT_NEAR(pTrail->m_Particles[n].m_fAlpha, alphas[n], 1e-4f) << n;
}

TEST_F(SmokePackTest, StoppedTrailIgnoresMovesAndBadPoints) {
    auto pTrail = std::make_unique<CFractalSmokeEffect>();
    pTrail->Start(std::nanf(""), 0.0f, 0.0f);
    // A start point that is not a number is refused and the trail stays inactive.
    EXPECT_EQ(pTrail->m_bActive, 0);
    pTrail->Start(0.0f, 0.0f, 0.0f);
    pTrail->Update(0.2f);
    pTrail->Stop();
    const int nUsed = pTrail->m_nUsedCount;
    pTrail->SetPosition(1000.0f, 0.0f, 0.0f);
    pTrail->SetPosition(INFINITY, 0.0f, 0.0f);
    // A stopped trail still records a finite position, but the infinite one is rejected and leaves
    // 1000 in place.
    EXPECT_EQ(pTrail->m_vEmitter.x, 1000.0f);
    pTrail->Update(0.5f);
    EXPECT_EQ(pTrail->m_nUsedCount, nUsed);
    for (int n = 0; n < nUsed; ++n) EXPECT_LE(std::fabs(pTrail->m_Particles[n].m_vPos.x), 4.0f) << n;
}

TEST_F(SmokePackTest, SparkSmokeCountsAndItsTwentySeconds) {
    auto pDevice = std::make_unique<CSparkSmokeEffect>();
    pDevice->Start(0.0f, 0.0f, 200.0f);
    // Start itself releases one puff and one spark triplet, before any Update.
    EXPECT_EQ(pDevice->m_nSmokeCount, 1);
    EXPECT_EQ(pDevice->m_nSparkCount, 1);
    int nSteps = 0;
    while (pDevice->m_bActive == 1 && nSteps < 400) {
        pDevice->Update(0.25f);  // exact in binary: 80 steps are 20 s
        ++nSteps;
        EXPECT_LE(pDevice->m_nSmokeCount, CSparkSmokeEffect::kSmokeCount);
        EXPECT_LE(pDevice->m_nSparkCount, CSparkSmokeEffect::kTripletCount);
        if (nSteps == 79) {
            EXPECT_EQ(pDevice->m_bEmitting, 1) << "19.75 s";
        }
        if (nSteps == 80) {
            EXPECT_EQ(pDevice->m_bEmitting, 0) << "20 s";
        }
        if (nSteps < 80) {
            EXPECT_EQ(pDevice->m_bActive, 1) << nSteps;
        }
    }
    EXPECT_EQ(pDevice->m_nSmokeCount, 40);
    EXPECT_EQ(pDevice->m_nSparkCount, 15);
    EXPECT_EQ(pDevice->m_bActive, 0);
    // 17 steps are 4.25 s: the 4 s life plus one step.
    EXPECT_LE(nSteps, 80 + 17) << "the puffs die within their 4 s";

    // One long frame releases no more than the arrays hold.
    auto pLong = std::make_unique<CSparkSmokeEffect>();
    pLong->Start(0.0f, 0.0f, 200.0f);
    // 9 s is well inside the 20 s of emission, so only the array sizes limit the counts.
    pLong->Update(9.0f);
    EXPECT_EQ(pLong->m_nSmokeCount, 40);
    EXPECT_EQ(pLong->m_nSparkCount, 15);
    for (const CParticle& p : pLong->m_Smoke) EXPECT_TRUE(IsFiniteParticle(p));
    for (const CParticle& p : pLong->m_Sparks) EXPECT_TRUE(IsFiniteParticle(p));
}

TEST_F(SmokePackTest, SparkTripletsDrawSixVertexRibbons) {
    auto pDevice = std::make_unique<CSparkSmokeEffect>();
    pDevice->Start(0.0f, 0.0f, 200.0f);
    pDevice->Update(0.1f);  // member 0 has flown 0.1 s; members 1 and 2 still wait at the start
    ASSERT_EQ(pDevice->m_bVisible, 1);
    pDevice->Render(&m_renderer);
    const std::vector<SpriteBatch>& batches = m_pack.GetBatches();
    ASSERT_GE(batches.size(), 2u);
    EXPECT_EQ(batches[0].nType, kSpriteQuads) << "the smoke first";
    int nRibbons = 0;
    for (std::size_t b = 1; b < batches.size(); ++b) {
        EXPECT_EQ(batches[b].nType, kSpriteStrip);
        EXPECT_EQ(batches[b].nVertexCount, 6u);
        EXPECT_EQ(batches[b].nSrcBlend, D3DBLEND_SRCCOLOR);
        EXPECT_EQ(batches[b].nDestBlend, D3DBLEND_ONE);
        // nFirstVertex is a byte offset, so it is divided by the stride before it indexes
        // vertices.
        const SpriteVertex* pV = m_pack.GetVertices() + batches[b].nFirstVertex / kSpriteVertexStride;
        // Members 1 and 2 meet at the start point: a vertical side of 7 there.
        EXPECT_FLOAT_EQ(pV[4].x, pV[5].x);
        EXPECT_FLOAT_EQ(pV[4].z, pV[5].z);
        EXPECT_NEAR(pV[5].y - pV[4].y, 7.0f, 1e-4f);
        EXPECT_NEAR(pV[4].x, 0.0f, 1e-4f);
        for (int n = 0; n < 6; ++n) EXPECT_TRUE(std::isfinite(pV[n].x) && std::isfinite(pV[n].y)) << n;
        // The mask drops the alpha byte, leaving plain white to check.
        EXPECT_EQ(pV[0].color & 0x00FFFFFFu, 0x00FFFFFFu);
        ++nRibbons;
    }
    EXPECT_EQ(nRibbons, pDevice->m_nSparkCount) << "each counted live triplet";
    // Smoke and ribbons share one group, so the pack sorts the device as a whole.
    EXPECT_EQ(m_pack.GetGroupCount(), 1);
}

}  // namespace
