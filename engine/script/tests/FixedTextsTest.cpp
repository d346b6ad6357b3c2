// The texts the program writes itself: the tables' text when they hold the id, else the program's
// twin in the language of the code page; the slots filled without a format.
#include "engine/script/FixedTexts.h"
#include "engine/script/tests/ScriptTestSupport.h"

#include <kv/text/Ansi.h>
#include <kv/win32/Input.h>

#include <set>
#include <string>

namespace {

using FixedTexts = script_test::ScriptFixture;

bool Ascii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 127) return false;
    return true;
}

// Without the id in the tables: the English twin on every code page but Korean, whose bytes a
// Latin font draws as they are, and the Korean one in CP949 on 949.
TEST_F(FixedTexts, WithoutTheTablesTheCodePageChoosesTheTwin) {
    std::set<std::string> ids;
    for (const CFixedText& text : AllFixedTexts()) {
        SCOPED_TRACE(text.szId);
        EXPECT_TRUE(ids.insert(text.szId).second) << "the id is used twice";
        const std::string english = reinterpret_cast<const char*>(text.szEnglish);
        EXPECT_FALSE(english.empty());
        for (const unsigned nCodePage : {1252u, 1250u, 932u}) {
            const std::string shown = GetFixedText(text, nCodePage);
            EXPECT_EQ(shown, english) << nCodePage;
            EXPECT_TRUE(Ascii(shown)) << nCodePage;
        }
        EXPECT_EQ(GetFixedText(text, 949), platform::Ansi(text.szKorean));
    }
    // "폭탄" in CP949: two bytes a syllable, each above 127.
    EXPECT_EQ(GetFixedText(fixed_text::kBombPlanted, 949).substr(0, 4), "\xC6\xF8\xC5\xBA");
    EXPECT_EQ(GetFixedText(fixed_text::kBombPlanted, 1252), "The bomb has been planted.");
}

// The tables, which are chosen by the layout's language, win over the twins, on any code page.
TEST_F(FixedTexts, TheTablesTextWinsOverTheTwin) {
    ASSERT_STREQ(RunScriptString("fx_bomb_planted = [[Bombe gelegt.]] fx_rank_3 = 7"), "::PROCESS SUCCESS");
    EXPECT_EQ(GetFixedText(fixed_text::kBombPlanted, 1252), "Bombe gelegt.");
    EXPECT_EQ(GetFixedText(fixed_text::kBombPlanted, 949), "Bombe gelegt.");
    EXPECT_EQ(GetFixedText(fixed_text::kRankNames[3], 1252), "7");
    // A value that is no text counts as missing.
    ASSERT_STREQ(RunScriptString("fx_bomb_defused = {}"), "::PROCESS SUCCESS");
    EXPECT_EQ(GetFixedText(fixed_text::kBombDefused, 1252), "The bomb has been defused.");
    std::string out = "kept";
    EXPECT_FALSE(FindScriptString("fx_bomb_defused", out));
    EXPECT_FALSE(FindScriptString(nullptr, out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(FindScriptString("fx_rank_3", out));
    EXPECT_EQ(out, "7");
}

// Without a code page named, the keyboard layout's decides, as it decides the tables.
TEST_F(FixedTexts, TheKeyboardLayoutChoosesTheLanguage) {
    const HKL hBefore = GetKeyboardLayout(0);
    (void)ActivateKeyboardLayout(LoadKeyboardLayoutA("00000412", 0), 0);
    EXPECT_EQ(InterfaceCodePage(), 949u);
    EXPECT_EQ(GetFixedText(fixed_text::kCongratulations), platform::Ansi(u8"축하합니다!"));
    (void)ActivateKeyboardLayout(LoadKeyboardLayoutA("00000409", 0), 0);
    EXPECT_EQ(InterfaceCodePage(), 1252u);
    EXPECT_EQ(GetFixedText(fixed_text::kCongratulations), "Congratulations!");
    (void)ActivateKeyboardLayout(hBefore, 0);
}

// A text the tables lack reads as the missing-text of the layout's language: never Korean bytes
// on a Latin layout.
TEST_F(FixedTexts, TheMissingTextSpeaksTheLayoutsLanguage) {
    const HKL hBefore = GetKeyboardLayout(0);
    (void)ActivateKeyboardLayout(LoadKeyboardLayoutA("00000409", 0), 0);
    EXPECT_EQ(GetScriptString("no_such_text"), "(no text)");
    (void)ActivateKeyboardLayout(LoadKeyboardLayoutA("00000412", 0), 0);
    EXPECT_EQ(GetScriptString("no_such_text"), script_test::kMissingCp949);
    (void)ActivateKeyboardLayout(hBefore, 0);
}

// Slots are filled in order; a '%' that starts no "%s" stays, and nothing is read as a format.
TEST(FixedTextSlots, EachSlotTakesTheNextValue) {
    struct Case {
        const char* szTemplate;
        std::initializer_list<std::string_view> values;
        const char* szWant;
    };
    const Case cases[] = {
        {"On server %s, %s", {"one", "my nick"}, "On server one, my nick"},
        {"%s%s", {"a"}, "a"},  // values run out: the slot empties
        {"no slots", {"a", "b"}, "no slots"},
        {"%d %n %x 100%", {"a"}, "%d %n %x 100%"},
        {"%%s", {"a"}, "%a"},
        {"%s", {"%s%n"}, "%s%n"},  // a value is never read again
        {"", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FillTextSlots(c.szTemplate, c.values), c.szWant) << c.szTemplate;
}

}  // namespace
