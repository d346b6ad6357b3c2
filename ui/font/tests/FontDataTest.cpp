// Font files: loading, refusing damaged files, measuring texts, and glyphs that the file lacks
// drawn through the system font (real FreeType faces of the setup's Debian fonts).
#include "ui/font/GUIFontData.h"
#include "ui/font/SystemGlyph.h"
#include "ui/font/tests/FontFileFixture.h"

#include <kv/testing/BackBufferPng.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using font_test::FontFileBytes;
using font_test::TestGlyph;
using font_test::ThreeGlyphsAndALead;

class FontDataTest : public ::testing::Test {
protected:
    // Writes the bytes as Data/<name> of the test tree and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(m_tree.WriteFile("Data/" + name, bytes));
        return m_tree.NativePath("Data/" + name);
    }
    // A font loaded from the fixture's glyphs.
    void LoadGlyphs(CGUIFontData& font, const std::vector<TestGlyph>& glyphs) {
        ASSERT_EQ(font.Load(Write("fixture.fnt", FontFileBytes(glyphs)).c_str(), "Dodum", 13, 1), 1);
    }

    platform::testing::TempInstallTree m_tree;
};

TEST_F(FontDataTest, TheFileGivesOffsetsHeightsWidthsAndTextWidths) {
    CGUIFontData font(nullptr);
    LoadGlyphs(font, ThreeGlyphsAndALead());
    ASSERT_EQ(font.GetGlyphCount(), 4);
    EXPECT_EQ(font.GetMaxHeight(), 5);
    const std::vector<int> offsets = {0, 6, 21, 37};
    for (size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(font.GetGlyphs()[i].offset, offsets[i]) << i;
    EXPECT_EQ(font.GetCoverage().size(), 51u);
    EXPECT_EQ(font.GetSystemFont().lfHeight, 13);
    EXPECT_EQ(font.GetSystemFont().lfWidth, 0);
    EXPECT_EQ(font.GetSystemFont().lfWeight, 400);
    EXPECT_STREQ(font.GetSystemFont().lfFaceName, "Dodum");

    struct Row {
        const char* text;
        int width;
    };
    const Row rows[] = {
        {"", 0},
        {"AB", 5},
        {"AB\xB0\xA1", 9},  // the double-byte character counts once
        {"A\xC7", 9},       // a lone lead byte at the end is lead x 256
        {"\xB0\xA1\xB0\xA1" "A", 10},
    };
    for (const Row& row : rows) EXPECT_EQ(font.GetTextWidth(row.text), row.width) << row.text;
    EXPECT_EQ(font.GetGlyphCount(), 4) << "measuring the file's characters draws nothing";

    std::vector<BYTE> bitmap(8 * 8, 0xEE);
    EXPECT_EQ(font.CopyGlyph(bitmap.data(), 8, 0x42, 8, 8), 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(bitmap[static_cast<size_t>(y * 8 + x)], (x < 3 && y < 5) ? 2 : 0xEE) << x << "," << y;
}

TEST_F(FontDataTest, DamagedFilesAreRefusedAndLeaveTheLoadedFontAsItWas) {
    const std::vector<TestGlyph> good = ThreeGlyphsAndALead();
    std::string outOfOrder = FontFileBytes({{0x42, 1, 1, 1}, {0x41, 1, 1, 1}});
    std::string repeated = FontFileBytes({{0x41, 1, 1, 1}, {0x41, 1, 1, 1}});
    std::string badCoverage = FontFileBytes({{0x41, 2, 2, 4}});
    std::string full = FontFileBytes(good);
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"empty", ""},
        {"header cut", full.substr(0, 5)},
        {"count larger than the file", FontFileBytes(good, 60000)},
        {"count one more", FontFileBytes(good, 5)},
        {"coverage size too small", FontFileBytes(good, -1, 50)},
        {"coverage size too large", FontFileBytes(good, -1, 52)},
        {"coverage size huge", FontFileBytes(good, -1, 0xFFFFFFF0)},
        {"codes out of order", outOfOrder},
        {"code repeated", repeated},
        {"coverage byte 4", badCoverage},
        {"ends inside a glyph", full.substr(0, full.size() - 3)},
        {"trailing bytes", full + "xy"},
    };
    CGUIFontData font(nullptr);
    LoadGlyphs(font, {{0x61, 3, 7, 3}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(font.Load(Write("damaged.fnt", row.bytes).c_str(), "Dodum", 13, 1), 0);
        ASSERT_EQ(font.GetGlyphCount(), 1);
        EXPECT_EQ(font.GetCodes()[0], 0x61);
        EXPECT_EQ(font.GetMaxHeight(), 7);
        EXPECT_EQ(font.GetCoverage().size(), 21u);
    }
    EXPECT_EQ(font.Load(m_tree.NativePath("Data/missing.fnt").c_str(), "Dodum", 13, 1), 0);
    EXPECT_EQ(font.Load(nullptr, "Dodum", 13, 1), 0);
    EXPECT_EQ(font.GetGlyphCount(), 1);
}

// The bytes of a glyph as the tables hold them.
std::vector<BYTE> GlyphBytes(CGUIFontData& font, WORD code) {
    const int i = font.FindGlyph(code);
    const GlyphRecord& g = font.GetGlyphs()[static_cast<size_t>(i)];
    const auto begin = font.GetCoverage().begin() + g.offset;
    return {begin, begin + g.width * g.height};
}

TEST_F(FontDataTest, MissingCharactersAreDrawnOnceAndInsertedInCodeOrder) {
    CGUIFontData font(nullptr);
    LoadGlyphs(font, ThreeGlyphsAndALead());
    std::vector<std::vector<BYTE>> before;
    for (WORD code : font.GetCodes()) before.push_back(GlyphBytes(font, code));

    // 'M' falls between 'B' and the syllable, '!' before everything, '~' and 0xFE00 after 'B' and
    // after the last glyph.
    for (WORD code : {WORD{'M'}, WORD{'!'}, WORD{0xFEA1}, WORD{'~'}}) {
        const int count = font.GetGlyphCount();
        EXPECT_GT(font.GetGlyphWidth(code), 0) << code;
        EXPECT_EQ(font.GetGlyphCount(), count + 1);
        EXPECT_EQ(font.GetGlyphWidth(code), font.GetGlyphs()[static_cast<size_t>(font.FindGlyph(code))].width);
        EXPECT_EQ(font.GetGlyphCount(), count + 1) << "a second use draws nothing new";
    }
    EXPECT_TRUE(std::is_sorted(font.GetCodes().begin(), font.GetCodes().end()));
    EXPECT_EQ(std::adjacent_find(font.GetCodes().begin(), font.GetCodes().end()), font.GetCodes().end());
    EXPECT_EQ(font.GetCodes().front(), '!');
    EXPECT_EQ(font.GetCodes().back(), 0xFEA1);
    EXPECT_EQ(font.GetMaxHeight(), 5) << "system glyphs do not raise the line height";
    const std::vector<WORD> fileCodes = {0x41, 0x42, 0xB0A1, 0xC700};
    for (size_t i = 0; i < fileCodes.size(); ++i) EXPECT_EQ(GlyphBytes(font, fileCodes[i]), before[i]) << i;
    // The slack after each system glyph keeps the coverage size the sum plus three per glyph.
    size_t sum = 0;
    for (const GlyphRecord& g : font.GetGlyphs()) sum += static_cast<size_t>(g.width) * g.height;
    EXPECT_EQ(font.GetCoverage().size(), sum + 4 * CGUIFontData::kSystemGlyphSlack);
}

TEST_F(FontDataTest, AnEmptyFontHasHeightZeroAndDrawsEveryCharacterThroughTheSystemFont) {
    CGUIFontData font(nullptr);
    LoadGlyphs(font, {});
    EXPECT_EQ(font.GetMaxHeight(), 0);
    EXPECT_EQ(font.GetTextWidth(""), 0);
    EXPECT_GT(font.GetTextWidth("Hi"), 0);
    EXPECT_EQ(font.GetGlyphCount(), 2);
    EXPECT_EQ(font.GetCodes()[0], 'H');
    // With height 0 the copy writes no row.
    BYTE cell[4] = {9, 9, 9, 9};
    EXPECT_GT(font.CopyGlyph(cell, 4, 'H', 4, 1), 0);
    EXPECT_EQ(cell[0], 9);
}

TEST_F(FontDataTest, AHangulSyllableMissingFromTheFileIsRasterisedUnderTheKoreanLayout) {
    HKL korean = LoadKeyboardLayoutA("00000412", 0);
    ASSERT_NE(korean, nullptr);
    HKL previous = ActivateKeyboardLayout(korean, 0);
    CGUIFontData font(nullptr);
    LoadGlyphs(font, {{0x41, 2, 10, 1}});
    ActivateKeyboardLayout(previous, 0);
    EXPECT_EQ(font.GetSystemFont().lfCharSet, 129);

    const WORD syllable = 0xC7D1;  // a common syllable of code page 949
    const int width = font.GetGlyphWidth(syllable);
    EXPECT_GT(width, 0);
    const std::vector<BYTE> bytes = GlyphBytes(font, syllable);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](BYTE b) { return b <= 3; }));
    EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](BYTE b) { return b == 3; }))
        << "the syllable's strokes cover whole pixels";
    // A glyph taller than the font's height copies only the font's rows.
    std::vector<BYTE> cell(static_cast<size_t>(width) * 40, 0xEE);
    (void)font.CopyGlyph(cell.data(), width, syllable, width, 40);
    for (int y = 10; y < 40; ++y) EXPECT_EQ(cell[static_cast<size_t>(y * width)], 0xEE) << y;
}

}  // namespace

// Korean text in the interface font at the screens' size reads as solid strokes: most of a stroke's
// pixels sit at the top levels, not at the faint quarter. The line goes to test-output/fonts/ for a
// person to look at, four times enlarged.
TEST(SystemGlyphLevels, HangulStrokesAreMostlySolid) {
    EXPECT_EQ(CoverageLevel(0), 0);
    EXPECT_EQ(CoverageLevel(10), 0);
    EXPECT_EQ(CoverageLevel(128), 3) << "a pixel a stroke mostly covers is full";
    EXPECT_EQ(CoverageLevel(255), 3);
    EXPECT_LT(CoverageLevel(40), CoverageLevel(100));

    LOGFONTA font{};
    font.lfHeight = 13;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = 129;
    font.lfQuality = ANTIALIASED_QUALITY;
    std::strncpy(font.lfFaceName, "Dodum", LF_FACESIZE - 1);
    // "한국어 글꼴 아이디 저장" in code page 949, one glyph a character as the font files keep them.
    const std::string text =
        "\xC7\xD1\xB1\xB9\xBE\xEE \xB1\xDB\xB2\xC3 \xBE\xC6\xC0\xCC\xB5\xF0 \xC0\xFA\xC0\xE5";
    std::vector<CSystemGlyph> glyphs;
    int nWidth = 0, nHeight = 0;
    for (std::size_t i = 0; i < text.size();) {
        const int nBytes = (static_cast<unsigned char>(text[i]) & 0x80) != 0 ? 2 : 1;
        CSystemGlyph g;
        RasterizeSystemGlyph(nullptr, font, text.data() + i, nBytes, g);
        nWidth += g.width;
        nHeight = std::max(nHeight, g.height);
        glyphs.push_back(std::move(g));
        i += static_cast<std::size_t>(nBytes);
    }
    ASSERT_GT(nWidth, 0);
    int anLevels[4] = {};
    constexpr int kScale = 4;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(nWidth * kScale) * (nHeight * kScale), 0xFF202830u);
    int nX = 0;
    constexpr std::uint32_t kShade[4] = {0xFF202830u, 0xFF5A5F66u, 0xFFC8CACCu, 0xFFFFFFFFu};
    for (const CSystemGlyph& g : glyphs) {
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int nLevel = std::min<int>(g.coverage[static_cast<std::size_t>(y * g.width + x)], 3);
                ++anLevels[nLevel];
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        picture[static_cast<std::size_t>((y * kScale + dy) * nWidth * kScale + (nX + x) * kScale + dx)] =
                            kShade[nLevel];
            }
        nX += g.width;
    }
    const int nInk = anLevels[1] + anLevels[2] + anLevels[3];
    ASSERT_GT(nInk, 100) << "the line has strokes";
    // Cut evenly into quarters, about a quarter of the ink lands on the faint level and the strokes
    // break up; solid strokes leave the faint level to their edges.
    EXPECT_GT(anLevels[3] + anLevels[2], nInk * 85 / 100)
        << "faint " << anLevels[1] << ", three quarters " << anLevels[2] << ", full " << anLevels[3];
    EXPECT_LT(anLevels[1] * 6, nInk) << "faint " << anLevels[1] << " of " << nInk;
    const std::string png = kvcontent::WritePng(static_cast<std::uint32_t>(nWidth * kScale),
                                                static_cast<std::uint32_t>(nHeight * kScale), picture, false);
    EXPECT_TRUE(platform::testing::WriteBytes(platform::testing::TestOutputPath("fonts", "hangul-dodum13.png"), png));
}
