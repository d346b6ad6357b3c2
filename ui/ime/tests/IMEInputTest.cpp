#include "game/services/IMEInput.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Activates a keyboard layout for the whole process and puts the English one back afterwards.
class ImeLayoutScope {
public:
    explicit ImeLayoutScope(const char* szLayout) { (void)LoadKeyboardLayoutA(szLayout, KLF_ACTIVATE); }
    ~ImeLayoutScope() { (void)LoadKeyboardLayoutA("00000409", KLF_ACTIVATE); }
    ImeLayoutScope(const ImeLayoutScope&) = delete;
    ImeLayoutScope& operator=(const ImeLayoutScope&) = delete;
};

void TypeBytes(CIMEInput& ime, std::initializer_list<unsigned> bytes) {
    for (const unsigned b : bytes) ime.OnChar(b);
}

struct TypingCase {
    const char* szWhat;
    std::initializer_list<unsigned> chars;
    const char* szText;
};

TEST(IMEInputTypingTest, CharactersEditTheText) {
    const ImeLayoutScope layout("00000409");
    const TypingCase cases[] = {
        {"letters then Backspace", {'a', 'b', 8}, "a"},
        {"Escape removes the last letter", {'a', 'b', 27}, "a"},
        {"Escape on an empty text", {27}, ""},
        {"Backspace on an empty text", {8, 8, 'x'}, "x"},
        {"Tab, Enter and Ctrl+V never arrive", {'a', 9, 13, 22, 'b'}, "ab"},
        {"a Latin-1 letter in 1252", {0xE9}, "\xE9"},
    };
    for (const TypingCase& c : cases) {
        CIMEInput ime;
        ASSERT_EQ(ime.m_nCodePage, 1252);
        TypeBytes(ime, c.chars);
        EXPECT_STREQ(ime.GetText(), c.szText) << c.szWhat;
    }
}

// A selected text (a kept id offered for replacing) gives way to what is typed next; keys that
// type nothing leave it selected, and any new text ends the selection.
TEST(IMEInputTypingTest, ASelectedTextGivesWayToTheNextCharacter) {
    const ImeLayoutScope layout("00000409");
    const TypingCase cases[] = {
        {"a letter replaces it", {'x', 'y'}, "xy"},
        {"Backspace empties it, then letters append", {8, 'x'}, "x"},
        {"Escape empties it", {27}, ""},
        {"Tab, Enter and Ctrl+V keep it, a letter then replaces it", {9, 13, 22, 'x'}, "x"},
    };
    for (const TypingCase& c : cases) {
        CIMEInput ime;
        TypeBytes(ime, {'o', 'l', 'd'});
        ime.SelectWholeText();
        ASSERT_TRUE(ime.m_bTextSelected) << c.szWhat;
        TypeBytes(ime, c.chars);
        EXPECT_STREQ(ime.GetText(), c.szText) << c.szWhat;
        EXPECT_FALSE(ime.m_bTextSelected) << c.szWhat;
    }
    // Tab alone: still selected and whole.
    CIMEInput ime;
    TypeBytes(ime, {'o', 'l', 'd'});
    ime.SelectWholeText();
    TypeBytes(ime, {9});
    EXPECT_TRUE(ime.m_bTextSelected);
    EXPECT_STREQ(ime.GetText(), "old");
    // New text ends the selection; an empty text has nothing to select.
    ime.ClearText();
    EXPECT_FALSE(ime.m_bTextSelected);
    ime.SelectWholeText();
    EXPECT_FALSE(ime.m_bTextSelected);
    TypeBytes(ime, {'a'});
    EXPECT_STREQ(ime.GetText(), "a");
}

// A double-byte character replaces a selection as a whole: the selection goes with its lead byte.
TEST(IMEInputTypingTest, ADoubleByteCharacterReplacesASelectedText) {
    const ImeLayoutScope layout("00000412");
    CIMEInput ime;
    TypeBytes(ime, {'o', 'l', 'd'});
    ime.SelectWholeText();
    TypeBytes(ime, {0xB0, 0xA1});
    EXPECT_EQ(ime.m_wstrText, u"\uAC00");
}

// Wiping leaves no byte of the text or of the composition behind, in any copy.
TEST(IMEInputTextTest, WipeTextLeavesNothingOfThePasswordBehind) {
    const ImeLayoutScope layout("00000409");
    CIMEInput ime;
    for (const char c : std::string("secret-words")) ime.OnChar(static_cast<unsigned char>(c));
    ime.SetCompositionText("pending");
    ASSERT_STREQ(ime.GetText(), "secret-words");
    (void)ime.GetCompositionText();
    const char16_t* pWide = ime.m_wstrText.data();
    const std::size_t nWide = ime.m_wstrText.capacity();
    ime.WipeText();
    EXPECT_STREQ(ime.GetText(), "");
    EXPECT_STREQ(ime.GetCompositionText(), "");
    EXPECT_EQ(ime.m_nTextLength, 0);
    for (std::size_t i = 0; i < sizeof ime.m_szText; ++i) ASSERT_EQ(ime.m_szText[i], '\0') << i;
    for (std::size_t i = 0; i < sizeof ime.m_szComposition; ++i) ASSERT_EQ(ime.m_szComposition[i], '\0') << i;
    // The wide text's storage is the one it had: overwritten, not handed back with the letters in.
    ASSERT_EQ(ime.m_wstrText.data(), pWide);
    for (std::size_t i = 0; i < nWide; ++i) ASSERT_EQ(pWide[i], u'\0') << i;
}

TEST(IMEInputTypingTest, LettersStopBelowTheMaximumLength) {
    const ImeLayoutScope layout("00000409");
    CIMEInput ime;
    ime.m_nMaxLength = 40;
    for (int i = 0; i < 39; ++i) ime.OnChar('a');
    ime.OnChar('b');  // the 40th letter is still taken: the text had 39
    ime.OnChar('c');  // the 41st is dropped
    EXPECT_EQ(ime.m_wstrText.size(), 40u);
    EXPECT_EQ(ime.m_wstrText.back(), u'b');
}

TEST(IMEInputTypingTest, DoubleByteCharactersArriveInTwoMessages) {
    const ImeLayoutScope layout("00000412");
    CIMEInput ime;
    ASSERT_EQ(ime.m_nCodePage, 949);
    TypeBytes(ime, {0xB0, 0xA1});
    EXPECT_EQ(ime.m_wstrText, u"\uAC00");
    const char* szText = ime.GetText();
    ASSERT_EQ(std::strlen(szText), 2u);
    EXPECT_EQ(static_cast<unsigned char>(szText[0]), 0xB0);
    EXPECT_EQ(static_cast<unsigned char>(szText[1]), 0xA1);

    // A lead byte and then Backspace: the half character goes, the text stays.
    TypeBytes(ime, {0xB0, 8});
    EXPECT_EQ(ime.m_wstrText, u"\uAC00");
    // A lead byte before a byte that cannot trail it: the half character goes, the byte stays.
    TypeBytes(ime, {0xB0, ' ', 0xB0, 0xA1});
    EXPECT_EQ(ime.m_wstrText, u"\uAC00 \uAC00");
    // A lead byte and then Escape, then a letter: only the letter arrives.
    TypeBytes(ime, {0xB0, 27, 'a'});
    EXPECT_EQ(ime.m_wstrText, u"\uAC00 \uAC00a");
}

TEST(IMEInputTextTest, GetTextStaysInsideItsBufferAndEndsOnAWholeCharacter) {
    const ImeLayoutScope layout("00000412");
    const struct {
        const char* szWhat;
        std::u16string text;
        std::size_t nExpected;
    } cases[] = {
        {"500 syllables", std::u16string(500, u'\uAC00'), 498},
        {"one letter, then syllables", u"a" + std::u16string(499, u'\uAC00'), 499},
        {"499 letters and a syllable", std::u16string(499, u'a') + u"\uAC00", 499},
        {"500 letters", std::u16string(500, u'a'), 499},
        {"a character 949 lacks is left out", u"a\u0E01b", 2},
    };
    for (const auto& c : cases) {
        CIMEInput ime;
        // Guard bytes after the object's buffer would show an overrun through the members after it.
        std::memset(ime.m_szComposition, 0x5A, sizeof ime.m_szComposition);
        ime.m_wstrText = c.text;
        const char* szText = ime.GetText();
        EXPECT_EQ(std::strlen(szText), c.nExpected) << c.szWhat;
        EXPECT_EQ(static_cast<unsigned char>(ime.m_szComposition[0]), 0x5A) << c.szWhat;
        // Whole characters: the bytes convert back without a broken lead byte at the end.
        std::size_t i = 0;
        while (i < c.nExpected) i += static_cast<unsigned char>(szText[i]) >= 0x80 ? 2 : 1;
        EXPECT_EQ(i, c.nExpected) << c.szWhat;
    }
}

TEST(IMEInputTextTest, AppendTextKeepsTheNarrowLengthBounded) {
    CIMEInput ime;
    ime.AppendText("abc");
    ime.AppendText("de");
    EXPECT_STREQ(ime.m_szText, "abcde");
    EXPECT_EQ(ime.m_nTextLength, 5);
    ime.m_nMaxLength = 5;
    ime.AppendText("f");  // the narrow length has reached the maximum
    EXPECT_EQ(ime.m_nTextLength, 5);
    ime.m_nMaxLength = 500;
    const std::string big(494, 'x');
    ime.AppendText(big.c_str());  // 5 + 494 = 499 stays below 500
    EXPECT_EQ(ime.m_nTextLength, 499);
    ime.AppendText("y");  // 500 would not
    EXPECT_EQ(ime.m_nTextLength, 499);
    ime.ClearText();
    EXPECT_EQ(ime.m_nTextLength, 0);
    EXPECT_STREQ(ime.m_szText, "");
    EXPECT_TRUE(ime.m_wstrText.empty());
}

TEST(IMEInputLayoutTest, UpdateLayoutFollowsTheProcessLayout) {
    const struct {
        const char* szLayout;
        uint16_t nCodePage;
        bool bComposes;
    } cases[] = {
        {"00000411", 932, true},   {"00000412", 949, true},   {"00000404", 950, true},
        {"00000409", 1252, false}, {"00000419", 1252, false},  // Russian: the tables give the Western page
        {"0000ABCD", 1252, false},                             // unknown to the tables
    };
    CIMEInput ime;
    for (const auto& c : cases) {
        (void)LoadKeyboardLayoutA(c.szLayout, KLF_ACTIVATE);
        ime.UpdateLayout();
        EXPECT_EQ(ime.m_nCodePage, c.nCodePage) << c.szLayout;
        EXPECT_EQ(ime.ComposesAtCaret(), c.bComposes) << c.szLayout;
    }
    (void)LoadKeyboardLayoutA("00000409", KLF_ACTIVATE);
}

TEST(IMEInputLayoutTest, WithoutAWindowTheInputMethodCallsDoNothing) {
    CIMEInput ime(nullptr);
    EXPECT_EQ(ime.IsOpen(), 0);
    EXPECT_EQ(ime.MsgProc(nullptr, WM_CHAR, 'a', 0), 0);
    EXPECT_TRUE(ime.m_wstrText.empty());
    ime.GetResultString();
    ime.GetCompositionString(0x8);
    ime.SetNativeMode(true);
    EXPECT_TRUE(ime.m_wstrText.empty());
    EXPECT_TRUE(ime.m_wstrComposition.empty());
}

}  // namespace
