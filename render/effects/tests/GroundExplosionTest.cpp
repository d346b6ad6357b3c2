// The ground explosions and the grenade flash on a seeded random source, written into a sprite
// pack without a device: the tilt to the surface and the ring's plane, the ring's reach per class,
// the follow-smoke shed once per fire ball, the streaks' quads and their stop, the blend of every
// array, the end of an effect, bad starts; the flash's ring, column and flash; and the pools built
// on an installation, drawn by the recording device, with the command handlers' starter.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/effects/BigExplosionEffect.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/EffectManager.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/ExplosionEffect.h"
#include "render/effects/FlashExplosionEffect.h"
#include "render/effects/SmallExplosionEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectInstallFixture.h"
#include "render/effects/tests/EffectPackFixture.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace {

class GroundBlastTest : public effects_test::PackViewTest {
protected:
    void SetUp() override {
        PackViewTest::SetUp();
        kv_srand(79);
    }
    // Textures that are only told apart by their addresses (never drawn with a device).
    CBaseTexture* Mark(int n) {
        return reinterpret_cast<CBaseTexture*>(&m_marks[static_cast<std::size_t>(n)]);
    }
    int MarkOf(const CBaseTexture* pTexture) const {
        for (std::size_t n = 0; n < m_marks.size(); ++n)
            if (pTexture == reinterpret_cast<const CBaseTexture*>(&m_marks[n])) return static_cast<int>(n);
        return -1;
    }

    std::array<int, 16> m_marks = {};
};

const CVector3 kGroundPoint(100.0f, 0.0f, 600.0f);

float GroundDistance(const CVector3& a, const CVector3& b) {
    return std::sqrt(a.Subtract(b).LengthSq());
}

// Where the ring's particles started (their previous positions), as unit directions from the point.
template <class T>
std::vector<CVector3> RingDirections(const T& blast) {
    std::vector<CVector3> out;
    for (const CParticle& p : blast.m_Ring)
        out.push_back(p.m_vPrevPos.Subtract(blast.m_vPosition).Normalize());
    return out;
}

TEST(GroundTiltTable, TurnsTheUpAxisOntoTheNormalOrStaysTheIdentity) {
    struct TiltCase {
        CVector3 vNormal;
        bool bIdentity;
    };
    const TiltCase cases[] = {
        {{0.0f, 1.0f, 0.0f}, true},
        {{0.0f, 0.0f, 0.0f}, true},
        {{0.001f, 0.999999f, 0.001f}, true},  // an axis of squared length 2e-6
        {{1.0f, 0.0f, 0.0f}, false},
        {{0.0f, 0.0f, -1.0f}, false},
        {{0.6f, 0.8f, 0.0f}, false},
        {{0.0f, -1.0f, 0.0f}, true},  // no axis: the identity, as for a vertical normal
    };
    for (const TiltCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vNormal.x << " " << c.vNormal.y << " " << c.vNormal.z);
        const CMatrix4 tilt = GroundTilt(c.vNormal);
        const CVector3 vUp = tilt.TransformNormal(CVector3(0.0f, 1.0f, 0.0f));
        if (c.bIdentity) {
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) EXPECT_EQ(tilt.m[r][k], r == k ? 1.0f : 0.0f) << r << k;
        } else {
            EXPECT_NEAR(vUp.x, c.vNormal.x, 1e-5f);
            EXPECT_NEAR(vUp.y, c.vNormal.y, 1e-5f);
            EXPECT_NEAR(vUp.z, c.vNormal.z, 1e-5f);
        }
    }
}

TEST_F(GroundBlastTest, TheRingLiesInThePlaneOfTheSurface) {
    // The scatter of 0.125 a component tips a ring direction at most this far out of its plane.
    constexpr float kOutOfPlane = 0.3f;
    struct PlaneCase {
        CVector3 vNormal;
        CVector3 vPlaneNormal;  // the plane the ring must lie in
        CVector3 vAcross;       // a direction in that plane the ring must reach far along
    };
    const PlaneCase cases[] = {
        {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},  // a zero normal: flat, as for up
        {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},  // a wall: the ring stands upright
        {{0.6f, 0.8f, 0.0f}, {0.6f, 0.8f, 0.0f}, {0.8f, -0.6f, 0.0f}},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vNormal.x << " " << c.vNormal.y << " " << c.vNormal.z);
        auto pBlast = std::make_unique<CExplosionEffect>();
        pBlast->Start(kGroundPoint, c.vNormal);
        ASSERT_EQ(pBlast->m_bActive, 1);
        float fWidest = 0.0f;
        for (const CVector3& d : RingDirections(*pBlast)) {
            EXPECT_LE(std::fabs(d.Dot(c.vPlaneNormal)), kOutOfPlane);
            fWidest = std::max(fWidest, std::fabs(d.Dot(c.vAcross)));
        }
        EXPECT_GT(fWidest, 0.8f) << "the ring spreads along its plane";
        // Each particle is lifted off the surface by its half-size along the normal.
        for (const CParticle& p : pBlast->m_Ring) {
            const CVector3 vLift = p.m_vPos.Subtract(p.m_vPrevPos);
            EXPECT_NEAR(vLift.x, c.vNormal.x * p.m_fSize, 1e-3f);
            EXPECT_NEAR(vLift.y, c.vNormal.y * p.m_fSize, 1e-3f);
        }
    }
}

TEST_F(GroundBlastTest, RingReachPerClassAndScale) {
    struct ReachCase {
        bool bLarge;
        float fScale;
        float fNear;
        float fFar;
    };
    const ReachCase cases[] = {{false, 1.0f, 0.0f, 55.0f},
                               {false, 2.0f, 0.0f, 110.0f},
                               {true, 1.0f, 50.0f, 100.0f},
                               {true, 2.5f, 125.0f, 250.0f}};
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bLarge ? "large " : "small ") << c.fScale);
        float fLeast = 1e9f, fMost = 0.0f;
        for (int nRun = 0; nRun < 20; ++nRun) {
            std::vector<float> reach;
            if (c.bLarge) {
                auto pBlast = std::make_unique<CExplosionEffect>();
                pBlast->m_fScale = c.fScale;
                pBlast->Start(kGroundPoint, CVector3(0.0f, 1.0f, 0.0f));
                for (const CParticle& p : pBlast->m_Ring)
                    reach.push_back(GroundDistance(p.m_vPrevPos, kGroundPoint));
            } else {
                auto pBlast = std::make_unique<CSmallExplosionEffect>();
                pBlast->m_fScale = c.fScale;
                pBlast->Start(kGroundPoint, CVector3(0.0f, 1.0f, 0.0f));
                for (const CParticle& p : pBlast->m_Ring)
                    reach.push_back(GroundDistance(p.m_vPrevPos, kGroundPoint));
            }
            for (float f : reach) {
                fLeast = std::min(fLeast, f);
                fMost = std::max(fMost, f);
            }
        }
        EXPECT_GE(fLeast, c.fNear - 1e-3f);
        EXPECT_LE(fMost, c.fFar + 1e-3f);
        // The draws spread over most of the span.
        EXPECT_LT(fLeast, c.fNear + (c.fFar - c.fNear) * 0.2f);
        EXPECT_GT(fMost, c.fFar - (c.fFar - c.fNear) * 0.2f);
    }
}

TEST_F(GroundBlastTest, FollowSmokeIsShedOncePerFireBallBelowAThirdOfASecond) {
    auto pBlast = std::make_unique<CExplosionEffect>();
    pBlast->Start(kGroundPoint, CVector3(0.0f, 1.0f, 0.0f));
    for (const CParticle& p : pBlast->m_FollowSmoke) EXPECT_LT(p.m_fLife, 0.0f);
    int nShed[CExplosionEffect::kFire] = {};
    for (int nFrame = 0; nFrame < 200 && pBlast->m_bActive == 1; ++nFrame) {
        float fSmokeBefore[CExplosionEffect::kFire];
        for (int i = 0; i < CExplosionEffect::kFire; ++i) fSmokeBefore[i] = pBlast->m_FollowSmoke[i].m_fLife;
        pBlast->Update(0.01f);
        for (int i = 0; i < CExplosionEffect::kFire; ++i) {
            const CParticle& smoke = pBlast->m_FollowSmoke[i];
            if (!(fSmokeBefore[i] < 0.0f && smoke.m_fLife > 0.0f)) continue;
            ++nShed[i];
            const CParticle& fire = pBlast->m_Fire[i];
            EXPECT_GT(fire.m_fLife, 0.0f) << i;
            EXPECT_LT(fire.m_fLife, CExplosionEffect::kFollowSmokeLife) << i;
            EXPECT_GT(fire.m_fLife, CExplosionEffect::kFollowSmokeLife - 0.01f - 1e-4f)
                << "shed in the frame it fell below";
            // Shed where the fire ball was after its step, then advanced with the arrays.
            EXPECT_NEAR(smoke.m_vPrevPos.x, fire.m_vPos.x, 1e-3f) << i;
            EXPECT_NEAR(smoke.m_vPrevPos.y, fire.m_vPos.y, 1e-3f) << i;
            EXPECT_NEAR(smoke.m_fSize - smoke.m_fGrowth * 0.01f, fire.m_fSize / 2.0f, 1e-3f)
                << "half the fire's size";
            EXPECT_EQ(smoke.m_fColor[0], 0.0f);
        }
    }
    for (int i = 0; i < CExplosionEffect::kFire; ++i) EXPECT_EQ(nShed[i], 1) << i;
    EXPECT_EQ(pBlast->m_bActive, 0) << "over once the last particle died";
}

TEST_F(GroundBlastTest, AFireBallAlreadyLowShedsAtOnceAndNotAgain) {
    auto pBlast = std::make_unique<CSmallExplosionEffect>();
    pBlast->Start(kGroundPoint, CVector3(0.0f, 1.0f, 0.0f));
    CParticle& fire = pBlast->m_Fire[2];
    fire.m_fLife = 0.2f;
    pBlast->Update(0.01f);
    const CParticle& smoke = pBlast->m_FollowSmoke[2];
    ASSERT_GT(smoke.m_fLife, 0.0f);
    const float fSpan = smoke.m_fLifeSpan;
    EXPECT_NEAR(smoke.m_fLife, fSpan - 0.01f, 1e-5f);
    for (int n = 0; n < 5; ++n) pBlast->Update(0.01f);
    EXPECT_EQ(smoke.m_fLifeSpan, fSpan);
    EXPECT_NEAR(smoke.m_fLife, fSpan - 0.06f, 1e-4f) << "aged, never emitted again";
    for (int i : {-1, CSmallExplosionEffect::kFire}) pBlast->EmitFollowSmoke(i);  // ignored
}

TEST_F(GroundBlastTest, StreaksRunFromTheirStartPointsAndStopWithoutTurningBack) {
    auto pBlast = std::make_unique<CExplosionEffect>();
    pBlast->m_pStreakTexture = Mark(9);
    pBlast->Start(kGroundPoint, CVector3(0.0f, 1.0f, 0.0f));
    std::vector<CVector3> starts;
    for (const CParticle& p : pBlast->m_Streaks) {
        starts.push_back(p.m_vPrevPos);
        EXPECT_NEAR(std::sqrt(p.m_vVelocity.LengthSq()), 1.0f, 1e-5f) << "the direction";
        EXPECT_GE(p.m_fGravity, 2000.0f) << "the speed";
        EXPECT_GE(p.m_fLife, 0.55f);
    }
    // A long frame: the speed's decay (25 a second) would overshoot zero.
    pBlast->Update(0.05f);
    for (int k = 0; k < CExplosionEffect::kStreakCount; ++k) {
        const CParticle& p = pBlast->m_Streaks[k];
        EXPECT_EQ(p.m_fGravity, 0.0f) << k;
        EXPECT_EQ(p.m_vPrevPos.x, starts[static_cast<std::size_t>(k)].x) << "the start point stays";
        EXPECT_GT(GroundDistance(p.m_vPos, p.m_vPrevPos), 50.0f) << k;
    }
    std::vector<CVector3> stopped;
    for (const CParticle& p : pBlast->m_Streaks) stopped.push_back(p.m_vPos);
    const float fSize = pBlast->m_Streaks[0].m_fSize;
    // Fading in place: no further movement, and the size still grows.
    for (int n = 0; n < 2; ++n) pBlast->Update(0.2f);
    for (int k = 0; k < CExplosionEffect::kStreakCount; ++k) {
        const CParticle& p = pBlast->m_Streaks[k];
        EXPECT_EQ(p.m_vPos.y, stopped[static_cast<std::size_t>(k)].y) << k;
        EXPECT_GE(p.m_fGravity, 0.0f);
    }
    EXPECT_GT(pBlast->m_Streaks[0].m_fSize, fSize);

    // Drawn as one quad each, from the start point (second and fourth corners) to the head, fading.
    pBlast->m_bVisible = 1;
    int nLive = 0;
    for (const CParticle& p : pBlast->m_Streaks)
        if (p.m_fLife > 0.0f) ++nLive;
    ASSERT_GT(nLive, 0);
    pBlast->Render(&m_renderer);
    ASSERT_GE(m_pack.GetBatches().size(), 1u);
    const SpriteBatch& batch = m_pack.GetBatches()[0];
    EXPECT_EQ(MarkOf(batch.pTexture), 9);
    EXPECT_EQ(batch.nType, kSpriteQuads);
    ASSERT_EQ(batch.nVertexCount, static_cast<std::uint32_t>(4 * nLive));
    const SpriteVertex* v = m_pack.GetVertices() + batch.nFirstVertex / kSpriteVertexStride;
    int q = 0;
    for (const CParticle& p : pBlast->m_Streaks) {
        if (!(p.m_fLife > 0.0f)) continue;
        const SpriteVertex* c = v + 4 * q++;
        EXPECT_NEAR((c[1].x + c[3].x) / 2.0f, p.m_vPrevPos.x, 1e-2f);
        EXPECT_NEAR((c[1].y + c[3].y) / 2.0f, p.m_vPrevPos.y, 1e-2f);
        EXPECT_NEAR((c[0].y + c[2].y) / 2.0f, p.m_vPos.y, 1e-2f);
        const std::uint32_t nAlpha = c[0].color >> 24;
        const float fAlpha =
            p.m_fLife >= CExplosionEffect::kStreakFade ? 1.0f : p.m_fLife / CExplosionEffect::kStreakFade;
        EXPECT_NEAR(static_cast<float>(nAlpha), fAlpha * 255.0f, 1.0f);
        EXPECT_EQ(c[0].color & 0xFFFFFFu, 0x262626u) << "0.15 grey";
        // The head is half as wide as the tail.
        const float fHead = std::hypot(c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z);
        const float fTail = std::hypot(c[3].x - c[1].x, c[3].y - c[1].y, c[3].z - c[1].z);
        EXPECT_NEAR(fHead * 2.0f, fTail, 1e-2f);
    }
}

TEST_F(GroundBlastTest, EachArrayDrawsWithItsBlendInOrder) {
    // Marks 0..3 fire, 4..6 smoke, 7 and 8 dirt, 9 the streaks.
    auto pBlast = std::make_unique<CExplosionEffect>();
    for (int n = 0; n < kGroundTextureCount; ++n) pBlast->m_pTextures[n] = Mark(n);
    pBlast->m_pStreakTexture = Mark(9);
    pBlast->Start(CVector3(0.0f, -40.0f, 400.0f), CVector3(0.0f, 1.0f, 0.0f));
    for (int n = 0; n < 12; ++n) pBlast->Update(0.02f);  // fire below 0.3 has shed smoke by now
    ASSERT_EQ(pBlast->m_bVisible, 1);
    pBlast->Render(&m_renderer);
    ASSERT_EQ(m_pack.GetGroupCount(), 1);
    // The arrays in drawing order, by texture: streaks, ring (smoke), follow-smoke (smoke), fire, dirt.
    std::vector<int> order;
    for (const SpriteBatch& batch : m_pack.GetBatches()) {
        const int nMark = MarkOf(batch.pTexture);
        ASSERT_GE(nMark, 0);
        const bool bFire = nMark < 4;
        EXPECT_EQ(batch.nSrcBlend, static_cast<int>(bFire ? D3DBLEND_SRCCOLOR : D3DBLEND_SRCALPHA)) << nMark;
        EXPECT_EQ(batch.nDestBlend, static_cast<int>(bFire ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA)) << nMark;
        const int nKind = nMark == 9 ? 0 : nMark < 4 ? 2 : nMark < 7 ? 1 : 3;
        if (order.empty() || order.back() != nKind) order.push_back(nKind);
        const SpriteVertex* v = m_pack.GetVertices() + batch.nFirstVertex / kSpriteVertexStride;
        if (bFire) {
            EXPECT_EQ(v->color >> 24, 0xFFu);
            EXPECT_EQ((v->color >> 16) & 0xFF, v->color & 0xFF) << "fire is grey light";
        }
        if (nKind == 3) {
            EXPECT_EQ(v->color & 0xFFFFFFu, 0u) << "black dirt";
        }
    }
    // The ring and the follow-smoke share their pictures: one run of smoke batches.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

// A fire ball and a puff of its smoke as near the eye as they are wide dim, so a player standing in
// a bomb's blast sees a red glow and the fire beyond rather than one sheet of light piled up at his
// eye: the fire to about a third of its light, the smoke to nothing; from a couple of their widths
// off they show whole. Looking down +z from the origin, one fire ball and one puff of half-size 100
// at each depth; the fire's grey and the smoke's alpha as drawn.
TEST_F(GroundBlastTest, FireAndItsSmokeFadeOutAsTheyComeNearTheEye) {
    struct Case {
        float fDepth;
        int nFire, nSmoke;  // of 255, within 2
    };
    for (const Case& c : {Case{-50.0f, 89, 0}, Case{30.0f, 89, 0}, Case{50.0f, 89, 0}, Case{100.0f, 172, 128},
                          Case{150.0f, 255, 255}, Case{400.0f, 255, 255}}) {
        SCOPED_TRACE(c.fDepth);
        m_pack.Reset();
        auto pBlast = std::make_unique<CExplosionEffect>();
        for (int n = 0; n < kGroundTextureCount; ++n) pBlast->m_pTextures[n] = Mark(n);
        pBlast->m_pStreakTexture = Mark(9);
        pBlast->Start(CVector3(0.0f, 0.0f, 400.0f), CVector3(0.0f, 1.0f, 0.0f));
        for (auto* pArray : {pBlast->m_Fire, pBlast->m_FollowSmoke})
            for (int i = 0; i < CExplosionEffect::kFire; ++i) pArray[i].m_fLife = -1.0f;
        for (CParticle& p : pBlast->m_Ring) p.m_fLife = -1.0f;
        for (CParticle& p : pBlast->m_Dirt) p.m_fLife = -1.0f;
        for (CParticle& p : pBlast->m_Streaks) p.m_fLife = -1.0f;
        // Full strength by their lives: the fire above a third of a second, the smoke past its
        // fade-in and before its fade-out.
        pBlast->m_Fire[0] = effects_test::LiveParticle(CVector3(30.0f, -20.0f, c.fDepth), 100.0f, 0.45f);
        pBlast->m_Fire[0].m_nTexture = 1;
        CParticle& smoke = pBlast->m_FollowSmoke[0];
        smoke = effects_test::LiveParticle(CVector3(-30.0f, 20.0f, c.fDepth), 100.0f, 0.6f);
        smoke.m_fLifeSpan = 0.9f;
        smoke.m_nTexture = 2;
        smoke.m_fColor[0] = smoke.m_fColor[1] = smoke.m_fColor[2] = 0.0f;
        pBlast->m_bActive = pBlast->m_bVisible = 1;
        pBlast->Render(&m_renderer);
        int nFire = -1, nSmoke = -1;
        for (const SpriteBatch& batch : m_pack.GetBatches()) {
            const SpriteVertex* v = m_pack.GetVertices() + batch.nFirstVertex / kSpriteVertexStride;
            ASSERT_EQ(batch.nVertexCount, 4u);
            if (MarkOf(batch.pTexture) == 1) {
                nFire = static_cast<int>((v->color >> 16) & 0xFF);
                EXPECT_EQ(v->color & 0xFF, (v->color >> 16) & 0xFF) << "still grey light";
            }
            if (MarkOf(batch.pTexture) == 4 + 2) nSmoke = static_cast<int>(v->color >> 24);
        }
        EXPECT_NEAR(nFire, c.nFire, 2) << "the fire's grey";
        EXPECT_NEAR(nSmoke, c.nSmoke, 2) << "the smoke's alpha";
    }
}

TEST_F(GroundBlastTest, EndsAfterTheLastParticleAndIgnoresBadStarts) {
    auto pSmall = std::make_unique<CSmallExplosionEffect>();
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    pSmall->Start(CVector3(fNan, 0.0f, 0.0f), CVector3(0.0f, 1.0f, 0.0f));
    pSmall->Start(kGroundPoint, CVector3(0.0f, fInf, 0.0f));
    pSmall->m_fScale = fNan;
    pSmall->Start(kGroundPoint, CVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(pSmall->m_bActive, 0);
    for (const CParticle& p : pSmall->m_Fire) EXPECT_LT(p.m_fLife, 0.0f) << "nothing was set";

    // A scale of 0 or below: nothing visible, over within the particles' lives.
    for (float fScale : {0.0f, -2.0f}) {
        pSmall->m_fScale = fScale;
        pSmall->Start(kGroundPoint, CVector3(0.0f, 1.0f, 0.0f));
        ASSERT_EQ(pSmall->m_bActive, 1);
        for (const CParticle& p : pSmall->m_Ring) EXPECT_EQ(p.m_fSize, 0.0f);
        for (const CParticle& p : pSmall->m_Dirt) EXPECT_EQ(p.m_fSize, 0.0f);
        float fTime = 0.0f;
        while (pSmall->m_bActive == 1 && fTime < 5.0f) {
            pSmall->Update(0.05f);
            fTime += 0.05f;
        }
        EXPECT_EQ(pSmall->m_bActive, 0);
        EXPECT_LE(fTime, 1.0f + 0.35f + 0.6f + 0.05f) << "the longest life: fire, then its follow-smoke";
    }
}

TEST_F(GroundBlastTest, FlashRingColumnAndFlash) {
    auto pFlash = std::make_unique<CFlashExplosionEffect>();
    pFlash->Start(0.0f, -20.0f, 300.0f);
    ASSERT_EQ(pFlash->m_bActive, 1);
    const CParticle& first = pFlash->m_Ring[0];
    const CParticle& last = pFlash->m_Ring[CFlashExplosionEffect::kRingCount - 1];
    // The angle steps by 2 pi / 39: the first and the last puff leave in the same direction.
    const CVector3 a = first.m_vVelocity.Normalize(), b = last.m_vVelocity.Normalize();
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
    for (const CParticle& p : pFlash->m_Ring) {
        EXPECT_FLOAT_EQ(p.m_vPos.y, -10.0f) << "10 above the point";
        const float fReach = std::hypot(p.m_vPos.x, p.m_vPos.z - 300.0f);
        EXPECT_GE(fReach, 22.5f - 1e-3f);
        EXPECT_LE(fReach, 37.5f + 1e-3f);
    }
    EXPECT_FLOAT_EQ(pFlash->m_Flash.m_fLife, 0.3f);
    EXPECT_FLOAT_EQ(pFlash->m_Flash.m_fSize, 50.0f);
    for (const CParticle& p : pFlash->m_Stones) {
        EXPECT_EQ(p.m_fGravity, 1.0f) << "the chips fall with the gravity they had";
        EXPECT_GE(p.m_vVelocity.y, 0.0f);
        EXPECT_TRUE(p.m_nTexture == 0 || p.m_nTexture == 1);
    }
    // The column's growth is cut before each step.
    const float fGrowth = pFlash->m_Column[4].m_fGrowth;
    const float fSize = pFlash->m_Column[4].m_fSize;
    pFlash->Update(0.1f);
    EXPECT_NEAR(pFlash->m_Column[4].m_fGrowth, fGrowth * 0.8f, 1e-3f);
    EXPECT_NEAR(pFlash->m_Column[4].m_fSize, fSize + fGrowth * 0.8f * 0.1f, 1e-3f);

    // Only the flash left: still active, but the box does not cover it.
    for (CParticle& p : pFlash->m_Column) p.m_fLife = -1.0f;
    for (CParticle& p : pFlash->m_Ring) p.m_fLife = -1.0f;
    for (CParticle& p : pFlash->m_Stones) p.m_fLife = -1.0f;
    pFlash->Update(0.05f);
    EXPECT_EQ(pFlash->m_bActive, 1);
    EXPECT_GT(pFlash->m_Box.min.x, pFlash->m_Box.max.x) << "an empty box";
    pFlash->m_bVisible = 1;
    pFlash->m_pTextures[1] = Mark(1);
    pFlash->Render(&m_renderer);
    ASSERT_EQ(m_pack.GetBatches().size(), 1u);
    EXPECT_EQ(MarkOf(m_pack.GetBatches()[0].pTexture), 1);
    EXPECT_EQ(m_pack.GetBatches()[0].nSrcBlend, static_cast<int>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(m_pack.GetBatches()[0].nDestBlend, static_cast<int>(D3DBLEND_ONE));
    pFlash->Update(0.2f);
    EXPECT_EQ(pFlash->m_bActive, 0);
    pFlash->Start(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    EXPECT_EQ(pFlash->m_bActive, 0);
}

// The manager's pools built on an installation with some of the explosions' pictures, drawn by
// the recording device.
class GroundBlastInstall : public effects_test::PoolInstallTest {
protected:
    void SetUp() override {
        PoolInstallTest::SetUp();
        kv_srand(79);
        datafs_test::Entries fire;
        for (const char* szName : {"b", "c", "d", "e"})
            fire.push_back({std::string("Sprite\\exp_gen_") + szName + ".dds",
                            formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0xFFB050u)});
        BuildPools(fire);
    }
};

TEST_F(GroundBlastInstall, TheCommandStarterFillsTheFirstIdleAndAFullPoolShowsNothingMore) {
    ASSERT_EQ(g_SmallExplosionEffects.GetSize(), 32);
    ASSERT_EQ(g_ExplosionEffects.GetSize(), 32);
    ASSERT_EQ(g_FlashExplosionEffects.GetSize(), 20);
    CSmallExplosionEffect* pFirst = g_SmallExplosionEffects.Get(0);
    ASSERT_NE(pFirst->m_pTextures[0], nullptr);
    EXPECT_EQ(pFirst->m_pTextures[4], nullptr) << "a picture the pack lacks";
    pFirst->m_fScale = 3.0f;
    Effects::StartSmallExplosion(CVector3(0.0f, -30.0f, 300.0f));
    ASSERT_EQ(pFirst->m_bActive, 1);
    EXPECT_EQ(pFirst->m_fScale, 1.0f) << "the handler's explosion is of scale 1";
    EXPECT_FLOAT_EQ(pFirst->m_vNormal.y, 1.0f);

    g_fFrameTime = 0.25f;
    UpdateEffects();
    g_fFrameTime = 0.0f;
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    RenderEffects();
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    int nAdded = 0, nBlended = 0;
    for (std::size_t k = 0; k < m_pLog->DrawCount(); ++k) {
        const DWORD dwSrc = m_pLog->StateAtDraw(k).state.rs[D3DRS_SRCBLEND];
        if (dwSrc == static_cast<DWORD>(D3DBLEND_SRCCOLOR)) {
            ++nAdded;
            EXPECT_NE(m_pLog->TexturesAtDraw(k)[0], nullptr) << "fire, in its picture";
        } else {
            ++nBlended;
            EXPECT_EQ(dwSrc, static_cast<DWORD>(D3DBLEND_SRCALPHA));
            EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0], nullptr) << "smoke and dirt without their pictures";
        }
    }
    EXPECT_GT(nAdded, 0);
    EXPECT_GT(nBlended, 0);

    for (int n = 1; n < 32; ++n) Effects::StartSmallExplosion(CVector3(static_cast<float>(n), 0.0f, 300.0f));
    EXPECT_EQ(g_SmallExplosionEffects.CountActive(), 32);
    const float fBefore = g_SmallExplosionEffects.Get(5)->m_vPosition.x;
    Effects::StartSmallExplosion(CVector3(-500.0f, 0.0f, 300.0f));
    for (int n = 0; n < 32; ++n) EXPECT_NE(g_SmallExplosionEffects.Get(n)->m_vPosition.x, -500.0f) << n;
    EXPECT_EQ(g_SmallExplosionEffects.Get(5)->m_vPosition.x, fBefore);
}

// A frame far longer than a burst lives (a stall while something loads) moves the effects on by a
// fifth of a second at most: a burst started in it is still there to be drawn, and it ends after as
// many such frames as its life holds fifths of a second, not at once.
TEST_F(GroundBlastInstall, ALongFrameDoesNotEndABurstBeforeItIsDrawn) {
    CBigExplosionEffect* pBurst = g_BigExplosionEffects.Get(0);
    ASSERT_NE(pBurst, nullptr);
    Effects::StartBigExplosion(CVector3(0.0f, -30.0f, 300.0f), 1.0f);
    Effects::StartSmallExplosion(CVector3(0.0f, -30.0f, 300.0f));
    ASSERT_EQ(pBurst->m_bActive, 1);
    ASSERT_EQ(g_SmallExplosionEffects.CountActive(), 1);

    g_fFrameTime = 3.0f;
    UpdateEffects();
    EXPECT_EQ(pBurst->m_bActive, 1) << "the big burst ended within the long frame";
    EXPECT_EQ(g_SmallExplosionEffects.CountActive(), 1) << "the small burst ended within the long frame";
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    RenderEffects();
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    EXPECT_GT(m_pLog->DrawCount(), 0u) << "nothing of the bursts drawn after the long frame";

    int nFrames = 1;
    while ((pBurst->m_bActive != 0 || g_SmallExplosionEffects.CountActive() != 0) && nFrames < 100) {
        UpdateEffects();
        ++nFrames;
    }
    g_fFrameTime = 0.0f;
    EXPECT_EQ(pBurst->m_bActive, 0);
    EXPECT_EQ(g_SmallExplosionEffects.CountActive(), 0);
    EXPECT_GT(nFrames, 2) << "a burst of half a second or more outlived only one long frame";
    EXPECT_LT(nFrames, 100) << "the bursts never ended";
}

}  // namespace
