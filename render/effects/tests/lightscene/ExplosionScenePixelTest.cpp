// Real pixels (gl backend on llvmpipe, offscreen SDL) of a ground explosion in the regression scene:
// the effect manager built on the demo tree's installation with its pictures, an explosion started
// on the ground beside the crate and advanced frame by frame as the client does, and drawn over the
// level's triangles in flat grey under a pale sky. In its first tenth of a second bright fire stands
// above the hit point; once the fire has burnt out, dark smoke hangs above it, still there after a
// second and thinning, and by two seconds everything has gone. The frames are written under
// test-output/effects/.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "render/effects/BigExplosionEffect.h"
#include "render/effects/EffectManager.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/ExplosionEffect.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/effects/tests/LightFrameSupport.h"
#include "render/effects/tests/lightscene/EffectSceneFrame.h"

namespace {

constexpr UINT kBlastFrameSize = 160;
constexpr std::uint32_t kBlastGroundGrey = 0xFF404040u;
constexpr std::uint32_t kBlastSky = 0xFF8CA0B4u;
constexpr int kBlastSkyGreen = 0xA0;
constexpr float kBlastFrame = 1.0f / 60.0f;
constexpr float kBlastGatherRadius = 400.0f;

class ExplosionSceneFrame : public scene_test::EffectSceneFrame {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFrame("KvExplosionScenePixelTest", kBlastFrameSize));
        InitEffects();
        kv_srand(79);
        // On the ground 80 units east of the crate, seen from the south, from low down: whatever
        // stands more than 20 units above the hit point has the sky behind it.
        m_vHit = CVector3(testscene::kCratePosition[0] + 80.0f, testscene::kCratePosition[1],
                          testscene::kCratePosition[2]);
        m_vGather = m_vHit;
        LookAt(m_vHit.Add(CVector3(0.0f, 20.0f, -420.0f)), m_vHit.Add(CVector3(0.0f, 120.0f, 0.0f)), 3000.0f);
    }
    void TearDown() override {
        ReleaseEffects();
        g_fFrameTime = 0.0f;
        EffectSceneFrame::TearDown();
    }

    // Advances the effects by whole frames of 1/60 s until fSeconds have passed since the start.
    void RunUntil(float fSeconds) {
        g_fFrameTime = kBlastFrame;
        while (m_fTime + kBlastFrame * 0.5f < fSeconds) {
            UpdateEffects();
            m_fTime += kBlastFrame;
        }
    }
    // The level around the hit point in flat grey under the sky, then the effect pass with its
    // pictures modulated by the vertex colours; the frame is written as <test><strSuffix>.png.
    std::vector<std::uint32_t> DrawFrame(const std::string& strSuffix,
                                         std::uint32_t dwGround = kBlastGroundGrey,
                                         std::uint32_t dwSky = kBlastSky) {
        g_pSceneTree->RangeTest(m_vGather, kBlastGatherRadius, CSceneHirerachyTree::kRangeTriangles);
        [&] {
            ASSERT_NO_FATAL_FAILURE(light_frame_test::BeginFlatFrame(m_renderer, g_pSceneTree->m_RangePoints,
                                                                     dwGround, true, dwSky));
        }();
        light_frame_test::ModulateTexture(m_renderer);
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        RenderEffects();
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        return light_frame_test::EndFrame(m_renderer, light_frame_test::TestFrameName(strSuffix));
    }
    // The pixels the world points above the hit point land on, from fLow to fHigh units up, three
    // columns 25 units apart.
    std::vector<std::uint32_t> Above(const std::vector<std::uint32_t>& px, float fLow, float fHigh) const {
        std::vector<std::uint32_t> out;
        CMatrix4 viewProj;
        CMatrix4::Multiply(viewProj, m_renderer.m_matView, m_renderer.m_matProj);
        for (float fUp = fLow; fUp <= fHigh; fUp += 4.0f)
            for (float fSide : {-25.0f, 0.0f, 25.0f}) {
                const CVector4 c = viewProj.Transform(m_vHit.Add(CVector3(fSide, fUp, 0.0f)));
                const float fHalf = kBlastFrameSize * 0.5f;
                const float fCol = fHalf + c.x / c.w * fHalf, fRow = fHalf - c.y / c.w * fHalf;
                if (!(c.w > 0.0f && fCol >= 0.0f && fCol < kBlastFrameSize && fRow >= 0.0f &&
                      fRow < kBlastFrameSize))
                    continue;
                out.push_back(
                    px[static_cast<std::size_t>(fRow) * kBlastFrameSize + static_cast<std::size_t>(fCol)]);
            }
        return out;
    }
    static int BlastRed(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
    static int BlastGreen(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }

    CVector3 m_vHit;
    CVector3 m_vGather;  // where the ground is gathered around
    float m_fTime = 0.0f;
};

TEST_F(ExplosionSceneFrame, FireAboveTheHitPointFirstAndDarkSmokeAfterIt) {
    CExplosionEffect* pBlast = FindIdleEffect(g_ExplosionEffects);
    ASSERT_NE(pBlast, nullptr);
    ASSERT_NE(pBlast->m_pTextures[0], nullptr) << "the installed sprite pack's fire pictures";
    pBlast->m_fScale = 1.0f;
    pBlast->Start(m_vHit, CVector3(0.0f, 1.0f, 0.0f));

    RunUntil(0.05f);
    ASSERT_EQ(pBlast->m_bVisible, 1);
    const std::vector<std::uint32_t> fire = Above(DrawFrame("_Fire"), 10.0f, 110.0f);
    ASSERT_FALSE(fire.empty());
    int nBright = 0;
    for (std::uint32_t c : fire)
        if (BlastRed(c) >= 250 && BlastGreen(c) > kBlastSkyGreen + 40) ++nBright;
    EXPECT_GT(nBright, static_cast<int>(fire.size()) / 4) << "bright fire above the hit point";

    RunUntil(0.6f);
    for (const CParticle& p : pBlast->m_Fire) ASSERT_LE(p.m_fLife, 0.0f) << "the fire has burnt out";
    const std::vector<std::uint32_t> smoke = Above(DrawFrame("_Smoke"), 30.0f, 260.0f);
    ASSERT_FALSE(smoke.empty());
    int nDark = 0, nBrightLeft = 0, nDarkest = 255;
    for (std::uint32_t c : smoke) {
        if (BlastGreen(c) < kBlastSkyGreen - 50) ++nDark;
        if (BlastRed(c) >= 250) ++nBrightLeft;
        nDarkest = std::min(nDarkest, BlastGreen(c));
    }
    EXPECT_GT(nDark, 3) << "dark smoke above where the fire was";
    EXPECT_EQ(nBrightLeft, 0) << "no fire left";

    // After a second the smoke still hangs there, thinning as its puffs die.
    RunUntil(1.0f);
    const std::vector<std::uint32_t> later = Above(DrawFrame("_OneSecond"), 30.0f, 260.0f);
    int nDarkLater = 0, nDarkestLater = 255;
    for (std::uint32_t c : later) {
        if (BlastGreen(c) < kBlastSkyGreen - 20) ++nDarkLater;
        nDarkestLater = std::min(nDarkestLater, BlastGreen(c));
    }
    EXPECT_GT(nDarkLater, 3) << "smoke above the hit point after a second";
    EXPECT_GT(nDarkestLater, nDarkest) << "thinner than before";

    RunUntil(2.0f);
    EXPECT_EQ(pBlast->m_bActive, 0) << "over once its last particle died";
    const std::vector<std::uint32_t> after = Above(DrawFrame("_After"), 30.0f, 260.0f);
    for (std::uint32_t c : after) EXPECT_EQ(c & 0xFFFFFFu, kBlastSky & 0xFFFFFFu) << std::hex << c;
}

}  // namespace

namespace {

// What a frame of the bomb's blast shows: fire (warm and bright), and among the fire the deep
// orange and red of the flames' edges and the yellow of their cores; the red glow of fire dimmed
// near the eye, and a pale yellow where its light piles up; grey smoke (darker than the sky, not
// black, and without a tint); and the pixels of the frame's top eighth where the sky still shows,
// lit by the fire or dimmed by thin smoke but not blacked out.
struct BlastCounts {
    int nFire = 0, nDeep = 0, nYellow = 0, nGlow = 0, nPale = 0, nGreySmoke = 0, nBlack = 0, nTopSky = 0,
        nTop = 0;
};

BlastCounts CountBlast(const std::vector<std::uint32_t>& px, UINT nSide) {
    BlastCounts n;
    for (std::size_t i = 0; i < px.size(); ++i) {
        const int r = static_cast<int>((px[i] >> 16) & 0xFF), g = static_cast<int>((px[i] >> 8) & 0xFF),
                  b = static_cast<int>(px[i] & 0xFF);
        if (i < static_cast<std::size_t>(nSide) * nSide / 8) {
            ++n.nTop;
            // The sky showing through: thin smoke may dim it and fire may light it, but no channel
            // falls below half the sky's.
            const auto sky = [](int nShift) { return static_cast<int>((kBlastSky >> nShift) & 0xFF) / 2; };
            if (r >= sky(16) && g >= sky(8) && b >= sky(0)) ++n.nTopSky;
        }
        if (r >= 180 && r - b >= 100) {
            ++n.nFire;
            if (g <= r - 90) ++n.nDeep;
            if (g >= 150 && g >= r - 70) ++n.nYellow;
        }
        if (r >= 90 && r >= g + 25 && r >= b + 15) ++n.nGlow;
        if (r >= 180 && g >= 150 && b <= 150) ++n.nPale;
        if (std::max({r, g, b}) < 24) ++n.nBlack;
        if (g >= 40 && g <= kBlastSkyGreen - 25 && std::max({r, g, b}) - std::min({r, g, b}) <= 40)
            ++n.nGreySmoke;
    }
    return n;
}

std::string Describe(const BlastCounts& n) {
    return "fire " + std::to_string(n.nFire) + " deep " + std::to_string(n.nDeep) + " yellow " +
           std::to_string(n.nYellow) + " glow " + std::to_string(n.nGlow) + " pale " +
           std::to_string(n.nPale) + " grey smoke " + std::to_string(n.nGreySmoke) + " black " +
           std::to_string(n.nBlack) + " sky in the top eighth " + std::to_string(n.nTopSky) + "/" +
           std::to_string(n.nTop);
}

// The bomb's blast of scale 2.5 seen from where a player stands at the site, 20 units off at eye
// height, among its fire balls: a few frames in, their glow dimmed near his eye fills the view in
// red, with no pale yellow of piled-up light, and the sky shows above it rather than a black band;
// later grey smoke, not black, hangs over the site.
TEST_F(ExplosionSceneFrame, TheBombBlastSeenFromTheSiteShowsFlamesAndGreySmokeUnderTheSky) {
    CExplosionEffect* pBlast = FindIdleEffect(g_ExplosionEffects);
    ASSERT_NE(pBlast, nullptr);
    pBlast->m_fScale = 2.5f;
    pBlast->Start(m_vHit, CVector3(0.0f, 1.0f, 0.0f));
    LookAt(m_vHit.Add(CVector3(0.0f, 18.0f, -20.0f)), m_vHit.Add(CVector3(0.0f, 14.0f, 0.0f)), 3000.0f);
    constexpr int kFrame = static_cast<int>(kBlastFrameSize * kBlastFrameSize);

    RunUntil(0.1f);
    const BlastCounts fire = CountBlast(DrawFrame("_Fire"), kBlastFrameSize);
    SCOPED_TRACE(Describe(fire));
    EXPECT_GT(fire.nGlow, kFrame / 3) << "the fire's red glow over much of the view";
    EXPECT_LT(fire.nPale, kFrame / 100) << "no pale yellow of light piled up at the eye";
    EXPECT_GT(fire.nTopSky, fire.nTop * 3 / 4) << "the sky showing above the flames, not a black band";
    EXPECT_LT(fire.nBlack, fire.nGlow / 20) << "little black in the glow";

    RunUntil(0.5f);
    const BlastCounts smoke = CountBlast(DrawFrame("_Smoke"), kBlastFrameSize);
    SCOPED_TRACE(Describe(smoke));
    EXPECT_GT(smoke.nGreySmoke, kFrame / 10) << "grey smoke over the site";
    EXPECT_LT(smoke.nBlack, smoke.nGreySmoke / 4) << "little of it black";
}

}  // namespace

namespace {

// The level's grass and the sky low over it, as the demo map shows them.
constexpr std::uint32_t kGrass = 0xFF4E9A41u;
constexpr std::uint32_t kGrassSky = 0xFF82A8DEu;

// What a frame over grass shows: fire that reads as flames, red and orange (the grass's green plus
// little more), against a pale yellow wash where the fire's green piles up over the grass's; how
// much of the frame the fire or the wash covers; and the top eighth's sky, lit but not blacked out.
struct GrassBlastCounts {
    int nFlame = 0, nWash = 0, nTopSky = 0, nTop = 0, nGreySmoke = 0;
};

GrassBlastCounts CountOverGrass(const std::vector<std::uint32_t>& px, UINT nSide) {
    GrassBlastCounts n;
    const int nGrassGreen = static_cast<int>((kGrass >> 8) & 0xFF);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const int r = static_cast<int>((px[i] >> 16) & 0xFF), g = static_cast<int>((px[i] >> 8) & 0xFF),
                  b = static_cast<int>(px[i] & 0xFF);
        if (i < static_cast<std::size_t>(nSide) * nSide / 8) {
            ++n.nTop;
            const auto sky = [](int nShift) { return static_cast<int>((kGrassSky >> nShift) & 0xFF) / 2; };
            if (r >= sky(16) && g >= sky(8) && b >= sky(0)) ++n.nTopSky;
        }
        if (r >= 200 && g <= nGrassGreen + 40 && r - g >= 60) ++n.nFlame;
        if (r >= 200 && g >= 200 && b <= 150) ++n.nWash;
        if (g >= 40 && g <= 120 && std::max({r, g, b}) - std::min({r, g, b}) <= 40) ++n.nGreySmoke;
    }
    return n;
}

std::string Describe(const GrassBlastCounts& n) {
    return "flame " + std::to_string(n.nFlame) + " wash " + std::to_string(n.nWash) + " grey smoke " +
           std::to_string(n.nGreySmoke) + " sky in the top eighth " + std::to_string(n.nTopSky) + "/" +
           std::to_string(n.nTop);
}

// A player beside a blast over grass, 60 units off at eye height, a frame or two after it went off:
// the bomb's blast at its site (scale 2.5) and the big explosion of a charge or a vehicle (strength
// 1). The fire he stands in reads as red and orange flames, not a pale yellow wash over the grass,
// over the bomb's blast the sky stays lit rather than dirtied dark, and half a second on grey smoke
// hangs there.
TEST_F(ExplosionSceneFrame, BlastsBesideAPlayerOverGrassShowFlamesNotAYellowWash) {
    struct Case {
        const char* szName;
        bool bBig;
    };
    for (const Case& c : {Case{"_Site", false}, Case{"_Big", true}}) {
        SCOPED_TRACE(c.szName);
        LookAt(m_vHit.Add(CVector3(0.0f, 32.0f, -60.0f)), m_vHit.Add(CVector3(0.0f, 20.0f, 0.0f)), 3000.0f);
        const float fStart = m_fTime;
        if (c.bBig) {
            CBigExplosionEffect* pBig = FindIdleEffect(g_BigExplosionEffects);
            ASSERT_NE(pBig, nullptr);
            pBig->m_fStrength = 1.0f;
            pBig->Start(m_vHit.x, m_vHit.y, m_vHit.z);
        } else {
            CExplosionEffect* pBlast = FindIdleEffect(g_ExplosionEffects);
            ASSERT_NE(pBlast, nullptr);
            pBlast->m_fScale = 2.5f;
            pBlast->Start(m_vHit, CVector3(0.0f, 1.0f, 0.0f));
        }
        constexpr int kFrame = static_cast<int>(kBlastFrameSize * kBlastFrameSize);
        for (int nFrames : {1, 3, 6}) {
            RunUntil(fStart + static_cast<float>(nFrames) * kBlastFrame);
            const GrassBlastCounts n =
                CountOverGrass(DrawFrame(std::string(c.szName) + std::to_string(nFrames), kGrass, kGrassSky),
                               kBlastFrameSize);
            SCOPED_TRACE(std::to_string(nFrames) + " frames: " + Describe(n));
            EXPECT_GT(n.nFlame, kFrame / 10) << "red and orange flames";
            EXPECT_LT(n.nWash, n.nFlame / 2) << "flames, the pale yellow of their cores no wash over them";
            // The big explosion's black smoke columns rise in front of the sky from the start.
            if (!c.bBig) {
                EXPECT_GT(n.nTopSky, n.nTop / 2) << "the sky lit, not blacked out";
            }
        }
        RunUntil(fStart + 0.5f);
        const GrassBlastCounts smoke =
            CountOverGrass(DrawFrame(std::string(c.szName) + "_Smoke", kGrass, kGrassSky), kBlastFrameSize);
        SCOPED_TRACE(Describe(smoke));
        EXPECT_GT(smoke.nGreySmoke, kFrame / 20) << "grey smoke";
        RunUntil(fStart + 3.0f);
    }
}

}  // namespace
