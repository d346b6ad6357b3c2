// The frame text reader finds a text where it was painted on a busy background, at the in-game
// scale too, and nowhere else: not a different word, not outside the area asked about, not text in
// the background's own colour.
#include "game/client/tests/FrameText.h"

#include "tools/kvcontent/formats/FontFileWriter.h"

#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr UINT kW = 320, kH = 120;
// Indexed by coverage 0 to 3, with the same fractions as the reader's kLevel, so painted pixels
// blend by the share the reader expects.
constexpr float kAlpha[4] = {0.0f, 0x40 / 255.0f, 0xC4 / 255.0f, 1.0f};

// A background with a gradient and a fine pattern, as panels and the world give.
std::vector<std::uint32_t> BusyFrame() {
    std::vector<std::uint32_t> px(static_cast<size_t>(kW) * kH);
    for (UINT y = 0; y < kH; ++y)
        for (UINT x = 0; x < kW; ++x) {
            // Red runs from 40 to 119, green from 60 to 102 and blue from 90 to 149, so no channel
            // spills into the next when shifted together.
            const std::uint32_t r = 40 + x / 4, g = 60 + ((x ^ y) & 7) * 6, b = 90 + y / 2;
            px[y * kW + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    return px;
}

// Paints the coverage at (x0, y0), scaled by nearest texel, blended in the colour.
void Paint(std::vector<std::uint32_t>& px, const std::vector<std::uint8_t>& cov, int w, int h, int x0, int y0,
           float s, std::uint32_t color) {
    // Rounded up as the reader sizes its box at offset 0, so a width of 10 at scale 1.28 covers 13
    // pixels.
    const int W = static_cast<int>(std::ceil(static_cast<float>(w) * s)),
              H = static_cast<int>(std::ceil(static_cast<float>(h) * s));
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            // Column 5 at scale 1.28 gives 3.9 and takes texel 3; the min keeps rounding at the
            // last column inside the row.
            const int u = std::min(w - 1, static_cast<int>(static_cast<float>(i) / s));
            const int v = std::min(h - 1, static_cast<int>(static_cast<float>(j) / s));
            const float a = kAlpha[cov[static_cast<size_t>(v * w + u)] & 3];
            // Nothing is clipped here: the caller must pick a corner that keeps the scaled text
            // within kW x kH.
            std::uint32_t& d = px[static_cast<size_t>(y0 + j) * kW + static_cast<size_t>(x0 + i)];
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                // Coverage 1 of 240 over 90 gives 127.6, stored as 128; the pixel is written back
                // only after all three channels have been read from it.
                const float c = static_cast<float>((color >> shift) & 0xFF) * a +
                                static_cast<float>((d >> shift) & 0xFF) * (1.0f - a);
                out |= static_cast<std::uint32_t>(c + 0.5f) << shift;
            }
            d = out;
        }
}

class FrameTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bytes = formats::WriteFontFile({"Dodum", 13, false, 129, formats::AsciiCodes()});
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(m_tree.WriteFile("Data/Dodum13.fnt", bytes));
        // The reader skips this file instead of failing, which leaves the good font at index 0 for
        // Render.
        ASSERT_TRUE(m_tree.WriteFile("Data/broken.fnt", "\x05\x00"));
    }
    platform::testing::TempInstallTree m_tree;
};

TEST_F(FrameTextTest, FindsTheTextWherePaintedAndNothingElse) {
    const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
    ASSERT_EQ(reader.Fonts(), 1) << "the damaged font file is left out";
    std::vector<std::uint8_t> cov;
    int w = 0, h = 0;
    ASSERT_TRUE(reader.Render(0, "Create Room", cov, w, h));

    struct Case {
        float fScale;
        int x, y;
        std::uint32_t color;
    };
    for (const Case c :
         {Case{1.0f, 37, 21, 0xF0F0F0u}, Case{1.28f, 120, 60, 0xFFD040u}, Case{1.0f, 0, 0, 0x101010u}}) {
        SCOPED_TRACE(c.fScale);
        // A fresh background for each case, so text painted by an earlier one cannot be found.
        std::vector<std::uint32_t> px = BusyFrame();
        Paint(px, cov, w, h, c.x, c.y, c.fScale, c.color);
        const client_test::CFrameTextMatch m = reader.Find(px, kW, kH, "Create Room");
        ASSERT_TRUE(m.bFound);
        // One pixel of slack, because the scan returns the first place within tolerance, and the
        // scaled paint takes nearest texels where the reader expects filtered ones.
        EXPECT_NEAR(m.x, c.x, 1);
        EXPECT_NEAR(m.y, c.y, 1);
        // Scale 1.0 is tried first, so the 1.28 case also shows that the unscaled variant was
        // refused.
        EXPECT_FLOAT_EQ(m.fScale, c.fScale);
        EXPECT_LT(std::abs(static_cast<int>(m.dwColor & 0xFF) - static_cast<int>(c.color & 0xFF)), 20);
        // Another word, a word the painted one contains but longer, and the text outside the area.
        const client_test::CFrameTextMatch other = reader.Find(px, kW, kH, "Delete Room");
        EXPECT_FALSE(other.bFound) << other.x << "," << other.y << " scale " << other.fScale;
        EXPECT_FALSE(reader.Shows(px, kW, kH, "Create Rooms"));
        // A match needs its whole box inside the area, so starting right of the painted corner
        // rules it out even where scaled text reaches further than w.
        const RECT elsewhere = {c.x + w + 2, 0, static_cast<LONG>(kW), static_cast<LONG>(kH)};
        EXPECT_FALSE(reader.Shows(px, kW, kH, "Create Room", &elsewhere));
        EXPECT_TRUE(reader.Shows(px, kW, kH, "Room")) << "part of a drawn text is drawn";
    }
}

TEST_F(FrameTextTest, TextInTheBackgroundsColourOrMissingGlyphsIsNotRead) {
    const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
    std::vector<std::uint8_t> cov;
    int w = 0, h = 0;
    ASSERT_TRUE(reader.Render(0, "Ready", cov, w, h));
    std::vector<std::uint32_t> px(static_cast<size_t>(kW) * kH, 0xFF405060u);
    // Each channel is 2 off the ground, a distance of 6, far below the 90 that the scan asks of a
    // stroke's first pixel.
    Paint(px, cov, w, h, 50, 50, 1.0f, 0x425262u);
    EXPECT_FALSE(reader.Shows(px, kW, kH, "Ready")) << "a player cannot read text in the panel's own colour";
    // The lead byte is above 0x80, so both bytes form the code 0xC7D1; Render fails on it and the
    // font is passed over.
    EXPECT_FALSE(reader.Shows(px, kW, kH, "\xc7\xd1")) << "a Hangul syllable the font lacks";
    EXPECT_FALSE(reader.Shows(px, kW, kH, ".")) << "too few pixels to say anything";
    // Ten pixels against the 38,400 the size calls for: the search returns before reading any.
    EXPECT_FALSE(reader.Shows(std::vector<std::uint32_t>(10), kW, kH, "Ready"))
        << "a frame smaller than its size";
}

}  // namespace
