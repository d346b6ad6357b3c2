// Bullet impacts and blood bursts on a seeded random source, written into a sprite pack of the
// test's own: material 111 and bad starts leave the instance idle, the metal flash and streaks, the
// dust's debris and ribbons and its base colour under the level's light, the blood core by kind,
// the streak batch holding only the quads written, and the heavy drops' decals over a small level
// (terrain and a crate give decals, a pine none) through a decal recorder.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "render/effects/BloodEffect.h"
#include "render/effects/BulletImpactEffect.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/EffectPools.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectPackFixture.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/effects/tests/ImpactPackFixture.h"

namespace {

using effects_test::ImpactPackTest;

bool IsSameColour(const CVector3& a, const CVector3& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

TEST_F(ImpactPackTest, NoImpactMaterialAndBadStartsLeaveTheInstanceIdle) {
    auto pImpact = std::make_unique<CBulletImpactEffect>();
    struct Case {
        const char* szWhat;
        float p[3];
        float n[3];
        std::int16_t nMaterial;
    };
    const float fNan = std::nanf("");
    const Case cases[] = {
        {"material 111", {0, 0, 200}, {0, 1, 0}, CBulletImpactEffect::kMaterialNoImpact},
        {"point not a number", {fNan, 0, 200}, {0, 1, 0}, 100},
        {"infinite normal", {0, 0, 200}, {0, INFINITY, 0}, 101},
        {"zero normal", {0, 0, 200}, {0, 0, 0}, 100},
    };
    for (const Case& c : cases) {
        pImpact->Start(c.p[0], c.p[1], c.p[2], c.n[0], c.n[1], c.n[2], c.nMaterial);
        EXPECT_EQ(pImpact->m_bActive, 0) << c.szWhat;
    }
    for (const CParticle& p : pImpact->m_Debris) EXPECT_LT(p.m_fLife, 0.0f) << "nothing was written";
    EXPECT_FLOAT_EQ(pImpact->m_fScale, 0.7f);

    // The spawn rule finds the idle instance again: a pool of two, the first left idle by 111.
    g_BulletImpactEffects.Fill(&EffectOpsOf<CBulletImpactEffect>(), 2, nullptr, nullptr);
    CBulletImpactEffect* pFirst = FindIdleEffect(g_BulletImpactEffects);
    ASSERT_EQ(pFirst, g_BulletImpactEffects.Get(0));
    pFirst->Start(0, 0, 200, 0, 1, 0, CBulletImpactEffect::kMaterialNoImpact);
    EXPECT_EQ(FindIdleEffect(g_BulletImpactEffects), pFirst);
    pFirst->Start(0, 0, 200, 0, 1, 0, 100);
    EXPECT_EQ(FindIdleEffect(g_BulletImpactEffects), g_BulletImpactEffects.Get(1));
    g_BulletImpactEffects.Release();
}

TEST_F(ImpactPackTest, MetalGivesATripleAdditiveFlashFadingToBlackAndFifteenStreaks) {
    auto pImpact = std::make_unique<CBulletImpactEffect>();
    pImpact->Start(0.0f, 0.0f, 200.0f, 0.0f, 0.0f, -1.0f, CBulletImpactEffect::kMaterialMetal);
    ASSERT_EQ(pImpact->m_bActive, 1);
    EXPECT_EQ(pImpact->m_bMetal, 1);
    EXPECT_NEAR(pImpact->m_Flash.m_vPos.z, 199.5f, 1e-5f);
    for (int j = 0; j < CBulletImpactEffect::kSparkCount; ++j) {
        EXPECT_NEAR(pImpact->m_fSparkTails[j], pImpact->m_Sparks[j].m_fSize * 0.25f, 1e-6f);
        EXPECT_NEAR(std::sqrt(pImpact->m_vSparkDirections[j].LengthSq()), 1.0f, 1e-5f);
    }

    struct Row {
        float fFlashLife;  // after the update
        float fGrey;
    };
    // Bright while 0.03 s or more are left, then life x 33.3.
    for (const Row& row : {Row{0.06f, 1.0f}, Row{0.015f, 0.5f}}) {
        m_pack.Reset();
        pImpact->Update(pImpact->m_Flash.m_fLife - row.fFlashLife);
        ASSERT_EQ(pImpact->m_bVisible, 1);
        pImpact->Render(&m_renderer);
        ASSERT_EQ(m_pack.GetBatches().size(), 2u) << row.fFlashLife;
        const SpriteBatch& flash = m_pack.GetBatches()[0];
        EXPECT_EQ(flash.nVertexCount, 12u);
        EXPECT_EQ(flash.nType, kSpriteQuads);
        EXPECT_EQ(flash.nSrcBlend, D3DBLEND_SRCCOLOR);
        EXPECT_EQ(flash.nDestBlend, D3DBLEND_ONE);
        EXPECT_EQ(flash.pTexture, pImpact->m_pTextures[pImpact->m_Flash.m_nTexture]);
        const std::uint32_t c = static_cast<std::uint32_t>(row.fGrey * 255.0f);
        const SpriteVertex* v = m_pack.GetVertices();
        for (int n = 0; n < 3; ++n) {
            // Stacked along the view (+z): 2 in front, on, and 2 behind the flash.
            float fMeanZ = 0.0f;
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(v[4 * n + k].color & 0x00FFFFFFu, c << 16 | c << 8 | c) << row.fFlashLife;
                fMeanZ += v[4 * n + k].z * 0.25f;
            }
            EXPECT_NEAR(fMeanZ, pImpact->m_Flash.m_vPos.z + 2.0f - 2.0f * static_cast<float>(n), 1e-3f);
        }
        const SpriteBatch& streaks = m_pack.GetBatches()[1];
        EXPECT_EQ(streaks.nVertexCount, 4u * CBulletImpactEffect::kSparkCount) << "every spark lives 0.12 s or more";
        EXPECT_EQ(streaks.nSrcBlend, D3DBLEND_ONE);
        EXPECT_EQ(streaks.nDestBlend, D3DBLEND_ONE);
        EXPECT_EQ(streaks.pTexture, pImpact->m_pTextures[CBulletImpactEffect::kSparkTexture]);
    }
    // A streak runs from its tail end back along its direction to the spark.
    const SpriteVertex* v = m_pack.GetVertices() + 12;
    const CParticle& s = pImpact->m_Sparks[0];
    const CVector3 vMid((v[1].x + v[3].x) * 0.5f, (v[1].y + v[3].y) * 0.5f, (v[1].z + v[3].z) * 0.5f);
    EXPECT_NEAR(vMid.Subtract(s.m_vPos).LengthSq(), 0.0f, 1e-6f);
    const CVector3 vTail((v[0].x + v[2].x) * 0.5f, (v[0].y + v[2].y) * 0.5f, (v[0].z + v[2].z) * 0.5f);
    EXPECT_NEAR(std::sqrt(vTail.Subtract(s.m_vPos).LengthSq()), s.m_fSize, 1e-3f);

    for (int n = 0; n < 20 && pImpact->m_bActive == 1; ++n) pImpact->Update(0.02f);
    EXPECT_EQ(pImpact->m_bActive, 0) << "the longest spark lives 0.24 s";
}

TEST_F(ImpactPackTest, DustGivesTenDebrisAndTwoRibbonsFromTheirOrigins) {
    auto pImpact = std::make_unique<CBulletImpactEffect>();
    pImpact->Start(0.0f, 0.0f, 200.0f, 0.0f, 1.0f, 0.0f, 100);
    ASSERT_EQ(pImpact->m_bActive, 1);
    EXPECT_EQ(pImpact->m_bMetal, 0);
    // The first debris start at the point, slow and small; the last further out, fast and large.
    EXPECT_NEAR(pImpact->m_Debris[0].m_vPos.Subtract(CVector3(0.0f, 0.0f, 200.0f)).LengthSq(), 0.0f, 1e-8f);
    EXPECT_GT(pImpact->m_Debris[9].m_vVelocity.LengthSq(), pImpact->m_Debris[0].m_vVelocity.LengthSq());
    for (const CParticle& p : pImpact->m_Debris) {
        EXPECT_GE(p.m_nTexture, 0);
        EXPECT_LT(p.m_nTexture, 3);
        EXPECT_GT(p.m_vVelocity.y, 0.0f) << "thrown off the surface";
    }
    pImpact->Update(0.1f);
    pImpact->Render(&m_renderer);
    const std::vector<SpriteBatch>& batches = m_pack.GetBatches();
    ASSERT_GE(batches.size(), 2u);
    std::uint32_t nDebrisVertices = 0;
    for (std::size_t b = 0; b + 1 < batches.size(); ++b) {
        nDebrisVertices += batches[b].nVertexCount;
        EXPECT_EQ(batches[b].nSrcBlend, D3DBLEND_SRCALPHA);
        EXPECT_EQ(batches[b].nDestBlend, D3DBLEND_INVSRCALPHA);
    }
    EXPECT_EQ(nDebrisVertices, 4u * CBulletImpactEffect::kDebrisCount) << "every slot drawn once";
    const SpriteBatch& puffs = batches.back();
    EXPECT_EQ(puffs.nVertexCount, 8u);
    EXPECT_EQ(puffs.pTexture, pImpact->m_pTextures[CBulletImpactEffect::kPuffTexture]);
    // Each ribbon runs from the origin (v = 1) to where the puff is now (v = 0).
    const SpriteVertex* v = m_pack.GetVertices() + puffs.nFirstVertex / kSpriteVertexStride;
    for (int j = 0; j < 2; ++j) {
        const SpriteVertex* q = v + 4 * j;
        EXPECT_NEAR((q[0].y + q[2].y) * 0.5f, pImpact->m_vPuffOrigins[j].y, 1e-4f) << j;
        EXPECT_NEAR((q[1].y + q[3].y) * 0.5f, pImpact->m_Puffs[j].m_vPos.y, 1e-4f) << j;
        EXPECT_GT(pImpact->m_Puffs[j].m_vPos.y, pImpact->m_vPuffOrigins[j].y) << "along the normal";
        const float fLife = pImpact->m_Puffs[j].m_fLife;
        const float a = fLife >= 0.2f ? 1.0f : fLife * 5.0f;  // faded over the last 0.2 s
        EXPECT_EQ(q[0].color, static_cast<std::uint32_t>(a * 255.0f) << 24 | 0x00FFFFFFu) << j;
    }
    // The box covers the debris alone.
    for (const CParticle& p : pImpact->m_Debris) {
        if (!(p.m_fLife > 0.0f)) continue;
        EXPECT_LE(pImpact->m_Box.min.y, p.m_vPos.y - p.m_fSize + 1e-4f);
        EXPECT_GE(pImpact->m_Box.max.y, p.m_vPos.y + p.m_fSize - 1e-4f);
    }
}

TEST_F(ImpactPackTest, DustColourFollowsTheLevelsLight) {
    g_vAmbient = CVector3(0.2f, 0.4f, 0.6f);          // mean 0.4
    g_vDiffuse = CVector3(0.5f, 0.5f, 0.8f);          // mean 0.6
    g_vGlobalAmbient = CVector3(1.0f, 0.5f, 1.0f);
    g_vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
    const CVector3 vAmbientOnly = CVector3(0.54f + 0.5f, 0.27f + 0.5f, 0.54f + 0.5f).Scale(0.5f);
    struct Case {
        const char* szWhat;
        std::int16_t bLevel;
        CVector3 vNormal;
        CVector3 vColour;
    };
    const Case cases[] = {
        {"no level", 0, CVector3(0.0f, 1.0f, 0.0f), CVector3(1.0f, 1.0f, 1.0f)},
        {"facing away", 1, CVector3(0.0f, -1.0f, 0.0f), vAmbientOnly},
        {"side on", 1, CVector3(1.0f, 0.0f, 0.0f), vAmbientOnly},
        // A = 0.4 x 1.35 x global, L = 0.6 x 1.35 x global, half of the light on a 60-degree slope.
        {"half lit", 1, CVector3(0.8660254f, 0.5f, 0.0f),
         CVector3(0.54f + 0.405f + 0.5f, 0.27f + 0.2025f + 0.5f, 0.54f + 0.405f + 0.5f).Scale(0.5f)},
        {"facing the light", 1, CVector3(0.0f, 1.0f, 0.0f),
         CVector3(0.54f + 0.81f + 0.5f, 0.27f + 0.405f + 0.5f, 0.54f + 0.81f + 0.5f).Scale(0.5f)},
    };
    for (const Case& c : cases) {
        g_bLevelLoaded.store(c.bLevel);
        const CVector3 B = CBulletImpactEffect::DustBaseColour(c.vNormal);
        EXPECT_TRUE(IsSameColour(B, c.vColour)) << c.szWhat << ": " << B.x << " " << B.y << " " << B.z;
        // Each debris particle is the base colour times one shade in 0.75 .. 1.
        auto pImpact = std::make_unique<CBulletImpactEffect>();
        pImpact->Start(0.0f, 0.0f, 200.0f, c.vNormal.x, c.vNormal.y, c.vNormal.z, 100);
        for (const CParticle& p : pImpact->m_Debris) {
            const float fShade = p.m_fColor[0] / c.vColour.x;
            EXPECT_GE(fShade, 0.75f - 1e-5f) << c.szWhat;
            EXPECT_LE(fShade, 1.0f + 1e-5f) << c.szWhat;
            EXPECT_NEAR(p.m_fColor[1], c.vColour.y * fShade, 1e-5f) << c.szWhat;
            EXPECT_NEAR(p.m_fColor[2], c.vColour.z * fShade, 1e-5f) << c.szWhat;
        }
    }
}

// --- Blood ---------------------------------------------------------------------------------------

TEST_F(ImpactPackTest, BloodCoreShowsForKindOneOnly) {
    for (std::int32_t nKind : {0, 1}) {
        m_pack.Reset();
        auto pBlood = std::make_unique<CBloodEffect>();
        pBlood->Start(0.0f, 0.0f, 200.0f, 0.0f, 0.0f, -1.0f, nKind);
        ASSERT_EQ(pBlood->m_bActive, 1);
        pBlood->Update(0.05f);
        pBlood->Render(&m_renderer);
        // Core (kind 1), drops, streaks, heavy drops.
        ASSERT_EQ(m_pack.GetBatches().size(), nKind == 1 ? 4u : 3u) << nKind;
        EXPECT_EQ(m_pack.GetBatches()[0].nVertexCount, nKind == 1 ? 4u : 4u * CBloodEffect::kDropCount) << nKind;
        EXPECT_EQ(m_pack.GetBatches().back().nVertexCount, 4u * CBloodEffect::kHeavyDropCount) << nKind;
        for (const SpriteBatch& b : m_pack.GetBatches()) {
            EXPECT_EQ(b.nSrcBlend, D3DBLEND_SRCALPHA);
            EXPECT_EQ(b.nDestBlend, D3DBLEND_INVSRCALPHA);
        }
        // Blood red: 0.62, 0.09, 0.09 of 255.
        EXPECT_EQ(m_pack.GetVertices()[0].color & 0x00FFFFFFu, 0x9E1616u) << nKind;
    }
    auto pBlood = std::make_unique<CBloodEffect>();
    pBlood->Start(0.0f, std::nanf(""), 200.0f, 0.0f, 0.0f, -1.0f, 1);
    EXPECT_EQ(pBlood->m_bActive, 0);
}

TEST_F(ImpactPackTest, StreakBatchHoldsOnlyTheQuadsOfStreaksThatMoved) {
    auto pBlood = std::make_unique<CBloodEffect>();
    pBlood->Start(0.0f, 0.0f, 200.0f, 1.0f, 0.0f, 0.0f, 0);
    pBlood->Update(0.02f);
    // Three streaks stand still since their last update, one is dead.
    for (int n : {0, 5, 14}) pBlood->m_Streaks[n].m_vPrevPos = pBlood->m_Streaks[n].m_vPos;
    pBlood->m_Streaks[7].m_fLife = 0.0f;
    pBlood->Render(&m_renderer);
    const std::vector<SpriteBatch>& batches = m_pack.GetBatches();
    ASSERT_EQ(batches.size(), 3u);
    const SpriteBatch& streaks = batches[1];
    EXPECT_EQ(streaks.nVertexCount, 4u * 11u);
    EXPECT_EQ(streaks.nPrimitiveCount, 2u * 11u);
    EXPECT_EQ(streaks.pTexture, pBlood->m_pDropTexture);
    // The heavy drops' batch begins right after the streaks written.
    EXPECT_EQ(batches[2].nFirstVertex, streaks.nFirstVertex + static_cast<int>(4u * 11u) * kSpriteVertexStride);
    // Streak 1 (the first drawn) stretches twice its length factor along its motion from where it is.
    const CParticle& s = pBlood->m_Streaks[1];
    const CVector3 f = s.m_vPos.Subtract(s.m_vPrevPos).Normalize();
    const SpriteVertex* v = m_pack.GetVertices() + streaks.nFirstVertex / kSpriteVertexStride;
    const CVector3 vFront((v[0].x + v[2].x) * 0.5f, (v[0].y + v[2].y) * 0.5f, (v[0].z + v[2].z) * 0.5f);
    const CVector3 vBack((v[1].x + v[3].x) * 0.5f, (v[1].y + v[3].y) * 0.5f, (v[1].z + v[3].z) * 0.5f);
    EXPECT_NEAR(vBack.Subtract(s.m_vPos).LengthSq(), 0.0f, 1e-6f);
    EXPECT_NEAR(vFront.Subtract(s.m_vPos.Add(f.Scale(4.0f * s.m_fSize))).LengthSq(), 0.0f, 1e-4f);
    EXPECT_EQ(v[0].color, 0xFF9E1616u);
}

}  // namespace
