/*
 * Checks how AddSystemMessage splits a text into the global g_SystemMessageLines: at line ends, at
 * 900 pixels, and when nothing is added. The fixture empties that list around each of its tests
 * and turns the fakes' message font on. A last test outside the fixture reads other globals as
 * they start.
 */
#include "game/client/SystemMessages.h"

#include "game/client/tests/fakes/ClientSeamFakes.h"
#include "net/services/SessionScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Width(const std::string& line) {
    int nWidth = 0;
    // A byte with its high bit set leads a two-byte character; a lone one at the end steps past
    // the size and ends the loop.
    for (std::size_t i = 0; i < line.size(); i += (static_cast<unsigned char>(line[i]) & 0x80) ? 2 : 1)
        nWidth += client_fakes::GlyphWidth(line.c_str() + i);
    return nWidth;
}

class SystemMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_fakes::Reset();
        client_fakes::State().bFont = true;
        g_SystemMessageLines.clear();
    }
    void TearDown() override { g_SystemMessageLines.clear(); }
};

TEST_F(SystemMessagesTest, LineFeedsAndCarriageReturnsEndLines) {
    struct CRow {
        std::string strText;
        std::vector<std::string> lines;
    };
    // An empty line between two feeds is kept, while a feed at the very end adds none.
    const CRow rows[] = {
        {"short", {"short"}},
        {"first\nsecond", {"first", "second"}},
        // A line full to the limit ends at its CR LF, and both are cut off.
        {std::string(90, 'a') + "\r\nnext", {std::string(90, 'a'), "next"}},
        {"a\n\nb", {"a", "", "b"}},
        {"ends\n", {"ends"}},
    };
    for (const CRow& row : rows) {
        g_SystemMessageLines.clear();
        AddSystemMessage(row.strText.c_str());
        EXPECT_EQ(g_SystemMessageLines, row.lines) << row.strText;
    }
}

TEST_F(SystemMessagesTest, WideTextsWrapAtNineHundredPixelsWithoutSplittingACharacter) {
    // 2000 pixels of double-byte characters (20 pixels each): 45 per line.
    std::string text;
    for (int i = 0; i < 100; ++i) text += "\xB0\xA1";
    AddSystemMessage(text.c_str());
    // 100 characters at 45 a line make 45, 45 and 10.
    ASSERT_EQ(g_SystemMessageLines.size(), 3u);
    std::string joined;
    for (const std::string& line : g_SystemMessageLines) {
        EXPECT_LE(Width(line), 900);
        EXPECT_EQ(line.size() % 2, 0u) << "a double-byte character was split";
        joined += line;
    }
    EXPECT_EQ(joined, text);

    // Mixed: a single-byte character before the double-byte ones shifts every break by one byte.
    g_SystemMessageLines.clear();
    AddSystemMessage(("a" + text).c_str());
    ASSERT_EQ(g_SystemMessageLines.size(), 3u);
    for (const std::string& line : g_SystemMessageLines) EXPECT_LE(Width(line), 900);
    // The 'a' uses part of the 900 pixels, so 44 characters follow it, not 45.
    EXPECT_EQ(g_SystemMessageLines[0].size(), 1u + 2u * 44u);
}

TEST_F(SystemMessagesTest, AGlyphWiderThanTheLineStillMovesTheTextOn) {
    AddSystemMessage("##x");
    // A line takes at least one glyph, however wide, or the wrapping would never get past it.
    EXPECT_EQ(g_SystemMessageLines, (std::vector<std::string>{"#", "#", "x"}));
    // A lead byte at the very end is never read past.
    g_SystemMessageLines.clear();
    AddSystemMessage("#\xB0");
    EXPECT_EQ(g_SystemMessageLines, (std::vector<std::string>{"#", "\xB0"}));
}

TEST_F(SystemMessagesTest, NothingIsAddedWithoutTheMessageFont) {
    client_fakes::State().bFont = false;
    AddSystemMessage("lost");
    EXPECT_TRUE(g_SystemMessageLines.empty());
    // With the font back on, only the null text can be why nothing is added.
    client_fakes::State().bFont = true;
    AddSystemMessage(nullptr);
    EXPECT_TRUE(g_SystemMessageLines.empty());
}

// Nothing resets these globals here, so a test that changed them earlier in the same process would
// make this one fail.
TEST(SystemMessageGlobals, StartInTheirInitialStates) {
    EXPECT_EQ(g_MarkerState.nState, 0);
    EXPECT_EQ(g_MarkerState.nIndex, -1);
    EXPECT_EQ(g_MarkerState.vFrom[0], 0.0f);
    EXPECT_EQ(g_MarkerState.nFlag, 0);
    EXPECT_EQ(g_CameraPoint.x, 0);
    EXPECT_TRUE(g_MapNames.empty());
}

}  // namespace
