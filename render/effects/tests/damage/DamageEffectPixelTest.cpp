// Real pixels (gl backend on llvmpipe, offscreen SDL): the blood splashes and the hit arrow over a
// grey scene. The splash centres turn red, the arrow's bar stands at the screen centre turned
// towards the hit, and the grey stays where neither lies. The frame is written as
// test-output/effects/<test>.png for review.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/ImageWriter.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/options/GameOption.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/tests/damage/DamageEffectFakes.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kDamageFrameSize = 512;
constexpr int kDamageArrowSide = 64;

// An arrow's shaft pointing up: the middle eighth of the columns in the upper half of the picture,
// opaque white; the rest transparent.
std::uint32_t DamageArrowPixel(std::uint32_t x, std::uint32_t y) {
    const bool bShaft = x >= 28 && x < 36 && y < 32;
    return bShaft ? 0xFFFFFFFFu : 0x00000000u;
}

// The map's name picture of the round intro: opaque blue, told apart from the grey scene and from
// white.
constexpr std::uint32_t kBannerBlue = 0xFF2040C0u;
std::uint32_t BannerPixel(std::uint32_t, std::uint32_t) {
    return kBannerBlue;
}

class DamageEffectGlFrame : public datafs_test::InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvDamageEffectPixelTest", kDamageFrameSize, D3DFMT_UNKNOWN));
        effects_test::SetGameRenderer(&m_renderer);
        effects_test::LookDownZ(m_renderer);
        m_renderer.m_d3dsdBackBuffer.Width = m_renderer.m_d3dsdBackBuffer.Height = kDamageFrameSize;
        damage_fakes::Reset();
    }
    void TearDown() override {
        m_effect.ReleaseTextures();
        effects_test::SetGameRenderer(nullptr);
        effects_test::ClearView();
        for (const std::string& s : CInvalidCalls::Take()) ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        InstallFixture::TearDown();
    }
    // What the interface pass sets before the feedback draws: vertex colour times the texture.
    void UiStates() {
        CRenderer& r = m_renderer;
        (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
        (void)r.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        (void)r.SetRenderState(D3DRS_ALPHAREF, 0);
        (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    }
    std::uint32_t At(const std::vector<std::uint32_t>& px, int x, int y) const {
        return px.at(static_cast<std::size_t>(y) * kDamageFrameSize + static_cast<std::size_t>(x));
    }
    static int Channel(std::uint32_t argb, int nShift) { return static_cast<int>((argb >> nShift) & 0xFF); }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CDamageEffect m_effect;
};

TEST_F(DamageEffectGlFrame, BloodAndTheHitArrowOverAGreyScene) {
    WritePack("Texture/sprite.fpk",
              {{"Sprite\\BloodSplat1.dds", formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0xFFFFFFu, 64)},
               {"UI\\Temp\\Damaged1.dds", formats::WriteSpriteDds(kDamageArrowSide, &DamageArrowPixel)}});
    Install();
    ASSERT_EQ(m_effect.LoadTextures(&m_renderer), 1);
    g_Option.m_nEnableGore = 0;  // a white arrow, told apart from the red blood

    m_effect.Trigger(DAMAGEEFFECT_BLOOD, 0);
    m_effect.ShowHitDirection(0.0f, 0.0f, 1.0f);  // from the front: the arrow turned half round
    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    UiStates();
    // A quarter second in: the vignette is over, the splashes are at full strength and the arrow
    // at three quarters.
    (void)m_effect.Render(&m_renderer, 0.25f);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    g_Option.m_nEnableGore = 1;

    std::vector<std::uint32_t> px;
    UINT w = 0, h = 0;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(m_renderer.m_pd3dDevice.get(), px, w, h));
    ASSERT_EQ(w, kDamageFrameSize);
    const std::string file = platform::testing::TestOutputPath("effects", "DamageBloodAndHitArrow.png");
    EXPECT_TRUE(platform::testing::WritePixelsPng(platform::fs::NativeToWindows(file), w, h, px)) << file;

    // The shaft points up in the picture; turned half round it lies below the centre.
    const int c = static_cast<int>(kDamageFrameSize / 2);
    const std::uint32_t below = At(px, c, c + 128);
    EXPECT_GT(Channel(below, 8), 170) << std::hex << below;  // whitish: green near red, above grey
    EXPECT_GT(Channel(below, 0), 170) << std::hex << below;
    const auto UnderShaft = [c](int x, int y) { return x >= c - 40 && x < c + 40 && y >= c - 8; };
    int nChecked = 0;
    for (int n = 0; n < 4; ++n) {
        const int x = m_effect.GetSplashX(n), y = m_effect.GetSplashY(n);
        if (UnderShaft(x, y)) continue;
        const std::uint32_t p = At(px, x, y);
        EXPECT_GT(Channel(p, 16), 180) << n << std::hex << " " << p;
        EXPECT_LT(Channel(p, 8), 90) << n << std::hex << " " << p;
        ++nChecked;
    }
    EXPECT_GT(nChecked, 0);
    // Above the centre neither the shaft nor (far enough from every splash) the blood lies.
    bool bGreyFound = false;
    for (int y : {4, 20}) {
        for (int x : {4, 256, 508}) {
            bool bNearSplash = false;
            for (int n = 0; n < 4; ++n)
                bNearSplash |= std::abs(x - m_effect.GetSplashX(n)) < 130 && std::abs(y - m_effect.GetSplashY(n)) < 130;
            if (bNearSplash) continue;
            const std::uint32_t p = At(px, x, y);
            EXPECT_NEAR(Channel(p, 16), 0x80, 6) << x << "," << y << std::hex << " " << p;
            EXPECT_NEAR(Channel(p, 8), 0x80, 6) << x << "," << y << std::hex << " " << p;
            bGreyFound = true;
        }
    }
    EXPECT_TRUE(bGreyFound);
}

// The round intro shows the map's name picture in its banner place; once the level has gone (its
// picture released with the game's data) the intro draws nothing there, not a white block.
TEST_F(DamageEffectGlFrame, TheIntroBannerShowsTheMapPictureAndNothingWithoutIt) {
    WritePack("Texture/sprite.fpk", {{"UI\\Temp\\MapName.dds", formats::WriteSpriteDds(32, &BannerPixel)}});
    Install();
    std::unique_ptr<CTextureManager> pTextures(CreateTextureManager());
    ASSERT_NE(pTextures, nullptr);
    const int nPicture = pTextures->LoadTexture(&m_renderer, "UI\\Temp\\MapName.dds");
    ASSERT_GE(nPicture, 0);
    ASSERT_NE(pTextures->GetTexture(nPicture), nullptr);

    float rect[4];
    CDamageEffect::GetBannerRect(static_cast<float>(kDamageFrameSize), static_cast<float>(kDamageFrameSize), rect);
    const int cx = static_cast<int>(rect[0] + rect[2] / 2), cy = static_cast<int>(rect[1] + rect[3] / 2);
    const int nInsideX = static_cast<int>(rect[0]) + 4, nInsideY = static_cast<int>(rect[1]) + 4;
    struct Case {
        const char* szWhat;
        bool bPicture;
        std::uint32_t expected;
    };
    for (const Case& c : {Case{"with the map's picture", true, kBannerBlue},
                          Case{"after the level went", false, 0xFF808080u}}) {
        SCOPED_TRACE(c.szWhat);
        damage_fakes::Get().pMapName = c.bPicture ? pTextures->GetTexture(nPicture) : nullptr;
        m_effect.Trigger(DAMAGEEFFECT_INTRO, 0);
        ASSERT_EQ(m_effect.GetState(DAMAGEEFFECT_INTRO), 1);
        ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        UiStates();
        (void)m_effect.Render(&m_renderer, 0.05f);
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
        m_effect.Stop(DAMAGEEFFECT_INTRO);

        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        ASSERT_TRUE(platform::testing::ReadBackBuffer(m_renderer.m_pd3dDevice.get(), px, w, h));
        ASSERT_EQ(w, kDamageFrameSize);
        const std::string file = platform::testing::TestOutputPath(
            "effects", c.bPicture ? "DamageIntroBanner.png" : "DamageIntroWithoutPicture.png");
        EXPECT_TRUE(platform::testing::WritePixelsPng(platform::fs::NativeToWindows(file), w, h, px)) << file;
        for (const auto& at : {std::pair{cx, cy}, std::pair{nInsideX, nInsideY}}) {
            const std::uint32_t p = At(px, at.first, at.second);
            for (int nShift : {16, 8, 0})
                EXPECT_NEAR(Channel(p, nShift), Channel(c.expected, nShift), 8)
                    << at.first << "," << at.second << std::hex << " " << p;
        }
    }
    damage_fakes::Get().pMapName = nullptr;
    pTextures->Clear();
}

}  // namespace
