// The heads-up display's lines: chat texts cut at the headline font's 490 pixels, at line feeds
// and at the buffers' 255 bytes; chat lines split into sender and message; and the three rings
// (messages, chat, kills) with their ages.
#include <gtest/gtest.h>
#include <kv/fs/CurrentDir.h>

#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "screens/ingame/HudChatText.h"
#include "screens/ingame/HudWnd.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr int kAsciiWidth = 7;  // every printable ASCII glyph but the dot
constexpr int kDotWidth = 1;    // narrow enough that 255 bytes fit in 490 pixels
constexpr int kSyllableWidth = 10;
const std::string kSyllable = "\xB0\xA1";

class HudTextTest : public toolkit_test::ManagerResetTest {
protected:
    // The fonts are made once: the data folders of a temporary installation are set up once per
    // program.
    static void SetUpTestSuite() {
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c)
            glyphs.push_back({c, static_cast<uint8_t>(c == '.' ? kDotWidth : kAsciiWidth), 13, 3});
        glyphs.push_back({0xB0A1, kSyllableWidth, 13, 3});
        // The fonts' temporary installation goes away with the thread's folder in it.
        char szFolder[260] = {};
        (void)GetCurrentDirectoryA(sizeof szFolder, szFolder);
        toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs));
        (void)SetCurrentDirectoryA(szFolder);
    }
    static void TearDownTestSuite() {
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        (void)g_DataManager.finalize();  // the next set-up starts the data folders afresh
    }
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        ASSERT_NE(g_GUISkin.GetHeadlineFont(), nullptr);
    }
    // The message lines that hold text, oldest first.
    std::vector<std::string> Messages() const {
        std::vector<std::string> lines;
        for (const auto& szLine : m_hud.m_szMessages)
            if (szLine[0] != 0) lines.emplace_back(szLine);
        return lines;
    }

    CHudWnd m_hud;
};

TEST_F(HudTextTest, AChatTextIsCutAtTheBreakAtLineFeedsAndAtTheBuffer) {
    struct Case {
        const char* szWhat;
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::string a70(70, 'a');  // 490 pixels exactly: fits
    const Case cases[] = {
        {"fits whole", "hello there", {"hello there"}},
        {"two words on two lines", "ab\r\ncd", {"ab", "cd"}},
        {"a lone line feed and a stray carriage return", "a\rb\nc", {"ab", "c"}},
        {"the width", a70 + "bcd", {a70, "bcd"}},
        {"a double-byte character at the limit stays whole", std::string(69, 'a') + kSyllable + "z",
         {std::string(69, 'a'), kSyllable + "z"}},
        {"narrow glyphs: the byte limit", std::string(300, '.'), {std::string(255, '.'), std::string(45, '.')}},
        {"the byte limit never splits a character", std::string(254, '.') + kSyllable + "..",
         {std::string(254, '.'), kSyllable + ".."}},
        {"a lone lead byte at the end is dropped", "ab\xB0", {"ab"}},
        {"an empty text is one empty line", "", {""}},
    };
    for (const Case& c : cases) {
        for (auto& szLine : m_hud.m_szMessages) szLine[0] = 0;
        const int nPieces = m_hud.AddChatText(c.text.c_str(), 1, 2, 3, CHudWnd::kTargetMessages);
        EXPECT_EQ(nPieces, static_cast<int>(c.pieces.size())) << c.szWhat;
        std::vector<std::string> expected;
        for (const std::string& piece : c.pieces)
            if (!piece.empty()) expected.push_back(piece);
        EXPECT_EQ(Messages(), expected) << c.szWhat;
        for (const auto& szLine : m_hud.m_szMessages) EXPECT_LE(std::string(szLine).size(), 255u) << c.szWhat;
    }
}

TEST_F(HudTextTest, TheTargetChoosesTheListAndAnyOtherAddsNothing) {
    EXPECT_EQ(m_hud.AddChatText("Bob >> hi\nthere", 9, 8, 7, CHudWnd::kTargetChat), 2);
    EXPECT_STREQ(m_hud.m_szChatSenders[8], "Bob >>");
    EXPECT_STREQ(m_hud.m_szChatTexts[8], " hi");
    EXPECT_STREQ(m_hud.m_szChatTexts[9], "there");
    EXPECT_EQ(m_hud.m_ChatColors[9].r, 9);
    EXPECT_TRUE(Messages().empty());
    for (const int nTarget : {-1, 2, 7}) {
        EXPECT_EQ(m_hud.AddChatText("lost", 1, 1, 1, nTarget), 0) << nTarget;
        EXPECT_TRUE(Messages().empty()) << nTarget;
        EXPECT_STREQ(m_hud.m_szChatTexts[9], "there") << nTarget;
    }
}

// A glyph wider than the limit on its own still makes a piece: the cutting always moves on.
TEST_F(HudTextTest, AGlyphWiderThanTheLimitIsAPieceOfItsOwn) {
    std::vector<std::string> pieces;
    const auto sink = [](void* p, const char* szPiece) { static_cast<std::vector<std::string>*>(p)->emplace_back(szPiece); };
    const int n = HudText::SplitChatText(("ab" + kSyllable).c_str(), g_GUISkin.GetHeadlineFont(), kAsciiWidth - 1, sink,
                                         &pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", kSyllable}));
    EXPECT_EQ(n, 3);
}

TEST_F(HudTextTest, AChatLineKeepsItsSenderPartOnlyWhenItsArrowsEndWithinSixtyThreeBytes) {
    struct Case {
        const char* szWhat;
        std::string line;
        std::string sender;
        std::string text;
    };
    const Case cases[] = {
        {"nickname, blank, arrows, message", "nick >> hi", "nick >>", " hi"},
        {"no arrows", "just talking", "", "just talking"},
        {"a lone arrow", "a > b", "", "a > b"},
        {"arrows ending at byte 63", std::string(61, 'x') + ">>y", std::string(61, 'x') + ">>", " y"},
        {"arrows ending at byte 64", std::string(62, 'x') + ">>y", "", std::string(62, 'x') + ">>y"},
        {"arrows far out", std::string(200, 'x') + " >> hi", "", std::string(200, 'x') + " >> hi"},
        {"only the first arrows count", "a>>b>>c", "a>>", " b>>c"},
        {"a line over the buffer is cut", std::string(300, 'q'), "", std::string(255, 'q')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_hud.PushChatHistory(c.line.c_str(), 4, 5, 6), 1) << c.szWhat;
        EXPECT_EQ(std::string(m_hud.m_szChatSenders[9]), c.sender) << c.szWhat;
        EXPECT_EQ(std::string(m_hud.m_szChatTexts[9]), c.text) << c.szWhat;
    }
}

TEST_F(HudTextTest, TheRingsKeepTheNewestLinesAndKillsWithTheirColoursAndAges) {
    m_hud.m_fMessageAge = 2.5f;
    m_hud.m_fChatAge = 1.5f;
    for (int i = 0; i < 12; ++i) {
        const std::string line = "n" + std::to_string(i) + " >> m" + std::to_string(i);
        (void)m_hud.AddMessageLine(("m" + std::to_string(i)).c_str(), i, 0, 0);
        (void)m_hud.PushChatHistory(line.c_str(), 0, i, 0);
    }
    EXPECT_EQ(m_hud.m_fMessageAge, 0.0f);
    EXPECT_EQ(m_hud.m_fChatAge, 0.0f);
    for (int i = 0; i < CHudWnd::kMessageLines; ++i) {
        EXPECT_EQ(std::string(m_hud.m_szMessages[i]), "m" + std::to_string(7 + i));
        EXPECT_EQ(m_hud.m_MessageColors[i].r, 7 + i);
    }
    for (int i = 0; i < CHudWnd::kChatLines; ++i) {
        EXPECT_EQ(std::string(m_hud.m_szChatSenders[i]), "n" + std::to_string(2 + i) + " >>");
        EXPECT_EQ(std::string(m_hud.m_szChatTexts[i]), " m" + std::to_string(2 + i));
        EXPECT_EQ(m_hud.m_ChatColors[i].g, 2 + i);
    }
    // The kill list keeps five entries even before the window is created: the new one last.
    for (int i = 0; i < 7; ++i)
        (void)m_hud.AddKill(("k" + std::to_string(i)).c_str(), i, ("v" + std::to_string(i)).c_str(), i % 2, 1, 0);
    ASSERT_EQ(m_hud.m_KillKillers.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_hud.m_KillKillers[i], "k" + std::to_string(2 + i));
        EXPECT_EQ(m_hud.m_KillVictims[i], "v" + std::to_string(2 + i));
        EXPECT_EQ(m_hud.m_KillWeapons[i], 2 + i);
        EXPECT_EQ(m_hud.m_KillHeadshots[i], i % 2);
    }
    (void)m_hud.AddKill(nullptr, -5, nullptr, 0, 0, 0);
    EXPECT_EQ(m_hud.m_KillKillers.back(), "");
    EXPECT_EQ(m_hud.m_KillWeapons.back(), -5);
    EXPECT_EQ(m_hud.m_KillWeapons.size(), 5u);
}

// The clearing between maps empties the lines in white, the kill names and the announcement.
TEST_F(HudTextTest, ClearingEmptiesTheListsAndTheAnnouncement) {
    (void)m_hud.AddMessageLine("m", 1, 2, 3);
    (void)m_hud.PushChatHistory("a >> b", 1, 2, 3);
    (void)m_hud.AddKill("k", 1, "v", 1, 0, 1);
    m_hud.SetAnnouncement(2);
    std::snprintf(m_hud.m_szChatLine, sizeof m_hud.m_szChatLine, "%s", "typed");
    m_hud.ClearLists();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(m_hud.m_MessageColors[4].r, 255);
    EXPECT_STREQ(m_hud.m_szChatTexts[9], "");
    EXPECT_STREQ(m_hud.m_szChatSenders[9], "");
    EXPECT_EQ(m_hud.m_ChatColors[9].b, 255);
    EXPECT_EQ(m_hud.m_KillKillers.back(), "");
    EXPECT_EQ(m_hud.m_KillWeapons.back(), 1) << "only the names go";
    EXPECT_STREQ(m_hud.m_szChatLine, "");
    EXPECT_EQ(m_hud.m_nAnnounceIndex, -1);
    EXPECT_FALSE(m_hud.m_bChatActive);
}

// A level clear's round reset puts the display mode back to 2 and sets the first-start flag for the
// next level's first round; it leaves the lists alone (they have their own clearing).
TEST_F(HudTextTest, TheRoundResetRestoresTheModeAndTheFirstStartFlag) {
    m_hud.m_nHudMode = 0;
    m_hud.m_bFirstStart = false;
    (void)m_hud.AddMessageLine("kept", 1, 2, 3);
    m_hud.ResetRoundValues();
    EXPECT_EQ(m_hud.m_nHudMode, 2);
    EXPECT_TRUE(m_hud.m_bFirstStart);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"kept"}));
}

}  // namespace
