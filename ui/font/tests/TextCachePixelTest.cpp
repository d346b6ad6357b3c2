// Cached strings drawn on a real device (gl backend on llvmpipe): the four coverage levels reach
// the screen as alpha 0, 4, 12 and 15 of 15 in white, and clipping shows the end of a string with
// format 0x10 and its lower part with 0x80; "Hi" drawn through GUI::DrawText in the interface's
// normal font, as the content generator bakes it, lights the glyphs' pixels and nothing else.
#include "ui/font/GUITextCache.h"

#include "game/services/GUI.h"
#include "tools/kvcontent/formats/FontFileWriter.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUIFontData.h"
#include "ui/font/GUIText.h"
#include "ui/font/tests/FontFileFixture.h"

#include <kv/d3d8/D3D8.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Rectangle.h"
#include "engine/texture/tests/GlRenderer.h"

namespace {

constexpr UINT kTextFrameSize = 64;
constexpr int kTextGlyphSide = 8;

// Glyphs '0' to '3' of one coverage level each, and 'H': four rows of 3 over four rows of 1.
std::string LevelFontBytes() {
    std::string s = font_test::FontFileBytes({{'0', kTextGlyphSide, kTextGlyphSide, 0},
                                              {'1', kTextGlyphSide, kTextGlyphSide, 1},
                                              {'2', kTextGlyphSide, kTextGlyphSide, 2},
                                              {'3', kTextGlyphSide, kTextGlyphSide, 3}});
    const int side = kTextGlyphSide * kTextGlyphSide;
    s[0] = 5;                                      // five glyphs
    const uint32_t total = 5u * static_cast<uint32_t>(side);
    for (int i = 0; i < 4; ++i) s[2 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
    font_test::PutU16(s, 'H');
    s.push_back(static_cast<char>(kTextGlyphSide));
    s.push_back(static_cast<char>(kTextGlyphSide));
    s.append(static_cast<size_t>(side / 2), '\3');
    s.append(static_cast<size_t>(side / 2), '\1');
    return s;
}

// The real device of a 64-pixel frame, and one frame drawn with the interface's text states.
class TextPixelFixture : public ::testing::Test {
protected:
    void OpenDevice(const char* szTitle) {
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, szTitle, kTextFrameSize, D3DFMT_UNKNOWN));
    }
    void TearDown() override {
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
    }
    // Clears to black, runs draw inside the scene with alpha blending and point sampling, and
    // returns the back buffer's pixels.
    std::vector<std::uint32_t> DrawTextFrame(const std::function<void()>& draw) {
        EXPECT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        (void)m_renderer.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        (void)m_renderer.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        (void)m_renderer.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        draw();
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        (void)m_renderer.SetTexture(0, nullptr);
        return m_gl.ReadFrame(m_renderer);
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    platform::testing::TempInstallTree m_tree;
};

class TextCachePixelTest : public TextPixelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDevice("KvTextCachePixelTest"));
        ASSERT_TRUE(m_tree.WriteFile("Data/levels.fnt", LevelFontBytes()));
        ASSERT_EQ(m_font.Load(m_tree.NativePath("Data/levels.fnt").c_str(), "Dodum", 13, 1), 1);
        m_pCache = std::make_unique<CGUITextCache>(&m_renderer, 3);
    }
    void TearDown() override {
        m_pCache.reset();
        TextPixelFixture::TearDown();
    }

    // Draws the text at (8, 8) in the rectangle's clip with the interface's text states.
    std::vector<std::uint32_t> DrawFrame(const char* text, const CRectangle& rect, DWORD format) {
        CGUITextEntry* e = m_pCache->FindOrAdd(text, &m_font);
        m_pCache->EndFrame();
        return DrawTextFrame([&] { m_pCache->DrawEntry(rect, 1.0f, 0.0f, format, 0xFFFFFFFF, 0, e); });
    }
    static int Grey(const std::vector<std::uint32_t>& px, int x, int y) {
        return static_cast<int>((px.at(static_cast<size_t>(y) * kTextFrameSize + static_cast<size_t>(x)) >> 8) & 0xFF);
    }

    CGUIFontData m_font{nullptr};
    std::unique_ptr<CGUITextCache> m_pCache;
};

TEST_F(TextCachePixelTest, CoverageLevelsShowAsFourAlphaSteps) {
    const auto px = DrawFrame("0123", CRectangle(8, 8, 60, 60), 0);
    const int expected[4] = {0, 68, 204, 255};  // 0, 4, 12 and 15 of 15
    for (int level = 0; level < 4; ++level)
        for (int y = 8; y < 16; ++y)
            for (int x = 8 + level * 8; x < 16 + level * 8; ++x)
                ASSERT_NEAR(Grey(px, x, y), expected[level], 1) << "level " << level << " at " << x << "," << y;
    EXPECT_EQ(Grey(px, 40, 8), 0) << "nothing past the string";
    EXPECT_EQ(Grey(px, 8, 16), 0) << "nothing below the font's height";
}

TEST_F(TextCachePixelTest, ClippingShowsTheEndAndTheLowerPart) {
    // "0123" cut to 16 pixels: without 0x10 the start ("01"), with it the end ("23").
    auto px = DrawFrame("0123", CRectangle(8, 8, 24, 60), 0x10);
    EXPECT_NEAR(Grey(px, 9, 10), 204, 1);
    EXPECT_NEAR(Grey(px, 20, 10), 255, 1);
    EXPECT_EQ(Grey(px, 26, 10), 0);
    px = DrawFrame("0123", CRectangle(8, 8, 24, 60), 0);
    EXPECT_EQ(Grey(px, 9, 10), 0);
    EXPECT_NEAR(Grey(px, 20, 10), 68, 1);

    // "H" cut to 4 rows: its top rows (full) without 0x80, its bottom rows (level 1) with it.
    px = DrawFrame("H", CRectangle(8, 8, 60, 12), 0);
    EXPECT_NEAR(Grey(px, 10, 9), 255, 1);
    EXPECT_EQ(Grey(px, 10, 13), 0);
    px = DrawFrame("H", CRectangle(8, 8, 60, 12), 0x80);
    EXPECT_NEAR(Grey(px, 10, 9), 68, 1);
    EXPECT_EQ(Grey(px, 10, 13), 0);
}

// The normal interface font of the generated installation ("Dodum13.fnt"), drawn on the real device.
class NormalFontPixelTest : public TextPixelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDevice("KvNormalFontPixelTest"));
        const std::string bytes = formats::WriteFontFile({"Dodum", 13, false, 129, formats::AsciiCodes()});
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(m_tree.WriteFile("Data/Dodum13.fnt", bytes));
        m_pFont = std::make_unique<CGUIFont>(&m_renderer, nullptr);
        ASSERT_EQ(m_pFont->Load(m_tree.NativePath("Data/Dodum13.fnt").c_str(), "Dodum", 13, 1), 1);
    }
    void TearDown() override {
        m_pFont.reset();
        TextPixelFixture::TearDown();
    }

    std::unique_ptr<CGUIFont> m_pFont;
};

TEST_F(NormalFontPixelTest, HiLightsTheGlyphPixelsOfTheFontFileAndNothingElse) {
    constexpr int kLeft = 9, kTop = 11;
    CRectangle rect(kLeft, kTop, 60, 60);
    const std::vector<std::uint32_t> px = DrawTextFrame([&] {
        ASSERT_EQ(GUI::BeginText(&m_renderer), 1);
        GUI::DrawText(&rect, "Hi", m_pFont.get(), 255, 255, 255, 0, -1, -1, -1);
        GUI::EndText(&m_renderer);
    });
    ASSERT_EQ(px.size(), static_cast<size_t>(kTextFrameSize) * kTextFrameSize);

    // The expected frame: each glyph's coverage (0 to 3 as 0, 4, 12 and 15 of 15) side by side.
    CGUIFontData& data = *m_pFont->GetFontData();
    std::vector<int> want(px.size(), 0);
    const int levels[4] = {0, 68, 204, 255};
    int x0 = kLeft, nLit = 0;
    for (const char c : {'H', 'i'}) {
        const int nIndex = data.FindGlyph(static_cast<WORD>(c));
        ASSERT_GE(nIndex, 0);
        const GlyphRecord& g = data.GetGlyphs().at(static_cast<size_t>(nIndex));
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const BYTE c3 = data.GetCoverage().at(static_cast<size_t>(g.offset + y * g.width + x));
                want.at(static_cast<size_t>(kTop + y) * kTextFrameSize + static_cast<size_t>(x0 + x)) = levels[c3 & 3];
                nLit += c3 != 0 ? 1 : 0;
            }
        x0 += g.width;
    }
    ASSERT_GT(nLit, 10) << "the baked glyphs hold ink";
    for (int y = 0; y < static_cast<int>(kTextFrameSize); ++y)
        for (int x = 0; x < static_cast<int>(kTextFrameSize); ++x) {
            const int nGot = static_cast<int>((px[static_cast<size_t>(y) * kTextFrameSize + static_cast<size_t>(x)] >> 8) & 0xFF);
            ASSERT_NEAR(nGot, want[static_cast<size_t>(y) * kTextFrameSize + static_cast<size_t>(x)], 1)
                << "at " << x << "," << y;
        }
}

}  // namespace
