// Real pixels (gl backend on llvmpipe, offscreen SDL) of the hits' and the rotor's effects in the
// regression scene, built by InitEffects from the installed pictures and drawn by RenderEffects
// over the level's triangles in flat grey: a metal impact on the crate's top adds bright pixels at
// the hit, a blood burst on the crate shows red ones, and a helicopter's dust wind over the basin's
// water leaves a white ring with the water inside it untouched once its spray has died. The frames
// are written under test-output/effects/.
#include <kv/d3d8/D3D8.h>

#include <string>
#include <vector>

#include "engine/services/GameGlobals.h"
#include "physics/services/GlueEffects.h"
#include "render/effects/BloodEffect.h"
#include "render/effects/BulletImpactEffect.h"
#include "render/effects/DustWindEffect.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/effects/tests/LightFrameSupport.h"
#include "render/effects/tests/lightscene/EffectSceneFrame.h"

namespace {

constexpr UINT kHitFrameSize = 96;
constexpr std::uint32_t kHitGrey = 0xFF404040u;
constexpr int kHitGreyLevel = 0x40;
const CVector3 kHitCrateTop(testscene::kCratePosition[0], 16.0f, testscene::kCratePosition[2]);
const CVector3 kHitBasin(testscene::kBasinStart[0], testscene::kWaterHeight, testscene::kBasinStart[2]);

int RedOf(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int GreenOf(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}

class HitSceneFrame : public scene_test::EffectSceneFrame {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFrame("KvHitPixelTest", kHitFrameSize));
        InitEffects();
        ASSERT_NE(g_pSpritePack, nullptr);
    }
    void TearDown() override {
        ReleaseEffects();
        EffectSceneFrame::TearDown();
    }

    // Advances the effects by nSteps frames of 1/60 s as the frame does.
    static void Step(int nSteps) {
        for (int n = 0; n < nSteps; ++n) {
            g_fFrameTime = 1.0f / 60.0f;
            UpdateEffects();
        }
        g_fFrameTime = 0.0f;
    }
    // The level's triangles around vCentre in flat grey, then the effect pass as the pass
    // sequence leaves it (blending on, no culling, the texture modulated by the vertex colour), and
    // the frame's pixels, also written as <test>.png.
    std::vector<std::uint32_t> DrawFrame(const CVector3& vCentre, float fRadius) {
        g_pSceneTree->RangeTest(vCentre, fRadius, CSceneHirerachyTree::kRangeTriangles);
        [&] {
            ASSERT_NO_FATAL_FAILURE(
                light_frame_test::BeginFlatFrame(m_renderer, g_pSceneTree->m_RangePoints, kHitGrey, true));
        }();
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        RenderEffects();
        return light_frame_test::EndFrame(m_renderer, light_frame_test::TestFrameName());
    }
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, const CVector3& v) const {
        return light_frame_test::PixelAt(m_renderer, px, kHitFrameSize, v);
    }

};

TEST_F(HitSceneFrame, MetalImpactOnTheCrateAddsBrightPixelsAtTheHit) {
    CBulletImpactEffect* pImpact = FindIdleEffect(g_BulletImpactEffects);
    ASSERT_NE(pImpact, nullptr);
    for (int n = 0; n < 3; ++n) ASSERT_NE(pImpact->m_pTextures[n], nullptr) << "the installed flash " << n;
    LookAt(kHitCrateTop.Add(CVector3(0.0f, 40.0f, -50.0f)), kHitCrateTop);
    pImpact->Start(kHitCrateTop.x, kHitCrateTop.y, kHitCrateTop.z, 0.0f, 1.0f, 0.0f, CBulletImpactEffect::kMaterialMetal);
    Step(1);
    ASSERT_EQ(pImpact->m_bVisible, 1);
    const std::vector<std::uint32_t> px = DrawFrame(kHitCrateTop, 200.0f);
    const std::uint32_t hit = PixelAt(px, kHitCrateTop.Add(CVector3(0.0f, 0.5f, 0.0f)));
    EXPECT_GT(GreenOf(hit), kHitGreyLevel + 100) << std::hex << hit;
    EXPECT_GT(RedOf(hit), kHitGreyLevel + 100) << std::hex << hit;
    // Well beside the crate the ground keeps its grey.
    EXPECT_EQ(GreenOf(PixelAt(px, kHitCrateTop.Add(CVector3(40.0f, -16.0f, 0.0f)))), kHitGreyLevel);
}

TEST_F(HitSceneFrame, BloodBurstOnTheCrateShowsRed) {
    CBloodEffect* pBlood = FindIdleEffect(g_BloodEffects);
    ASSERT_NE(pBlood, nullptr);
    ASSERT_NE(pBlood->m_pCoreTexture, nullptr);
    const CVector3 vHit = kHitCrateTop.Add(CVector3(0.0f, -6.0f, -8.0f));  // the crate's face towards the eye
    LookAt(vHit.Add(CVector3(0.0f, 10.0f, -60.0f)), vHit);
    pBlood->Start(vHit.x, vHit.y, vHit.z, 0.0f, 0.0f, -1.0f, 1);
    Step(2);
    ASSERT_EQ(pBlood->m_bVisible, 1);
    const std::vector<std::uint32_t> px = DrawFrame(kHitCrateTop, 200.0f);
    const std::uint32_t core = PixelAt(px, pBlood->m_Core.m_vPos);
    EXPECT_GT(RedOf(core), GreenOf(core) + 60) << std::hex << core;
    EXPECT_GT(RedOf(core), kHitGreyLevel + 40) << std::hex << core;
}

TEST_F(HitSceneFrame, RotorDustOverTheBasinLeavesAWhiteRingOnTheWater) {
    // The first helicopter's instance, as the level loader hands it out.
    auto* pDust = static_cast<CDustWindEffect*>(g_DustWindEffects.GetInstance(0));
    ASSERT_NE(pDust, nullptr);
    ASSERT_NE(pDust->m_pWakeTexture, nullptr);
    // Straight down on the water from above; the visibility is taken as the effects update.
    LookAt(kHitBasin.Add(CVector3(0.0f, 500.0f, 1.0f)), kHitBasin);
    EffectGlue::StartDust(pDust);
    EffectGlue::SetDustLook(pDust, 1.0f, 1.0f, true);
    EffectGlue::SetDustPosition(pDust, kHitBasin);
    Step(20);  // the first ring leaves after 0.3 s
    EffectGlue::StopDust(pDust);
    Step(20);  // the spray lives 0.31 s at most; the ring 0.9 s
    int nRing = -1;
    for (int r = 0; r < CDustWindEffect::kRingCount; ++r)
        if (pDust->m_fRingLives[r] > 0.4f) nRing = r;
    ASSERT_GE(nRing, 0);
    for (const CParticle& p : pDust->m_Particles) ASSERT_FALSE(p.m_fLife > 0.0f);
    ASSERT_EQ(pDust->m_bVisible, 1);
    const std::vector<std::uint32_t> px = DrawFrame(kHitBasin, 500.0f);
    // The picture's band lies at two thirds of the square's half side.
    const float fBand = pDust->m_fRingSizes[nRing] * 0.5f * (2.0f / 3.0f);
    const CVector3& d = pDust->m_vRingDirections[nRing];
    const CVector3 vCentre = pDust->m_vRingPositions[nRing];
    for (float fSide : {1.0f, -1.0f}) {
        const std::uint32_t band = PixelAt(px, vCentre.Add(d.Scale(fSide * fBand)));
        EXPECT_GT(GreenOf(band), kHitGreyLevel + 80) << fSide << " " << std::hex << band;
        EXPECT_NEAR(RedOf(band), GreenOf(band), 12) << "white, not tinted";
    }
    EXPECT_NEAR(GreenOf(PixelAt(px, vCentre)), kHitGreyLevel, 2) << "clear inside the ring";
}

}  // namespace
