// The muzzle flash and the cannon fire effect on a seeded random source and the recording device:
// the kind table, the ageing and the colour fade, the outside flash written into the sprite pack
// (rotated square and side flash), the first-person flash drawn directly, the cannon's staggered
// release and its member flash, and the physics glue's four calls over them.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <cmath>

#include "engine/texture/tests/RecordRenderer.h"
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "render/effects/CannonFireEffect.h"
#include "render/effects/EffectPools.h"
#include "render/effects/MuzzleFlash.h"
#include "render/effects/ShellEjector.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace {

// The recording device, a view down +z from the origin and a sprite pack of its own.
class FlashFixture : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        effects_test::LookDownZ(m_renderer);
        m_pSavedPack = g_pSpritePack;
        g_pSpritePack = &m_pack;
        kv_srand(66);
    }
    void TearDown() override {
        g_pSpritePack = m_pSavedPack;
        effects_test::ClearView();
        texture_test::RecordRendererTest::TearDown();
    }
    static bool Finite(const SpriteVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    CSpritePack m_pack{4000, 6000};
    CSpritePack* m_pSavedPack = nullptr;
};

TEST_F(FlashFixture, KindsGiveTheirSizesAndOthersKeepThePrevious) {
    struct Row {
        std::int16_t nKind;
        float fStart;
        float fGrowth;
    };
    const Row rows[] = {{0, 1.8f, 30.0f},      {1, 2.679f, 39.9f},    {2, 3.339f, 54.99f},
                        {3, 11.289f, 157.59f}, {4, 6.039f, 105.84f},  {5, 9.039f, 127.59f},
                        {7, 9.039f, 127.59f},  {-1, 9.039f, 127.59f}, {6, 9.039f, 127.59f}};
    CMuzzleFlash flash;  // a soldier's flash: kind 3 still gives the cannon's size
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nKind);
        flash.Fire(row.nKind);
        EXPECT_NEAR(flash.m_fStartSize, row.fStart, 1e-3f);
        EXPECT_NEAR(flash.m_fGrowth, row.fGrowth, 1e-3f);
        EXPECT_EQ(flash.m_fSize, flash.m_fStartSize);
        EXPECT_EQ(flash.m_nKind, row.nKind);
        EXPECT_TRUE(flash.IsActive());
        EXPECT_GE(flash.m_nVariant, 0);
        EXPECT_LT(flash.m_nVariant, 3);
        EXPECT_GE(flash.m_fAngle, 0.0f);
        EXPECT_LE(flash.m_fAngle, 360.0f);
    }
    // A new flash keeps its own values until a kind of the table is fired.
    CMuzzleFlash fresh;
    fresh.Fire(9);
    EXPECT_EQ(fresh.m_fStartSize, 10.0f);
    EXPECT_EQ(fresh.m_fGrowth, 500.0f);
    // The duration applies to the next fire, not to the burning one.
    fresh.SetDuration(0.25f);
    EXPECT_FLOAT_EQ(fresh.m_fRemaining, 0.1f);
    fresh.Fire(0);
    EXPECT_FLOAT_EQ(fresh.m_fRemaining, 0.25f);
}

TEST_F(FlashFixture, ARemainingTimeOfExactlyZeroPutsItOutAfterThatUpdate) {
    CMuzzleFlash flash;
    flash.Aim(CVector3(0.0f, 0.0f, 100.0f), CVector3(1.0f, 0.0f, 0.0f));
    flash.SetDuration(0.5f);
    flash.Fire(0);
    EXPECT_EQ(flash.Update(0.25f), 1);
    EXPECT_TRUE(flash.IsActive());
    EXPECT_EQ(flash.m_bVisible, 1);
    EXPECT_FLOAT_EQ(flash.m_fSize, 1.8f + 0.25f * 30.0f);
    EXPECT_FLOAT_EQ(flash.m_Box.min.x, -2.5f * flash.m_fSize);
    EXPECT_FLOAT_EQ(flash.m_Box.max.z, 100.0f + 2.5f * flash.m_fSize);
    EXPECT_EQ(flash.Update(0.25f), 1);
    EXPECT_EQ(flash.m_fRemaining, 0.0f);
    EXPECT_FALSE(flash.IsActive());
    EXPECT_EQ(flash.Update(0.25f), 0) << "an idle flash does not change";
    EXPECT_FLOAT_EQ(flash.m_fSize, 1.8f + 0.5f * 30.0f);
    EXPECT_EQ(flash.Render(&m_renderer, CMuzzleFlash::kModeOutside, 1), 0);
    EXPECT_TRUE(m_pack.GetBatches().empty());
}

TEST_F(FlashFixture, AFlashFiredWhileFramesTakeLongerThanItLastsIsDrawnInOneFrame) {
    // A fifth of a second a frame, twice the flash's tenth of a second: the frame after the shot
    // still shows the flash at half its life, the next one no longer.
    CMuzzleFlash flash;
    flash.Aim(CVector3(0.0f, 0.0f, 100.0f), CVector3(1.0f, 0.0f, 0.0f));
    flash.Fire(0);
    const float fDuration = flash.m_fDuration;
    ASSERT_EQ(flash.Update(0.2f), 1);
    EXPECT_TRUE(flash.IsActive());
    EXPECT_FLOAT_EQ(flash.m_fRemaining, 0.5f * fDuration);
    EXPECT_FLOAT_EQ(flash.m_fSize, flash.m_fStartSize + 0.5f * fDuration * flash.m_fGrowth);
    EXPECT_EQ(flash.Render(&m_renderer, CMuzzleFlash::kModeOutside, 0), 2);
    ASSERT_EQ(flash.Update(0.2f), 1);
    EXPECT_FALSE(flash.IsActive());
    // Fired again, it is drawn again.
    flash.Fire(0);
    ASSERT_EQ(flash.Update(0.2f), 1);
    EXPECT_TRUE(flash.IsActive());
}

TEST_F(FlashFixture, OutsideFlashFadesWithTheSquareOfTheElapsedFraction) {
    struct Row {
        float fRemaining;  // of a duration of 1
        std::uint32_t nByte;
    };
    const Row rows[] = {{1.0f, 255u}, {0.5f, 191u}, {0.0f, 0u}};  // x = 0, 0.5 and 1
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fRemaining);
        m_pack.Reset();
        CMuzzleFlash flash;
        flash.Aim(CVector3(0.0f, 0.0f, 100.0f), CVector3(1.0f, 0.0f, 0.0f));
        flash.SetDuration(1.0f);
        flash.Fire(1);
        ASSERT_EQ(flash.Update(0.0f), 1);
        flash.m_fRemaining = row.fRemaining;
        ASSERT_EQ(flash.Render(&m_renderer, CMuzzleFlash::kModeOutside, 0), 2);
        ASSERT_EQ(m_pack.GetUsedVertices(), 8u);
        const std::uint32_t k = row.nByte;
        for (std::uint32_t n = 0; n < 8; ++n) EXPECT_EQ(m_pack.GetVertices()[n].color, k << 24 | k << 16 | k << 8 | k);
    }
}

TEST_F(FlashFixture, OutsideFlashWritesTheSquareAndTheSideFlashIntoThePack) {
    CMuzzleFlash flash;
    CBaseTexture* const pOutside = reinterpret_cast<CBaseTexture*>(0x100);
    CBaseTexture* const pSide = reinterpret_cast<CBaseTexture*>(0x200);
    for (int n = 0; n < 3; ++n) {
        flash.m_pOutsideTextures[n] = pOutside + n;
        flash.m_pSideTextures[n] = pSide + n;
    }
    const CVector3 P(0.0f, 0.0f, 100.0f);
    flash.Aim(P, CVector3(2.0f, 0.0f, 0.0f));  // not unit length: the side flash normalises it
    flash.Fire(2);
    ASSERT_EQ(flash.Update(0.0f), 1);
    flash.m_fAngle = 0.0f;
    for (std::int16_t bOwnGroup : {0, 1}) {
        SCOPED_TRACE(bOwnGroup);
        m_pack.Reset();
        ASSERT_EQ(flash.Render(&m_renderer, CMuzzleFlash::kModeOutside, bOwnGroup), 2);
        EXPECT_EQ(m_pack.GetGroupCount(), bOwnGroup);
        const std::vector<SpriteBatch>& batches = m_pack.GetBatches();
        ASSERT_EQ(batches.size(), 2u);
        for (const SpriteBatch& b : batches) {
            EXPECT_EQ(b.nType, kSpriteQuads);
            EXPECT_EQ(b.nVertexCount, 4u);
            EXPECT_EQ(b.nSrcBlend, D3DBLEND_SRCCOLOR);
            EXPECT_EQ(b.nDestBlend, D3DBLEND_ONE);
            EXPECT_EQ(b.bGrouped, bOwnGroup);
        }
        EXPECT_EQ(batches[0].pTexture, pOutside + flash.m_nVariant);
        EXPECT_EQ(batches[1].pTexture, pSide + flash.m_nVariant);
        // Angle 0 with the view's right +x and up +y: the square of half-size 1.25 x size.
        const float w = 1.25f * flash.m_fSize;
        const SpriteVertex* v = m_pack.GetVertices();
        EXPECT_FLOAT_EQ(v[0].x, -w);
        EXPECT_FLOAT_EQ(v[0].y, w);
        EXPECT_FLOAT_EQ(v[3].x, w);
        EXPECT_FLOAT_EQ(v[3].y, -w);
        EXPECT_FLOAT_EQ(v[0].z, 100.0f);
        // The side flash runs 2w along the barrel (+x) and w across it: (1,0,0) x (0,0,1) = (0,-1,0).
        EXPECT_FLOAT_EQ(v[4].x, 2.0f * w);
        EXPECT_FLOAT_EQ(v[4].y, w);
        EXPECT_FLOAT_EQ(v[5].x, 0.0f);
        EXPECT_FLOAT_EQ(v[5].y, w);
        EXPECT_FLOAT_EQ(v[6].y, -w);
        EXPECT_FLOAT_EQ(v[7].y, -w);
        EXPECT_FLOAT_EQ(v[4].v, 1.0f);
        EXPECT_FLOAT_EQ(v[7].u, 1.0f);
    }
    // Straight along the view the side flash has no width, and no coordinate goes bad.
    m_pack.Reset();
    flash.Aim(P, CVector3(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(flash.Render(&m_renderer, CMuzzleFlash::kModeOutside, 0), 2);
    const SpriteVertex* v = m_pack.GetVertices();
    for (int n = 4; n < 8; ++n) EXPECT_TRUE(Finite(v[n])) << n;
    EXPECT_FLOAT_EQ(v[5].x, v[7].x);
    EXPECT_FLOAT_EQ(v[5].y, v[7].y);
    EXPECT_FLOAT_EQ(v[4].y, v[6].y);
    EXPECT_FLOAT_EQ(v[4].x, v[6].x);
    // Not visible, another mode, or idle: nothing at all.
    m_pack.Reset();
    flash.m_bVisible = 0;
    EXPECT_EQ(flash.Render(&m_renderer, CMuzzleFlash::kModeOutside, 1), 0);
    flash.m_bVisible = 1;
    EXPECT_EQ(flash.Render(&m_renderer, 2, 1), 0);
    EXPECT_EQ(flash.Render(&m_renderer, -1, 1), 0);
    EXPECT_TRUE(m_pack.GetBatches().empty());
    EXPECT_EQ(m_pack.GetGroupCount(), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
}

TEST_F(FlashFixture, FirstPersonFlashDrawsAtOnceAndRestoresTheBlendFactors) {
    CMuzzleFlash flash;
    flash.Aim(CVector3(0.0f, 0.0f, 10.0f), CVector3(0.0f, 0.0f, 1.0f));
    flash.Fire(0);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
    CMatrix4 moved;
    moved.m[3][0] = 5.0f;
    ASSERT_EQ(m_renderer.SetTransform(D3DTS_WORLD, &moved), D3D_OK);
    EXPECT_EQ(flash.Render(&m_renderer, CMuzzleFlash::kModeFirstPerson, 0), 2);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    EXPECT_STREQ(m_pLog->Draw(0).szMethod, "DrawPrimitiveUP");
    EXPECT_EQ(m_pLog->Draw(0).type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(m_pLog->Draw(0).nPrimitives, 2u);
    const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(0).state;
    EXPECT_EQ(s.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(s.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
    EXPECT_EQ(s.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(s.fvf, 0x142u);
    EXPECT_EQ(s.world.m[3][0], 0.0f) << "the square is in world space, whatever was set before";
    EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_TRUE(m_pack.GetBatches().empty()) << "not through the sprite pack";
}

TEST_F(FlashFixture, CannonReleasesOneParticlePerMillisecondEachFromItsOwnRelease) {
    CCannonFireEffect cannon;
    const CVector3 P(0.0f, 0.0f, 200.0f);
    const CVector3 D(0.0f, 0.0f, -1.0f);
    cannon.Start(P, D);
    EXPECT_EQ(cannon.m_bActive, 1);
    EXPECT_EQ(cannon.m_nReleased, 0);
    CParticle start[CCannonFireEffect::kReleased];
    for (int i = 0; i < CCannonFireEffect::kReleased; ++i) start[i] = cannon.m_Particles[i];
    EXPECT_FLOAT_EQ(start[0].m_fColor[0], 0.23f);
    EXPECT_FLOAT_EQ(start[8].m_fColor[0], 0.73f);
    EXPECT_FLOAT_EQ(start[14].m_fLife, 1.25f);
    // The member flash: kind 3, 0.13 s from its first shot on, at the muzzle along the barrel.
    EXPECT_TRUE(cannon.m_Flash.IsActive());
    EXPECT_EQ(cannon.m_Flash.m_nKind, 3);
    EXPECT_NEAR(cannon.m_Flash.m_fStartSize, 11.289f, 1e-3f);
    EXPECT_FLOAT_EQ(cannon.m_Flash.m_fRemaining, 0.13f);
    EXPECT_EQ(cannon.m_Flash.GetMuzzle().z, 200.0f);
    EXPECT_EQ(cannon.m_Flash.m_Transform.m[0][2], -1.0f);

    const float dt = 0.0105f;
    cannon.Update(dt);
    ASSERT_EQ(cannon.m_nReleased, 10);
    for (int i = 0; i < CCannonFireEffect::kReleased; ++i) {
        SCOPED_TRACE(i);
        const CParticle& p = cannon.m_Particles[i];
        if (i < 10) {
            const float fAdvance = dt - 0.001f * static_cast<float>(i + 1);
            const CVector3 vExpected = start[i].m_vPos.Add(start[i].m_vVelocity.Scale(fAdvance));
            EXPECT_NEAR(p.m_vPos.x, vExpected.x, 1e-3f);
            EXPECT_NEAR(p.m_vPos.z, vExpected.z, 1e-3f);
            EXPECT_NEAR(p.m_fLife, start[i].m_fLife - fAdvance, 1e-5f);
        } else {
            EXPECT_EQ(p.m_fLife, start[i].m_fLife) << "not released yet";
            EXPECT_EQ(p.m_vPos.z, start[i].m_vPos.z);
        }
    }
    EXPECT_NEAR(cannon.m_Flash.m_fRemaining, 0.13f - dt, 1e-6f);
    EXPECT_NEAR(cannon.m_FlashParticle.m_fLife, 0.26f - dt, 1e-6f);
    EXPECT_EQ(cannon.m_bVisible, 1);
    cannon.Update(dt);
    EXPECT_EQ(cannon.m_nReleased, 15);
    // Alive until the last smoke dies (at most 3.3 s), then idle.
    for (int n = 0; n < 400 && cannon.m_bActive != 0; ++n) cannon.Update(0.01f);
    EXPECT_EQ(cannon.m_bActive, 0);
}

TEST_F(FlashFixture, CannonOutOfViewStillDrawsItsFlashWhenTheFlashIsSeen) {
    CCannonFireEffect cannon;
    cannon.Start(CVector3(0.0f, 0.0f, 200.0f), CVector3(1.0f, 0.0f, 0.0f));
    cannon.Update(0.02f);
    ASSERT_EQ(cannon.m_bVisible, 1);
    ASSERT_EQ(cannon.m_Flash.m_bVisible, 1);
    cannon.Render(&m_renderer);
    ASSERT_EQ(m_pack.GetGroupCount(), 1);
    // Smoke and dust (one batch per texture slot in use), the flash's square and side, the sprite.
    const std::vector<SpriteBatch>& batches = m_pack.GetBatches();
    ASSERT_GE(batches.size(), 4u);
    EXPECT_EQ(batches.front().nSrcBlend, D3DBLEND_SRCALPHA);
    EXPECT_EQ(batches.front().nDestBlend, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(batches.back().nSrcBlend, D3DBLEND_SRCCOLOR);
    EXPECT_EQ(batches.back().nDestBlend, D3DBLEND_ONE);
    EXPECT_EQ(batches.back().nVertexCount, 4u) << "the flash sprite";
    EXPECT_EQ(m_pack.GetGroup(0)->batches.size(), batches.size()) << "all in the effect's one group";

    // The effect's box hidden, the flash's own box seen: the flash alone, in its own group.
    m_pack.Reset();
    cannon.m_bVisible = 0;
    cannon.Render(&m_renderer);
    ASSERT_EQ(m_pack.GetGroupCount(), 1);
    ASSERT_EQ(m_pack.GetBatches().size(), 2u);
    EXPECT_EQ(m_pack.GetBatches()[0].nSrcBlend, D3DBLEND_SRCCOLOR);
    // Neither seen: nothing.
    m_pack.Reset();
    cannon.m_Flash.m_bVisible = 0;
    cannon.Render(&m_renderer);
    EXPECT_TRUE(m_pack.GetBatches().empty());
}

TEST_F(FlashFixture, TheGluesCallsActOnTheEffects) {
    // The flash: fired, turned and placed; its light answers while it burns.
    CMuzzleFlash flash;
    EffectGlue::FireMuzzleFlash(&flash, 4, CVector3(1.0f, 2.0f, 3.0f), CVector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(flash.IsActive());
    EXPECT_EQ(flash.m_nKind, 4);
    EXPECT_EQ(flash.m_Transform.m[0][1], 1.0f);
    CVector3 vAt;
    float fSize = 0.0f;
    ASSERT_TRUE(EffectGlue::GetActiveFlash(&flash, &vAt, &fSize));
    EXPECT_EQ(vAt.z, 3.0f);
    EXPECT_NEAR(fSize, 6.039f, 1e-3f);
    (void)flash.Update(1.0f);
    (void)flash.Update(1.0f);
    EXPECT_FALSE(EffectGlue::GetActiveFlash(&flash, &vAt, &fSize));
    EXPECT_FALSE(EffectGlue::GetActiveFlash(nullptr, &vAt, &fSize));
    EffectGlue::FireMuzzleFlash(nullptr, 4, vAt, vAt);

    // The casing of a vehicle weapon.
    CShellEjector ejector;
    EffectGlue::ShellRecord shell;
    shell.vPosition = CVector3(5.0f, 6.0f, 7.0f);
    shell.vDirection = CVector3(1.0f, 0.0f, 0.0f);
    shell.fSize = 0.15f;
    shell.nItem = 4;
    EffectGlue::EjectShell(&ejector, shell);
    ASSERT_EQ(ejector.GetCount(), 1);
    const CShellCasing& casing = ejector.GetCasings().front();
    EXPECT_EQ(casing.m_nKind, CShellEjector::kKindVehicle);
    EXPECT_EQ(casing.m_nItem, 4);
    EXPECT_EQ(casing.m_vPos.y, 6.0f);
    EXPECT_FLOAT_EQ(casing.m_Orientation.m[1][1], 0.15f);
    EffectGlue::EjectShell(nullptr, shell);

    // The cannon effects: the first idle one of the pool, none when all are busy.
    EXPECT_FALSE(EffectGlue::StartCannonFire(CVector3(), CVector3(1.0f, 0.0f, 0.0f))) << "an empty pool";
    g_CannonFireEffects.Fill(&EffectOpsOf<CCannonFireEffect>(), 15, nullptr, nullptr);
    for (int n = 0; n < 15; ++n) ASSERT_TRUE(EffectGlue::StartCannonFire(CVector3(), CVector3(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(g_CannonFireEffects.CountActive(), 15);
    EXPECT_FALSE(EffectGlue::StartCannonFire(CVector3(), CVector3(1.0f, 0.0f, 0.0f)));
    g_CannonFireEffects.Release();
}

}  // namespace
