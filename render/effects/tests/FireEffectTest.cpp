// The fire ball, the big explosion and the vehicles' fire on a seeded random source, written into
// a sprite pack without a device: the timed release of puffs and flames and their catch-up, the
// smoke a dying puff still sheds, the jets' and sparks' streaks, the bound on a peer's values, the
// two delayed fire rings, a reused big explosion's strength, the fire that burns out after Stop,
// flames that move with their emitter, a full smoke array; the glue's fire calls, the command
// handlers' starters on the built pools and the stop of a destroyed unit's fire.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/Resources.h"
#include "physics/services/GlueEffects.h"
#include "physics/unit/tests/PlainUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/BigExplosionEffect.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/EffectManager.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/FireBallEffect.h"
#include "render/effects/FlameLickEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectInstallFixture.h"
#include "render/effects/tests/EffectPackFixture.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace {

class FireBlastTest : public effects_test::PackViewTest {
protected:
    void SetUp() override {
        PackViewTest::SetUp();
        kv_srand(97);
    }
    CBaseTexture* FireMark(int n) {
        return reinterpret_cast<CBaseTexture*>(&m_fireMarks[static_cast<std::size_t>(n)]);
    }
    // The batches drawn in mark n.
    std::vector<const SpriteBatch*> BatchesIn(int n) const {
        std::vector<const SpriteBatch*> out;
        for (const SpriteBatch& batch : m_pack.GetBatches())
            if (batch.pTexture ==
                reinterpret_cast<const CBaseTexture*>(&m_fireMarks[static_cast<std::size_t>(n)]))
                out.push_back(&batch);
        return out;
    }
    const SpriteVertex* VerticesOf(const SpriteBatch& batch) const {
        return m_pack.GetVertices() + batch.nFirstVertex / kSpriteVertexStride;
    }

    std::array<int, 16> m_fireMarks = {};
};

const CVector3 kFirePoint(20.0f, -10.0f, 500.0f);

float FireAge(const CParticle& p) {
    return p.m_fLifeSpan - p.m_fLife;
}

float FireLength(const CVector3& v) {
    return std::sqrt(v.LengthSq());
}

TEST_F(FireBlastTest, PuffsLeaveAtTheirIntervalsEachAgedFromItsRelease) {
    struct ReleaseCase {
        bool bBig;
        float fFrame;
        int nReleased;
        float fInterval;
    };
    const ReleaseCase cases[] = {{false, 0.02f, 2, 0.008f},
                                 {false, 0.2f, 15, 0.008f},
                                 {true, 0.035f, 3, 0.01f},
                                 {true, 0.009f, 0, 0.01f}};
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bBig ? "big " : "fire ball ") << c.fFrame);
        std::vector<CParticle> puffs;
        int nCount = 0;
        if (c.bBig) {
            auto pBlast = std::make_unique<CBigExplosionEffect>();
            pBlast->Start(kFirePoint.x, kFirePoint.y, kFirePoint.z);
            pBlast->Update(c.fFrame);
            nCount = pBlast->m_nPuffCount;
            puffs.assign(pBlast->m_Puffs, pBlast->m_Puffs + nCount);
        } else {
            auto pBlast = std::make_unique<CFireBallEffect>();
            pBlast->Start(kFirePoint.x, kFirePoint.y, kFirePoint.z, 0.0f, 1.0f, 0.0f, 1.0f);
            pBlast->Update(c.fFrame);
            nCount = pBlast->m_nPuffCount;
            puffs.assign(pBlast->m_Puffs, pBlast->m_Puffs + nCount);
        }
        ASSERT_EQ(nCount, c.nReleased);
        for (int k = 0; k < nCount; ++k) {
            // Released (k + 1) intervals into the frame, advanced by what was left of the timer, then
            // by the frame with the rest.
            const float fLeft = c.fFrame - c.fInterval * static_cast<float>(k + 1);
            const CParticle& p = puffs[static_cast<std::size_t>(k)];
            EXPECT_GT(p.m_fLife, 0.0f) << k;
            EXPECT_NEAR(FireAge(p), fLeft + c.fFrame, 1e-5f) << k;
        }
    }
}

TEST_F(FireBlastTest, APuffThatDiesEarlyStillShedsItsSmokeInTheSameUpdate) {
    auto pBlast = std::make_unique<CFireBallEffect>();
    pBlast->Start(kFirePoint.x, kFirePoint.y, kFirePoint.z, 1.0f, 0.0f, 0.0f, 1.0f);
    pBlast->Update(0.01f);
    ASSERT_EQ(pBlast->m_nPuffCount, 1);
    CParticle& puff = pBlast->m_Puffs[0];
    ASSERT_EQ(pBlast->m_bSmokeReleased[0], 0);
    puff.m_fLife = 0.36f;  // above the smoke's mark, dead within the next frame
    const CVector3 vAt = puff.m_vPos;
    pBlast->Update(0.4f);
    EXPECT_LT(puff.m_fLife, 0.0f);
    EXPECT_EQ(pBlast->m_bSmokeReleased[0], 1);
    const CParticle& smoke = pBlast->m_Smoke[0];
    ASSERT_GT(smoke.m_fLife, 0.0f);
    // Half way from the origin to where the puff died (it does not move in its last step).
    EXPECT_NEAR(smoke.m_vPrevPos.x, (kFirePoint.x + vAt.x) / 2.0f, 1e-3f);
    EXPECT_NEAR(smoke.m_vPrevPos.z, (kFirePoint.z + vAt.z) / 2.0f, 1e-3f);
    const float fSpan = smoke.m_fLifeSpan;
    pBlast->Update(0.01f);
    EXPECT_EQ(smoke.m_fLifeSpan, fSpan) << "shed once";
}

TEST_F(FireBlastTest, JetsAndSparksAreStreaksAlongTheirFlight) {
    auto pBlast = std::make_unique<CFireBallEffect>();
    pBlast->m_pTextures[10] = FireMark(10);
    pBlast->m_pTextures[11] = FireMark(11);
    // Across the view: the streaks show their whole width.
    pBlast->Start(0.0f, 0.0f, 600.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    pBlast->Update(0.05f);
    ASSERT_EQ(pBlast->m_bVisible, 1);
    pBlast->Render(&m_renderer);
    struct StreakKind {
        int nMark;
        const CParticle* pParticles;
        int nCount;
        float fWidthShare;
    };
    const StreakKind kinds[] = {{10, pBlast->m_Jets, CFireBallEffect::kJetCount, 0.5f},
                                {11, pBlast->m_Sparks, CFireBallEffect::kSparkCount, 1.0f / 16.0f}};
    const CVector3 vView(0.0f, 0.0f, 1.0f);
    for (const StreakKind& kind : kinds) {
        SCOPED_TRACE(kind.nMark);
        const std::vector<const SpriteBatch*> batches = BatchesIn(kind.nMark);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(batches[0]->nSrcBlend, static_cast<int>(D3DBLEND_SRCCOLOR));
        EXPECT_EQ(batches[0]->nDestBlend, static_cast<int>(D3DBLEND_ONE));
        ASSERT_EQ(batches[0]->nVertexCount, static_cast<std::uint32_t>(4 * kind.nCount));
        const SpriteVertex* v = VerticesOf(*batches[0]);
        for (int n = 0; n < kind.nCount; ++n, v += 4) {
            const CParticle& p = kind.pParticles[n];
            const CVector3 d = p.m_vVelocity.Normalize();
            const CVector3 c0(v[0].x, v[0].y, v[0].z), c1(v[1].x, v[1].y, v[1].z), c2(v[2].x, v[2].y, v[2].z);
            EXPECT_NEAR(FireLength(c0.Subtract(c1)), p.m_fSize, 1e-2f) << "as long as the size";
            EXPECT_GT(c0.Subtract(c1).Dot(d), 0.0f) << "head first";
            const float fWidth = FireLength(d.Cross(vView)) * p.m_fSize * kind.fWidthShare * 2.0f;
            EXPECT_NEAR(FireLength(c2.Subtract(c0)), fWidth, 1e-2f);
            const float t = std::min(2.0f * p.m_fLife / p.m_fLifeSpan, 1.0f);
            EXPECT_EQ(v[0].color >> 24, 0xFFu);
            EXPECT_NEAR(static_cast<float>(v[0].color & 0xFF), t * 255.0f, 1.0f);
        }
    }
}

TEST_F(FireBlastTest, APeersValuesAreBoundedWhereTheyAreUsed) {
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    struct PeerCase {
        float dx, dy, dz, k;
        bool bStarts;
        float fStrength;       // as used
        float fDirectionMost;  // the longest direction kept
    };
    const PeerCase cases[] = {
        {1e4f, 0.0f, 0.0f, 1e6f, true, CFireBallEffect::kMaxStrength, 1.0f},
        {0.3f, 0.0f, 0.0f, 0.5f, true, 0.5f, 0.3f},
        {0.0f, 1.0f, 0.0f, -7.0f, true, 0.0f, 1.0f},
        {0.0f, fNan, 0.0f, 1.0f, false, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, fInf, false, 0.0f, 0.0f},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.k);
        auto pBlast = std::make_unique<CFireBallEffect>();
        pBlast->Start(kFirePoint.x, kFirePoint.y, kFirePoint.z, c.dx, c.dy, c.dz, c.k);
        ASSERT_EQ(pBlast->m_bActive, c.bStarts ? 1 : 0);
        if (!c.bStarts) continue;
        EXPECT_FLOAT_EQ(pBlast->m_fStrength, c.fStrength);
        EXPECT_NEAR(FireLength(pBlast->m_vDirection), c.fDirectionMost, 1e-5f);
        EXPECT_FLOAT_EQ(pBlast->m_Core.m_fSize, 90.0f * c.fStrength);
    }
    // The same seed through the largest strength a peer can send and through the bound itself: the
    // same blast, frame for frame.
    auto pFlooded = std::make_unique<CFireBallEffect>();
    auto pBound = std::make_unique<CFireBallEffect>();
    kv_srand(5);
    pFlooded->Start(kFirePoint.x, kFirePoint.y, kFirePoint.z, 0.0f, 1e4f, 0.0f, 1e6f);
    kv_srand(5);
    pBound->Start(kFirePoint.x, kFirePoint.y, kFirePoint.z, 0.0f, 1.0f, 0.0f, CFireBallEffect::kMaxStrength);
    for (int n = 0; n < 30; ++n) {
        kv_srand(100 + n);
        pFlooded->Update(0.02f);
        kv_srand(100 + n);
        pBound->Update(0.02f);
        ASSERT_EQ(pFlooded->m_Box.max.y, pBound->m_Box.max.y) << n;
        ASSERT_EQ(pFlooded->m_Box.min.x, pBound->m_Box.min.x) << n;
    }
    EXPECT_LT(pFlooded->m_Box.max.y - kFirePoint.y, 2000.0f);

    // A strength of 0 shows nothing and is over within the particles' lives.
    auto pNothing = std::make_unique<CFireBallEffect>();
    pNothing->Start(kFirePoint.x, kFirePoint.y, kFirePoint.z, 0.0f, 1.0f, 0.0f, 0.0f);
    float fTime = 0.0f;
    while (pNothing->m_bActive == 1 && fTime < 5.0f) {
        pNothing->Update(0.05f);
        for (int i = 0; i < pNothing->m_nPuffCount; ++i) EXPECT_EQ(pNothing->m_Puffs[i].m_fSize, 0.0f);
        fTime += 0.05f;
    }
    EXPECT_EQ(pNothing->m_bActive, 0);
    EXPECT_LE(fTime, 0.12f + 0.84f + 1.7f + 0.05f) << "the last puff, then its smoke";
}

TEST_F(FireBlastTest, TheSecondRingFollowsAfterATenthAndThenAgesAtTwiceTheFrame) {
    auto pBlast = std::make_unique<CBigExplosionEffect>();
    pBlast->m_pTextures[10] = FireMark(10);
    pBlast->Start(0.0f, -50.0f, 500.0f);
    const float g0 = pBlast->m_fRingGrowth[0], g1 = pBlast->m_fRingGrowth[1];
    // The number of rings drawn after each frame of 0.05 s, and the rings' life and size then.
    struct RingStep {
        int nDrawn;
        int nLastDrawn;  // the ring whose square comes last
        float fLife0, fLife1;
        float fGrown0, fGrown1;  // seconds of growth so far
    };
    const RingStep steps[] = {
        {1, 0, 0.37f - 0.1f, 0.37f, 0.1f, 0.0f},
        {2, 1, 0.37f - 0.2f, 0.37f - 0.05f, 0.2f, 0.05f},
        {2, 1, 0.37f - 0.3f, 0.37f - 0.15f, 0.3f, 0.15f},
        {1, 1, 0.37f - 0.4f, 0.37f - 0.25f, 0.4f, 0.25f},  // ring 0 burnt out: no longer drawn
    };
    for (std::size_t n = 0; n < std::size(steps); ++n) {
        SCOPED_TRACE(n);
        const RingStep& s = steps[n];
        pBlast->Update(0.05f);
        ASSERT_EQ(pBlast->m_bVisible, 1);
        EXPECT_NEAR(pBlast->m_fRingLife[0], s.fLife0, 1e-4f);
        EXPECT_NEAR(pBlast->m_fRingLife[1], s.fLife1, 1e-4f);
        EXPECT_NEAR(pBlast->m_fRingSize[0], 30.0f + s.fGrown0 * g0, 1e-2f);
        EXPECT_NEAR(pBlast->m_fRingSize[1], 30.0f + s.fGrown1 * g1, 1e-2f);
        m_pack.Reset();
        pBlast->Render(&m_renderer);
        const std::vector<const SpriteBatch*> rings = BatchesIn(10);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_EQ(rings[0]->nVertexCount, static_cast<std::uint32_t>(4 * s.nDrawn));
        EXPECT_EQ(rings[0]->nSrcBlend, static_cast<int>(D3DBLEND_SRCCOLOR));
        const SpriteVertex* v = VerticesOf(*rings[0]);
        const float h = pBlast->m_fRingSize[s.nLastDrawn];
        EXPECT_FLOAT_EQ(v[(s.nDrawn - 1) * 4 + 3].x - v[(s.nDrawn - 1) * 4 + 1].x, 2.0f * h)
            << "flat, 2 h across";
        EXPECT_FLOAT_EQ(v[(s.nDrawn - 1) * 4].y, -50.0f) << "on the ground";
    }
    // The rings do not keep the blast alive (the puffs' smoke counted as shed, so none comes).
    pBlast->m_Core.m_fLife = -1.0f;
    for (CParticle& p : pBlast->m_Puffs) p.m_fLife = -1.0f;
    for (std::int16_t& bShed : pBlast->m_bSmokeReleased) bShed = 1;
    for (CParticle& p : pBlast->m_Smoke) p.m_fLife = -1.0f;
    for (CParticle& p : pBlast->m_Jets) p.m_fLife = -1.0f;
    for (CParticle& p : pBlast->m_Plumes) p.m_fLife = -1.0f;
    pBlast->m_fRingLife[1] = pBlast->m_fRingLifeSpan[1];
    pBlast->Update(0.01f);
    EXPECT_EQ(pBlast->m_bActive, 0);
}

TEST_F(FireBlastTest, ABigExplosionKeepsTheStrengthItWasLastGiven) {
    auto pBlast = std::make_unique<CBigExplosionEffect>();
    EXPECT_EQ(pBlast->m_fStrength, 1.0f) << "as constructed";
    pBlast->m_fStrength = 0.65f;  // a car's, written by the vehicle-kill path
    pBlast->Start(kFirePoint.x, kFirePoint.y, kFirePoint.z);
    float fTime = 0.0f;
    while (pBlast->m_bActive == 1 && fTime < 10.0f) {
        pBlast->Update(0.05f);
        fTime += 0.05f;
    }
    ASSERT_EQ(pBlast->m_bActive, 0);
    // The bomb path starts it without writing the strength.
    pBlast->Start(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(pBlast->m_Core.m_fSize, 90.0f * 0.65f);
    EXPECT_FLOAT_EQ(pBlast->m_fRingSize[0], 30.0f * 0.65f);
    for (const CParticle& p : pBlast->m_Smoke) EXPECT_EQ(p.m_fLife, 0.0f);
    EXPECT_EQ(pBlast->m_nPuffCount, 0);
    // A puff below 0.7 of its life sheds its smoke where it is, at 0.7 x its size x the strength.
    pBlast->Update(0.02f);
    ASSERT_GE(pBlast->m_nPuffCount, 1);
    CParticle& puff = pBlast->m_Puffs[0];
    puff.m_fLife = puff.m_fLifeSpan * 0.7f + 0.001f;
    pBlast->Update(0.002f);
    ASSERT_EQ(pBlast->m_bSmokeReleased[0], 1);
    const CParticle& smoke = pBlast->m_Smoke[0];
    EXPECT_NEAR(smoke.m_vPrevPos.x, puff.m_vPos.x, 1e-3f);
    EXPECT_GE(smoke.m_vPrevPos.y, puff.m_vPos.y);
    EXPECT_LE(smoke.m_vPrevPos.y, puff.m_vPos.y + 75.0f * 0.65f + 1e-3f);
    EXPECT_NEAR(smoke.m_fSize - smoke.m_fGrowth * 0.002f, puff.m_fSize * 0.7f * 0.65f, 1e-3f);
}

TEST_F(FireBlastTest, FlamesComeEveryInstantOfTheirIntervalUpToFifteen) {
    auto pFire = std::make_unique<CFlameLickEffect>();
    pFire->Start(0.0f, 0.0f, 300.0f);
    pFire->Update(0.03f);
    EXPECT_EQ(pFire->m_nFlameCount, 0);
    EXPECT_EQ(pFire->m_bActive, 1) << "burning before the first flame";
    pFire->Update(0.05f);
    EXPECT_EQ(pFire->m_nFlameCount, 2);  // at 0.035 s and 0.07 s
    EXPECT_NEAR(FireAge(pFire->m_Flames[0]), (0.08f - 0.035f) + 0.05f, 1e-5f);
    for (int n = 0; n < 60; ++n) pFire->Update(0.02f);
    EXPECT_EQ(pFire->m_nFlameCount, 15);
    // Dying flames come back while it burns: every flame lives.
    for (int i = 0; i < 15; ++i) EXPECT_GT(pFire->m_Flames[i].m_fLife, 0.0f) << i;
    int nSmoke = 0;
    for (const CParticle& p : pFire->m_Smoke)
        if (p.m_fLife > 0.0f) ++nSmoke;
    EXPECT_GT(nSmoke, 10) << "each flame sheds a puff as it burns out";
}

TEST_F(FireBlastTest, AfterStopTheFireBurnsOutAndALaterStartBeginsAgain) {
    auto pFire = std::make_unique<CFlameLickEffect>();
    pFire->Start(0.0f, -20.0f, 300.0f);
    for (int n = 0; n < 60; ++n) pFire->Update(0.02f);
    pFire->Stop();
    EXPECT_EQ(pFire->m_bActive, 1);
    float fTime = 0.0f;
    int nDrawnFrames = 0;
    while (pFire->m_bActive == 1 && fTime < 5.0f) {
        m_pack.Reset();
        pFire->Render(&m_renderer);
        if (!m_pack.GetBatches().empty()) ++nDrawnFrames;
        float lives[kFirePuffCount];
        for (int i = 0; i < kFirePuffCount; ++i) lives[i] = pFire->m_Flames[i].m_fLife;
        pFire->Update(0.02f);
        fTime += 0.02f;
        for (int i = 0; i < kFirePuffCount; ++i) {
            const float fLife = pFire->m_Flames[i].m_fLife;
            if (lives[i] > 0.0f) {
                EXPECT_LT(fLife, lives[i]) << "no flame is lit again";
            } else {
                EXPECT_EQ(fLife, lives[i]) << "a dead flame stays dead";
            }
        }
    }
    EXPECT_EQ(pFire->m_bActive, 0);
    EXPECT_GE(fTime, 1.05f - 0.05f) << "the last puff's life";
    EXPECT_LE(fTime, 0.525f + 1.05f + 0.05f) << "the last flame, then its puff";
    EXPECT_GE(nDrawnFrames, static_cast<int>(fTime / 0.02f) - 1) << "drawn until it went idle";
    pFire->Start(0.0f, -20.0f, 300.0f);
    EXPECT_EQ(pFire->m_nFlameCount, 0);
    EXPECT_EQ(pFire->m_bEmitting, 1);
}

TEST_F(FireBlastTest, FlamesMoveWithTheEmitterAndKeepTheirOwnPlaces) {
    auto pFire = std::make_unique<CFlameLickEffect>();
    for (int n = 0; n < 6; ++n) pFire->m_pFlameTextures[n] = FireMark(n);
    pFire->Start(0.0f, -20.0f, 300.0f);
    for (int n = 0; n < 40; ++n) pFire->Update(0.02f);
    ASSERT_EQ(pFire->m_bVisible, 1);
    std::vector<CVector3> kept;
    for (const CParticle& p : pFire->m_Flames) kept.push_back(p.m_vPos);
    // The drawn flames' centres, in array order, from the emitter at x = 0 and then at x = 40.
    const auto drawnX = [&]() {
        m_pack.Reset();
        pFire->Render(&m_renderer);
        std::vector<float> xs;
        for (int n = 0; n < 6; ++n)
            for (const SpriteBatch* pBatch : BatchesIn(n)) {
                const SpriteVertex* v = VerticesOf(*pBatch);
                for (std::uint32_t k = 0; k < pBatch->nVertexCount; k += 4)
                    xs.push_back((v[k].x + v[k + 3].x) / 2.0f);
            }
        return xs;
    };
    const std::vector<float> before = drawnX();
    pFire->SetPosition(40.0f, -20.0f, 300.0f);
    const std::vector<float> after = drawnX();
    ASSERT_EQ(before.size(), 15u);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t n = 0; n < before.size(); ++n) EXPECT_NEAR(after[n] - before[n], 40.0f, 1e-3f) << n;
    for (int n = 0; n < 15; ++n) {
        EXPECT_EQ(pFire->m_Flames[n].m_vPos.x, kept[static_cast<std::size_t>(n)].x) << "put back exactly";
        EXPECT_EQ(pFire->m_Flames[n].m_vPos.y, kept[static_cast<std::size_t>(n)].y);
    }
    pFire->SetPosition(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    EXPECT_EQ(pFire->m_vPosition.x, 40.0f);
}

TEST_F(FireBlastTest, AFullSmokeArrayTakesNoMoreButTheFlameCountsAsShed) {
    auto pFire = std::make_unique<CFlameLickEffect>();
    pFire->Start(0.0f, 0.0f, 300.0f);
    pFire->Update(0.04f);
    ASSERT_EQ(pFire->m_nFlameCount, 1);
    for (CParticle& p : pFire->m_Smoke)
        p = effects_test::LiveParticle(CVector3(0.0f, 0.0f, 300.0f), 10.0f, 5.0f);
    std::vector<float> lives;
    for (const CParticle& p : pFire->m_Smoke) lives.push_back(p.m_fLife);
    pFire->m_Flames[0].m_fLife = 0.04f;  // below a tenth of 0.525
    pFire->Update(0.001f);
    EXPECT_EQ(pFire->m_bSmokeReleased[0], 1);
    for (std::size_t n = 0; n < lives.size(); ++n)
        EXPECT_NEAR(pFire->m_Smoke[n].m_fLife, lives[n] - 0.001f, 1e-6f) << "no puff was taken over";
}

TEST_F(FireBlastTest, TheGlueDrivesAUnitsFireAndIgnoresNull) {
    EXPECT_FALSE(EffectGlue::IsFlameActive(nullptr));
    EffectGlue::StartFlame(nullptr, CVector3());
    EffectGlue::StopFlame(nullptr);
    EffectGlue::SetFlamePosition(nullptr, CVector3());
    EffectGlue::SetFlameScale(nullptr, 1.0f);
    EffectGlue::SetFlameOpacity(nullptr, 1.0f);
    auto pFire = std::make_unique<CFlameLickEffect>();
    EXPECT_FALSE(EffectGlue::IsFlameActive(pFire.get()));
    EffectGlue::StartFlame(pFire.get(), CVector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(EffectGlue::IsFlameActive(pFire.get()));
    EffectGlue::SetFlameScale(pFire.get(), 0.4f);
    EffectGlue::SetFlameOpacity(pFire.get(), 0.7f);
    EffectGlue::SetFlamePosition(pFire.get(), CVector3(5.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(pFire->m_fScale, 0.4f);
    EXPECT_FLOAT_EQ(pFire->m_fIntensity, 0.7f);
    EXPECT_FLOAT_EQ(pFire->m_vPosition.x, 5.0f);
    pFire->Update(0.04f);
    EXPECT_LT(pFire->m_Flames[0].m_fSize, 14.0f) << "a flame of the scale (20 or more at 1)";
    EffectGlue::StopFlame(pFire.get());
    EXPECT_EQ(pFire->m_bEmitting, 0);
    EXPECT_TRUE(EffectGlue::IsFlameActive(pFire.get())) << "still burning out";
}

// The pools built on an installation without pictures, for the command handlers' starters.
class FireBlastInstall : public effects_test::PoolInstallTest {
protected:
    void SetUp() override {
        PoolInstallTest::SetUp();
        kv_srand(97);
        BuildPools({{"Sprite\\fire_ring_org_a.dds",
                     formats::WriteSpritePicture(formats::SpriteShape::Ring, 0xFF9040u)}});
    }
};

TEST_F(FireBlastInstall, StartersTakeTheFirstIdleInstance) {
    ASSERT_EQ(g_FireBallEffects.GetSize(), 20);
    ASSERT_EQ(g_BigExplosionEffects.GetSize(), 10);
    ASSERT_EQ(g_FlameLickEffects.GetSize(), 40);
    for (int n = 0; n < 20; ++n)
        ASSERT_TRUE(Effects::StartFireBall(CVector3(static_cast<float>(n), 0.0f, 300.0f),
                                           CVector3(0.0f, 1.0f, 0.0f), 1.0f));
    EXPECT_FALSE(Effects::StartFireBall(CVector3(), CVector3(0.0f, 1.0f, 0.0f), 1.0f))
        << "every fire ball busy";
    EXPECT_FLOAT_EQ(g_FireBallEffects.Get(7)->m_vOrigin.x, 7.0f);

    Effects::StartBigExplosion(CVector3(0.0f, -40.0f, 400.0f), 1.5f);
    CBigExplosionEffect* pBig = g_BigExplosionEffects.Get(0);
    ASSERT_EQ(pBig->m_bActive, 1);
    EXPECT_FLOAT_EQ(pBig->m_fStrength, 1.5f);
    EXPECT_FLOAT_EQ(pBig->m_Core.m_fSize, 90.0f * 1.5f);
    Effects::StartBigExplosion(CVector3(0.0f, -40.0f, 400.0f), 0.35f);
    EXPECT_FLOAT_EQ(g_BigExplosionEffects.Get(1)->m_fStrength, 0.35f);

    // The fire ring's picture goes straight onto stage 0 while the blast writes its vertices.
    ASSERT_NE(pBig->m_pTextures[10], nullptr);
    g_fFrameTime = 0.01f;
    UpdateEffects();
    g_fFrameTime = 0.0f;
    ASSERT_EQ(pBig->m_bVisible, 1);
    m_pLog->Clear();
    g_pSpritePack->Reset();
    pBig->Render(&m_renderer);
    std::size_t nStageZero = 0;
    for (const platform::d3d::CCallRecord& call : m_pLog->Calls())
        if (std::string(call.szMethod) == "SetTexture" && call.a == 0) {
            ++nStageZero;
            EXPECT_EQ(call.b, static_cast<DWORD>(
                                  reinterpret_cast<std::uintptr_t>(pBig->m_pTextures[10]->m_pTexture)));
        }
    EXPECT_EQ(nStageZero, 1u);
    g_pSpritePack->Reset();
}

TEST(FireUnitStop, ADestroyedUnitsFireStopsAndOtherIndicesDoNothing) {
    CPhysicWorld world;
    CPhysicWorld* pSaved = g_pPhysicWorld;
    g_pPhysicWorld = nullptr;
    Effects::StopUnitEffects(0);  // no world
    g_pPhysicWorld = &world;
    auto* pPlain = new unit_test::CTestUnit(&world, 1);
    auto* pBurning = new unit_test::CTestUnit(&world, 1);
    ASSERT_TRUE(world.AddUnit(pPlain));
    ASSERT_TRUE(world.AddUnit(pBurning));
    auto pFire = std::make_unique<CFlameLickEffect>();
    pBurning->FlameEffect = pFire.get();
    pFire->Start(0.0f, 0.0f, 0.0f);
    for (int nUnit : {-1, 0, 2, 1000}) Effects::StopUnitEffects(nUnit);
    EXPECT_EQ(pFire->m_bEmitting, 1) << "another unit's index, or none";
    Effects::StopUnitEffects(1);
    EXPECT_EQ(pFire->m_bEmitting, 0);
    EXPECT_EQ(pFire->m_bActive, 1) << "the fire burns out by itself";
    g_pPhysicWorld = pSaved;
}

}  // namespace
