// Real pixels (gl backend on llvmpipe, offscreen SDL): the crosshair's red point lands on the
// screen's centre pixel with its four arms around it, and a digit glyph's cell of the 32 x 32 glyph
// atlas lands texel for pixel where DrawDigits puts it.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/BackBufferPng.h>

#include <cstdint>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/leveldata/LevelFlags.h"
#include "physics/services/GlueGame.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/Overlays.h"
#include "render/passes/tests/OverlayFakes.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"

namespace {

// Draws through a real device into a small square frame and compares the pixels read back with
// exact colours. SetUp opens the window, fills a glyph atlas and hands it to the overlay fakes as
// the Number picture. A test then calls BeginFrame, draws, and takes the pixels from EndFrame,
// looking them up with Pixel. TearDown undoes the setup in an order that keeps the device open
// until the texture is let go.
constexpr UINT kOverlayFrameSize = 64;
constexpr UINT kGlyphAtlasSide = 32;
constexpr std::uint32_t kOverlayClear = 0xFF000000u;
// Green is neither a checker colour nor the clear colour, so a sample taken outside the glyph's
// cell shows up as a mismatch.
constexpr std::uint32_t kOtherGlyphs = 0xFF00FF00u;

// Glyph 5's cell (texels 7 to 13, 10 to 19): a checker of white and blue, white at its top left.
std::uint32_t GlyphFiveTexel(int nColumn, int nRow) {
    // Column 0, row 0 is white and column 1, row 0 is blue. Direct neighbours always differ, so a
    // shift by one pixel along either axis fails the comparison.
    return ((nColumn + nRow) % 2 == 0) ? 0xFFFFFFFFu : 0xFF0000FFu;
}

class OverlayPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside Open only leaves Open itself; the wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(
            m_gl.Open(m_renderer, "KvOverlayPixelTest", kOverlayFrameSize, D3DFMT_UNKNOWN));
        m_renderer.m_d3dsdBackBuffer.Width = kOverlayFrameSize;
        m_renderer.m_d3dsdBackBuffer.Height = kOverlayFrameSize;
        effects_test::SetGameRenderer(&m_renderer);
        overlay_fakes::Reset();
        ASSERT_EQ(m_renderer.CreateTexture(kGlyphAtlasSide, kGlyphAtlasSide, 1, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_MANAGED, &m_glyphs),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(m_glyphs.LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < kGlyphAtlasSide; ++y) {
            // Pitch counts bytes and may exceed the 32 * 4 = 128 bytes of a row, so the row
            // address is worked out on a byte pointer before the cast.
            auto* pRow =
                reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < kGlyphAtlasSide; ++x)
                pRow[x] = (x >= 7 && x < 14 && y >= 10 && y < 20)
                              ? GlyphFiveTexel(static_cast<int>(x) - 7, static_cast<int>(y) - 10)
                              : kOtherGlyphs;
        }
        ASSERT_EQ(m_glyphs.UnlockRect(0), D3D_OK);
        // Must come after the Reset above, which would set this picture back to null.
        overlay_fakes::SetHudPicture(OverlayServices::HudPicture::Number, &m_glyphs);
    }
    void TearDown() override {
        // The fakes hold a bare pointer to m_glyphs, so it is cleared before the texture is
        // detached.
        overlay_fakes::Reset();
        effects_test::SetGameRenderer(nullptr);
        // m_glyphs is a member and outlives this method, so it has to give up its texture here,
        // before Close.
        m_glyphs.Attach(nullptr);
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
    }
    void BeginFrame() {
        ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, kOverlayClear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        (void)m_renderer.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        (void)m_renderer.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Filtering between texels would mix neighbouring checker colours and break the exact
        // comparisons.
        texture_test::PointSampledModulate(m_renderer);
    }
    std::vector<std::uint32_t> EndFrame() {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        (void)m_renderer.SetTexture(0, nullptr);
        return m_gl.ReadFrame(m_renderer);
    }
    // Rows lie one after another, so (32, 32) is entry 32 * 64 + 32 = 2080. Alpha is forced to 255
    // so that only the colour is compared.
    static std::uint32_t Pixel(const std::vector<std::uint32_t>& px, int x, int y) {
        return px.at(static_cast<std::size_t>(y) * kOverlayFrameSize + static_cast<std::size_t>(x)) |
               0xFF000000u;
    }

    // Members are destroyed in reverse order, so the renderer declared first goes last.
    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CTexture m_glyphs;
};

TEST_F(OverlayPixelTest, CrossHairPointIsTheCentrePixelWithItsArmsAround) {
    g_bLevelLoaded.store(1);
    g_pLocalChar = nullptr;
    g_pLocalRideUnit = nullptr;
    g_bShowCrosshair = true;
    g_bZoomed = false;
    // With a spread of 3, the samples 8 pixels from the centre fall on the arms and those 1 pixel
    // away fall in the gap.
    g_fCrosshairSpread = 3.0f;
    ASSERT_NO_FATAL_FAILURE(BeginFrame());
    Render::RenderCrossHair();
    const std::vector<std::uint32_t> px = EndFrame();
    // Put back before the size check, since a failed ASSERT leaves the test at once and would
    // carry these values into the next one.
    g_bLevelLoaded.store(0);
    g_fCrosshairSpread = 0.0f;
    ASSERT_EQ(px.size(), kOverlayFrameSize * kOverlayFrameSize);
    EXPECT_EQ(Pixel(px, 32, 32), 0xFFFF0000u);
    // Each arm lies 3 to 13 pixels from the centre, white at alpha 191 over black.
    for (const auto& p : {std::pair{24, 32}, std::pair{40, 32}, std::pair{32, 24}, std::pair{32, 40}})
        EXPECT_EQ(Pixel(px, p.first, p.second), 0xFFBFBFBFu) << p.first << ", " << p.second;
    // The gap stays clear, and so does everything off the two lines.
    for (const auto& p : {std::pair{31, 32}, std::pair{33, 32}, std::pair{32, 31}, std::pair{32, 33},
                          std::pair{28, 28}, std::pair{36, 40}})
        EXPECT_EQ(Pixel(px, p.first, p.second), kOverlayClear) << p.first << ", " << p.second;
}

TEST_F(OverlayPixelTest, DigitCellLandsTexelForPixel) {
    ASSERT_NO_FATAL_FAILURE(BeginFrame());
    (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Pixel (20, 30) should show atlas texel (7, 10) and pixel (26, 39) texel (13, 19). White as
    // the colour leaves the texels unchanged when modulated.
    DrawDigits(20.0f, 30.0f, 5, false, 0xFFFFFFFFu, 1.0f, false);
    const std::vector<std::uint32_t> px = EndFrame();
    ASSERT_EQ(px.size(), kOverlayFrameSize * kOverlayFrameSize);
    // Every pixel of the 7 x 10 cell and a one-pixel ring around it.
    for (int y = 29; y <= 40; ++y) {
        for (int x = 19; x <= 27; ++x) {
            const bool bInside = x >= 20 && x < 27 && y >= 30 && y < 40;
            const std::uint32_t expected = bInside ? GlyphFiveTexel(x - 20, y - 30) : kOverlayClear;
            // Stops at the first wrong pixel, as a shifted glyph would otherwise report dozens of
            // the 108 checked.
            ASSERT_EQ(Pixel(px, x, y), expected) << "pixel (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
