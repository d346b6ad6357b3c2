// Laying texts out with a fixed-width font (7-pixel glyphs, height 13) on the recording device:
// single-line alignment and clipping, wrapped lines, shadow copies, colours from the text calls,
// the queue's limit, and the text bracket.
#include "ui/font/GUIFont.h"

#include "game/services/GUI.h"
#include "ui/font/GUIFontData.h"
#include "ui/font/GUIText.h"
#include "ui/font/tests/FontFileFixture.h"

#include <kv/testing/TempInstallTree.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/texture/tests/RecordRenderer.h"

namespace {

using font_test::FontFileBytes;
using font_test::TestGlyph;

constexpr int kLayoutGlyph = 7;
constexpr int kLayoutHeight = 13;

class FontLayoutTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        std::vector<TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, kLayoutGlyph, kLayoutHeight, 3});
        glyphs.push_back({'\n', kLayoutGlyph, kLayoutHeight, 3});  // a line feed must never be measured in
        glyphs.push_back({0xB0A1, 2 * kLayoutGlyph, kLayoutHeight, 3});  // one two-byte character
        std::sort(glyphs.begin(), glyphs.end(), [](const TestGlyph& a, const TestGlyph& b) { return a.code < b.code; });
        ASSERT_TRUE(m_tree.WriteFile("Data/fixed.fnt", FontFileBytes(glyphs)));
        ASSERT_TRUE(m_tree.WriteFile("Data/none.fnt", FontFileBytes({})));
        m_pFont = std::make_unique<CGUIFont>(&m_renderer, nullptr);
        ASSERT_EQ(m_pFont->Load(m_tree.NativePath("Data/fixed.fnt").c_str(), "Dodum", 13, 1), 1);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)m_renderer.EndScene();
        GUI::EndText(nullptr);
        g_fUIAlpha = 1.0f;
        m_pFont.reset();
        texture_test::RecordRendererTest::TearDown();
    }
    // The queued draws' rectangles and texts, then the queue emptied.
    struct Queued {
        CRectangle rect;
        std::string text;
        DWORD color;
    };
    std::vector<Queued> TakeQueue(CGUIFont& font) {
        std::vector<Queued> out;
        for (int n = 0; n < font.GetQueueLength(); ++n) {
            const CGUITextDraw& d = font.GetQueued(n);
            out.push_back({d.rect, d.pEntry->text, d.dwColor});
        }
        (void)font.Flush();
        return out;
    }

    platform::testing::TempInstallTree m_tree;
    std::unique_ptr<CGUIFont> m_pFont;
};

TEST_F(FontLayoutTest, SingleLineAlignmentTable) {
    struct Row {
        const char* name;
        const char* text;
        DWORD format;
        float scale;
        int left, top;
    };
    // The rectangle is (100, 50)-(200, 90): 100 wide, 40 high; "abcd" is 28 wide.
    const Row rows[] = {
        {"left, top", "abcd", 0x400, 1.0f, 100, 50},
        {"centred", "abcd", 0x420, 1.0f, 136, 50},
        {"right", "abcd", 0x410, 1.0f, 172, 50},
        {"centre beats right", "abcd", 0x430, 1.0f, 136, 50},
        {"vertical centre by the font's height", "abcd", 0x40, 1.0f, 100, 63},
        {"bottom", "abcd", 0x80, 1.0f, 100, 77},
        {"centred at scale 2", "abcd", 0x420, 2.0f, 122, 50},
        {"wider than the rectangle stays left", "xxxxxxxxxxxxxxxxxxxx", 0x410, 1.0f, 100, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_pFont->DrawText(CRectangle(100, 50, 200, 90), row.text, row.format, row.scale, 0.0f), 1);
        const auto q = TakeQueue(*m_pFont);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].rect.left, row.left);
        EXPECT_EQ(q[0].rect.top, row.top);
        EXPECT_EQ(q[0].rect.right, 200) << "the rectangle's right clips";
        EXPECT_EQ(q[0].rect.bottom, 90);
    }
}

TEST_F(FontLayoutTest, WrappedLinesBreakAtLineFeedsAndWidthAndStopBelowTheBottom) {
    // 70 pixels hold ten glyphs.
    EXPECT_EQ(m_pFont->GetBreakIndex("0123456789", 70), -1) << "an exact fit";
    EXPECT_EQ(m_pFont->GetBreakIndex("0123456789a", 70), 10);
    EXPECT_EQ(m_pFont->GetBreakIndex("01\n23", 70), 2);

    (void)m_pFont->DrawText(CRectangle(0, 0, 70, 200), "ab\ncd0123456789xy", 0, 1.0f, 0.0f);
    auto q = TakeQueue(*m_pFont);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].text, "ab");
    EXPECT_EQ(q[1].text, "cd01234567");
    EXPECT_EQ(q[2].text, "89xy");
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i].rect.top, static_cast<int>(i) * kLayoutHeight);
        EXPECT_EQ(q[i].rect.bottom, static_cast<int>(i + 1) * kLayoutHeight);
    }

    // Three lines' worth in a rectangle 20 high: the second line passes the bottom, is cut there,
    // and is the last.
    (void)m_pFont->DrawText(CRectangle(0, 0, 70, 20), std::string(30, 'z').c_str(), 0, 1.0f, 0.0f);
    q = TakeQueue(*m_pFont);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].rect.top, 13);
    EXPECT_EQ(q[1].rect.bottom, 20);

    // Centred lines each by their own width.
    (void)m_pFont->DrawText(CRectangle(0, 0, 70, 200), "abcd\nab", 0x20, 1.0f, 0.0f);
    q = TakeQueue(*m_pFont);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].rect.left, 21);
    EXPECT_EQ(q[1].rect.left, 28);
}

TEST_F(FontLayoutTest, ShadowCopiesComeFirstInTheShadowColour) {
    m_pFont->SetColor(0xFFFFFFFF);
    m_pFont->SetShadowColor(0xFF000000);
    (void)m_pFont->DrawText(CRectangle(10, 10, 200, 40), "ab", 0x404, 1.0f, 0.0f);
    auto q = TakeQueue(*m_pFont);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].rect.left, 11);
    EXPECT_EQ(q[0].rect.top, 11);
    EXPECT_EQ(q[0].color, 0xFF000000u);
    EXPECT_EQ(q[1].color, 0xFFFFFFFFu);

    (void)m_pFont->DrawText(CRectangle(10, 10, 200, 40), "ab", 0x4, 1.0f, 0.0f);
    q = TakeQueue(*m_pFont);
    ASSERT_EQ(q.size(), 5u);
    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[static_cast<size_t>(i)].rect.left, 10 + offsets[i][0]) << i;
        EXPECT_EQ(q[static_cast<size_t>(i)].rect.top, 10 + offsets[i][1]) << i;
        EXPECT_EQ(q[static_cast<size_t>(i)].color, 0xFF000000u);
    }
    EXPECT_EQ(q[4].color, 0xFFFFFFFFu);
}

// A single-byte word that would cross the width moves whole to the next line; a word longer than
// the line, and two-byte text, break where the width is passed.
TEST_F(FontLayoutTest, WrappedSingleByteTextBreaksBetweenWords) {
    const std::string ga = "\xB0\xA1";  // 14 pixels wide
    struct Row {
        const char* name;
        std::string text;
        int limit;
        int index;
    };
    const Row rows[] = {
        {"after the blank before the word that overflows", "The other side", 42, 4},
        {"a number is a word", "Buy for 250 Ridoz?", 70, 8},
        {"blanks that overflow end the line", "abcdefghij   klm", 70, 13},
        {"only blanks overflow: the text fits", "abcdefghij   ", 70, -1},
        {"the last of several blanks", "ab   cdefghij", 70, 5},
        {"one word longer than the line", "abcdefghijklm", 70, 10},
        {"leading blanks are no break", "   abcdefghij", 70, 10},
        {"a line feed before the width", "ab cd\nef", 70, 5},
        {"an exact fit", "abc defghi", 70, -1},
        {"two-byte text breaks where it overflows", ga + ga + " " + ga + ga + ga, 70, 9},
        {"a two-byte character after the blank", "ab " + ga + ga + ga + ga, 70, 9},
        {"a single-byte word after a two-byte one", ga + " abcdefgh", 70, 3},
        {"a word begun by a two-byte character", "ab " + ga + "cdefghi", 70, 10},
    };
    for (const Row& row : rows)
        EXPECT_EQ(m_pFont->GetBreakIndex(row.text.c_str(), row.limit), row.index) << row.name;

    // Laid out: no word is cut, the blanks a line ends with are left off its width, and the
    // next line starts with its word.
    (void)m_pFont->DrawText(CRectangle(0, 0, 70, 200), "The other side closed the connection.", 0x20, 1.0f, 0.0f);
    const auto q = TakeQueue(*m_pFont);
    std::vector<std::string> lines;
    for (const auto& d : q) lines.push_back(d.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"The other", "side", "closed the", "connection", "."}));
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].rect.left, 3) << "centred by its nine glyphs, not ten";
    EXPECT_EQ(q[1].rect.left, 21);
}

TEST_F(FontLayoutTest, DegenerateTextsAndFontsEnd) {
    // A glyph wider than the rectangle: each line takes one character.
    (void)m_pFont->DrawText(CRectangle(0, 0, 3, 1000), "abc", 0, 1.0f, 0.0f);
    EXPECT_EQ(TakeQueue(*m_pFont).size(), 3u);
    // A font without glyphs has height 0: the line top never moves, the text still ends.
    CGUIFont empty(&m_renderer, nullptr);
    ASSERT_EQ(empty.Load(m_tree.NativePath("Data/none.fnt").c_str(), "Dodum", 13, 1), 1);
    (void)empty.DrawText(CRectangle(0, 0, 1, 10), "Hi", 0, 1.0f, 0.0f);
    EXPECT_LE(empty.GetQueueLength(), 2);
    (void)empty.Flush();
    // 3000 bytes are laid out from their first 1023; a lead byte is never split from its trail.
    std::string longText(1022, 'a');
    longText += "\xB0\xA1";
    longText += std::string(2000, 'b');
    (void)m_pFont->DrawText(CRectangle(0, 0, 7000, 100000), longText.c_str(), 0, 1.0f, 0.0f);
    auto q = TakeQueue(*m_pFont);
    size_t total = 0;
    for (const auto& line : q) total += line.text.size();
    EXPECT_EQ(total, 1022u);
    // A line feed at the very end adds no empty line.
    (void)m_pFont->DrawText(CRectangle(0, 0, 700, 100), "ab\n", 0, 1.0f, 0.0f);
    EXPECT_EQ(TakeQueue(*m_pFont).size(), 1u);
}

TEST_F(FontLayoutTest, TheQueueHolds512DrawsAndAFlushDrawsThemInOrder) {
    for (int n = 0; n < CGUIFont::kQueueSize; ++n)
        ASSERT_EQ(m_pFont->QueueText(CRectangle(0, 0, 100, 20), "ab", 0, 1.0f, 0.0f), 14) << n;
    EXPECT_EQ(m_pFont->QueueText(CRectangle(0, 0, 100, 20), "ab", 0, 1.0f, 0.0f), 0);
    const size_t before = m_pLog->DrawCount();
    EXPECT_EQ(m_pFont->Flush(), CGUIFont::kQueueSize);
    EXPECT_EQ(m_pLog->DrawCount() - before, static_cast<size_t>(CGUIFont::kQueueSize));
    EXPECT_EQ(m_pFont->GetQueueLength(), 0);
    // DrawTextAt: the rectangle from the point, 1000 wide and the font's height high.
    EXPECT_EQ(m_pFont->DrawTextAt(10.7f, -3.5f, "abc", 0, 1.0f, 0.0f), 21);
    EXPECT_EQ(m_pFont->GetQueued(0).rect.left, 10);
    EXPECT_EQ(m_pFont->GetQueued(0).rect.top, -3);
    EXPECT_EQ(m_pFont->GetQueued(0).rect.right, 1010);
    EXPECT_EQ(m_pFont->GetQueued(0).rect.bottom, 9);
    (void)m_pFont->Flush();
}

TEST_F(FontLayoutTest, TextCallsBuildColoursAndDrawOnlyInsideTheBracket) {
    CRectangle rect(0, 0, 100, 20);
    const size_t before = m_pLog->DrawCount();
    GUI::DrawText(&rect, "ab", m_pFont.get(), 255, 255, 255, 0x400, 0, 0, 0);
    EXPECT_EQ(m_pLog->DrawCount(), before) << "outside BeginText nothing is drawn";

    EXPECT_EQ(GUI::BeginText(&m_renderer), 1);
    g_fUIAlpha = 0.5f;
    m_pFont->SetShadowColor(0x11223344);
    GUI::DrawText(&rect, "ab", m_pFont.get(), 255, 255, 255, 0x400, -1, -1, -1);
    EXPECT_EQ(m_pFont->GetColor(), 0x7FFFFFFFu);
    EXPECT_EQ(m_pFont->GetShadowColor(), 0x11223344u) << "(-1, -1, -1) keeps the shadow colour";
    GUI::DrawText(&rect, "ab", m_pFont.get(), 10, 20, 30, 0x400, 0, 0, 0);
    EXPECT_EQ(m_pFont->GetShadowColor(), 0x7F000000u);
    EXPECT_EQ(m_pFont->GetColor(), 0x7F0A141Eu);
    EXPECT_EQ(m_pLog->DrawCount(), before + 2);
    GUI::DrawText(&rect, "ab", nullptr, 255, 255, 255, 0x400, 0, 0, 0);
    GUI::DrawTextAt(0, 0, "ab", nullptr, 255, 255, 255, 0, 0, 0, 0);
    EXPECT_EQ(m_pLog->DrawCount(), before + 2) << "a null font draws nothing";
    GUI::EndText(&m_renderer);
    EXPECT_EQ(g_pGUITextDevice, nullptr);

    EXPECT_EQ(GUI::GetTextWidth(m_pFont.get(), "abc"), 21);
    EXPECT_EQ(GUI::GetFontHeight(m_pFont.get(), "A"), kLayoutHeight);
    EXPECT_EQ(GUI::GetBreakIndex(m_pFont.get(), "abc", 14), 2);
    EXPECT_EQ(GUI::GetTextWidth(nullptr, "abc"), 0);
    EXPECT_EQ(GUI::GetFontHeight(nullptr, "A"), 0);
    EXPECT_EQ(GUI::GetBreakIndex(nullptr, "abc", 14), 0);
}

TEST_F(FontLayoutTest, FillsAndLinesAreUntexturedStripsAndLineLists) {
    const size_t before = m_pLog->DrawCount();
    EXPECT_EQ(GUI::FillRect(&m_renderer, CRectangle(1, 2, 11, 22), 0x80FF0000), 1);
    EXPECT_EQ(GUI::MoveTo(&m_renderer, 5, 6), 1);
    EXPECT_EQ(GUI::LineTo(&m_renderer, 50, 60, 0xFF00FF00), 1);
    ASSERT_EQ(m_pLog->DrawCount(), before + 2);
    EXPECT_EQ(m_pLog->Draw(before).type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(m_pLog->Draw(before + 1).type, D3DPT_LINELIST);
    for (size_t k : {before, before + 1}) {
        EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0], nullptr);
        EXPECT_EQ(m_pLog->TexturesAtDraw(k)[1], nullptr);
        EXPECT_EQ(m_pLog->ShadersAtDraw(k)[0], 0x144u);
    }
    const float* v = reinterpret_cast<const float*>(m_pLog->Draw(before).upVertices.data());
    EXPECT_FLOAT_EQ(v[0], 1.0f);  // (left, bottom) first, no half-pixel offset
    EXPECT_FLOAT_EQ(v[1], 22.0f);
    const float* line = reinterpret_cast<const float*>(m_pLog->Draw(before + 1).upVertices.data());
    EXPECT_FLOAT_EQ(line[0], 5.0f);
    EXPECT_FLOAT_EQ(line[1], 6.0f);
    EXPECT_EQ(g_nCurrentPointX, 50);
    EXPECT_EQ(g_nCurrentPointY, 60);
}

}  // namespace
