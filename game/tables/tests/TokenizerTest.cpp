/*
 * Checks the text layer below the data-table loader: splitting lines into fields, scanning and
 * trimming words, classifying script lines and converting their values. Most tests run a table of
 * inputs through one function and name the failing case in the message. The tokenizer tests also
 * pin down its limits and what it keeps after a refused call, since it holds its delimiter, fields
 * and offsets between calls.
 */
#include "game/tables/DataScriptLine.h"
#include "game/tables/TextScan.h"
#include "game/tables/Tokenizer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies of what the tokenizer held after one split, so a case can be compared after the tokenizer
// is gone. The offsets hold one entry more than the fields.
struct Split {
    std::vector<std::string> fields;
    std::vector<int> offsets;
    std::string rest;  // the text from where Split stopped
};

Split SplitText(const char* szDelimiter, const std::string& text) {
    auto tokenizer = std::make_unique<CTokenizer>();
    EXPECT_GT(tokenizer->SetDelimiter(szDelimiter), 0);
    const char* szStop = tokenizer->Split(text.c_str());
    Split out;
    // A std::string must not be built from a null pointer, so a refused split shows up as the text
    // "(null)".
    out.rest = szStop ? szStop : "(null)";
    for (int i = 0; i < tokenizer->GetCount(); ++i) out.fields.push_back(tokenizer->GetField(i));
    // The loop includes the index equal to the count: that entry is where scanning ended. For
    // "a=b" the offsets are 0 and 2 for the fields and 3 for the end of the text.
    for (int i = 0; i <= tokenizer->GetCount(); ++i) out.offsets.push_back(tokenizer->GetFieldOffset(i));
    return out;
}

std::string Fields60() {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "f" + std::to_string(i) + ",";
    return text;
}

}  // namespace

TEST(Tokenizer, SplitsAsTheDataLinesNeed) {
    struct Case {
        const char* szWhat;
        const char* szDelimiter;
        std::string text;
        std::vector<std::string> fields;
        std::vector<int> offsets;  // empty: not checked
        std::string rest;
    };
    // In "xaab" with the delimiter "ab", the first a begins a match and the second breaks it. The
    // second a is not tried as a new start, so the "ab" at the end goes unseen and the text stays
    // one field of 4 bytes.
    const Case cases[] = {
        {"key and value", "=", "a=b", {"a", "b"}, {0, 2, 3}, ""},
        {"two delimiters give an empty field", "=", "a==b", {"a", "", "b"}, {0, 2, 3, 4}, ""},
        {"a tab matches the delimiter", "=", "x\ty", {"x", "y"}, {0, 2, 3}, ""},
        {"two-character delimiter", "::", "a:b::c", {"a:b", "c"}, {0, 5, 6}, ""},
        {"a broken run is not retried", "ab", "xaab", {"xaab"}, {0, 4}, ""},
        {"fields are trimmed of blanks", "=", "  name  = value ", {"name", "value"}, {}, ""},
        {"a field of blanks only", "=", "   =x", {"", "x"}, {}, ""},
        {"a tab ends a field whatever the delimiter", ",", " \ta ,b", {"", "a", "b"}, {}, ""},
        {"empty text", "=", "", {}, {0}, ""},
        {"no empty last field", "=", "a=", {"a"}, {0, 2}, ""},
        {"empty delimiter: one field", "", "a=b,c", {"a=b,c"}, {0, 5}, ""},
    };
    for (const Case& c : cases) {
        const Split s = SplitText(c.szDelimiter, c.text);
        EXPECT_EQ(s.fields, c.fields) << c.szWhat;
        // Cases about trimming leave the offsets out, because their point is the field text and
        // not where it was found.
        if (!c.offsets.empty()) {
            EXPECT_EQ(s.offsets, c.offsets) << c.szWhat;
        }
        EXPECT_EQ(s.rest, c.rest) << c.szWhat;
    }
}

// Covers both capacity limits: the number of fields in one split and the bytes in one field.
// Reaching the first stops the split, while reaching the second only shortens the field.
TEST(Tokenizer, StopsAfterFiftyFieldsAndCutsLongFields) {
    const Split sixty = SplitText(",", Fields60());
    ASSERT_EQ(sixty.fields.size(), 50u);
    EXPECT_EQ(sixty.fields[49], "f49");
    EXPECT_EQ(sixty.rest.substr(0, 4), "f50,") << "Split returns the start of the 51st field";

    // A 600-character field keeps its first 511; the rest is passed over up to the delimiter,
    // so the next field is still the next field.
    const std::string longField(600, 'x');
    const Split cut = SplitText("=", longField + "=next");
    ASSERT_EQ(cut.fields.size(), 2u);
    EXPECT_EQ(cut.fields[0], std::string(511, 'x'));
    EXPECT_EQ(cut.fields[1], "next");
    // The offset counts the source text and not the shortened copy: 600 characters plus one
    // delimiter put the next field at 601.
    EXPECT_EQ(cut.offsets[1], 601);
}

// SetDelimiter returns the delimiter's length plus one, so "=" gives 2, "::::" gives 5 and an
// empty string gives 1. Five characters are too many and give 0, leaving the earlier setting in
// force.
TEST(Tokenizer, RefusesWhatItCannotHold) {
    auto tokenizer = std::make_unique<CTokenizer>();
    EXPECT_EQ(tokenizer->Split("a=b"), nullptr) << "no delimiter yet";
    EXPECT_EQ(tokenizer->GetCount(), 0);
    EXPECT_EQ(tokenizer->SetDelimiter("abcde"), 0);
    EXPECT_EQ(tokenizer->Split("a=b"), nullptr) << "a refused delimiter sets nothing";
    EXPECT_EQ(tokenizer->SetDelimiter("="), 2);
    EXPECT_EQ(tokenizer->SetDelimiter("abcde"), 0);
    ASSERT_NE(tokenizer->Split("a=b"), nullptr);
    EXPECT_EQ(tokenizer->GetCount(), 2) << "the previous delimiter stays";
    EXPECT_EQ(tokenizer->SetDelimiter("::::"), 5);
    EXPECT_EQ(tokenizer->SetDelimiter(""), 1);
    // Changing the delimiter has not cleared the last split, so these calls still see the two
    // fields of "a=b". Fields 0 and 1 exist, and offset index 2 is still valid as the end of the
    // text.
    for (int i : {-1, 2, 50, 1000}) EXPECT_EQ(tokenizer->GetField(i), nullptr) << i;
    for (int i : {-1, 3, 51}) EXPECT_EQ(tokenizer->GetFieldOffset(i), 0) << i;
    EXPECT_EQ(tokenizer->GetFieldOffset(2), 3);
}

// NextToken is given its delimiter on each call and writes into the caller's buffer, so no
// SetDelimiter is needed first.
TEST(Tokenizer, NextTokenTakesOneToken) {
    auto tokenizer = std::make_unique<CTokenizer>();
    char szOut[kTokenizerFieldBytes] = "untouched";
    EXPECT_EQ(tokenizer->NextToken(szOut, "", "="), nullptr);
    EXPECT_EQ(tokenizer->NextToken(szOut, nullptr, "="), nullptr);
    EXPECT_STREQ(szOut, "untouched");

    const char* szText = "key=";
    const char* szNext = tokenizer->NextToken(szOut, szText, "=");
    EXPECT_STREQ(szOut, "key");
    // A delimiter at the very end yields a pointer to the terminator, not null. Passing that
    // pointer in again is the empty-text case above, which returns null, so a caller can loop
    // until null.
    ASSERT_EQ(szNext, szText + 4);
    EXPECT_EQ(*szNext, '\0');
    EXPECT_EQ(tokenizer->GetCount(), 0) << "the count is the caller's";

    const std::string longToken = std::string(600, 'y') + "::rest";
    szNext = tokenizer->NextToken(szOut, longToken.c_str(), "::");
    // The token is cut to 511 characters plus the terminator, yet the returned pointer lies past
    // the whole 600 and the delimiter.
    EXPECT_EQ(std::string(szOut), std::string(511, 'y'));
    EXPECT_STREQ(szNext, "rest");
}

// SkipSpaces moves the caller's pointer itself, ReadWord returns the position after the word, and
// TrimSpaces returns the trimmed text. The null cases fix what each does without a text.
TEST(TextScan, SkipsReadsAndTrims) {
    const char* p = " \t\r\n\v\fword";
    SkipSpaces(p);
    EXPECT_STREQ(p, "word");
    const char* pNull = nullptr;
    SkipSpaces(pNull);
    EXPECT_EQ(pNull, nullptr);

    struct Case {
        const char* szText;
        bool bLowercase;
        const char* szWord;
        const char* szRest;
    };
    // The remainder starts at the blank that ended the word, not after it. The last case shows
    // that lowercasing leaves bytes above 0x7F alone, so double-byte text survives.
    const Case cases[] = {
        {"  Hello World", false, "Hello", " World"},
        {"\tMiXeD\n", true, "mixed", "\n"},
        {"", false, "", ""},
        {"100,200 300", false, "100,200", " 300"},
        {"\xB0\xA1\xB0\xA2 x", true, "\xB0\xA1\xB0\xA2", " x"},
    };
    for (const Case& c : cases) {
        // The buffer starts with junk so that the empty text proves ReadWord writes a terminator
        // even when it finds no word.
        char szWord[16] = "junk";
        const char* szRest = ReadWord(c.szText, szWord, sizeof szWord, c.bLowercase);
        EXPECT_STREQ(szWord, c.szWord) << c.szText;
        EXPECT_STREQ(szRest, c.szRest) << c.szText;
    }
    // Four bytes hold three letters and the terminator. The remaining letters are passed over, so
    // the next read begins at " tail" and not inside the word.
    char szSmall[4] = "xyz";
    EXPECT_STREQ(ReadWord("abcdefgh tail", szSmall, sizeof szSmall, false), " tail");
    EXPECT_STREQ(szSmall, "abc") << "a long word is cut, never written past";
    EXPECT_EQ(ReadWord(nullptr, szSmall, sizeof szSmall, false), nullptr);
    EXPECT_STREQ(szSmall, "");

    struct Trim {
        std::string text;
        std::string trimmed;
    };
    // Unlike SkipSpaces, TrimSpaces takes off spaces only: the tabs around "keep" stay.
    const Trim trims[] = {
        {"  name  ", "name"}, {"    ", ""}, {"\tkeep\t", "\tkeep\t"}, {"a b", "a b"}, {"", ""}};
    for (const Trim& t : trims) {
        std::string buffer = t.text;
        EXPECT_EQ(std::string(TrimSpaces(buffer.data())), t.trimmed) << '"' << t.text << '"';
    }
    EXPECT_EQ(TrimSpaces(nullptr), nullptr);
}

// The longer openings must win over the shorter ones: "<!" opens a row and "</" closes a block,
// while a plain "<" opens a block. In the same way "//" ends a row, but a slash followed by
// something else is a slash line.
TEST(DataScriptLine, ClassifiesLinesByTheirStart) {
    struct Case {
        const char* szLine;
        EDataLine eKind;
    };
    const Case cases[] = {
        {"<!--", EDataLine::RowOpen},
        {"[/ITEMS]", EDataLine::SectionClose},
        {"[ITEMS]", EDataLine::SectionOpen},
        {"[", EDataLine::SectionOpen},
        {"<!ITEM", EDataLine::RowOpen},
        {"</B0>", EDataLine::BlockClose},
        {"<B0>", EDataLine::BlockOpen},
        {"<", EDataLine::BlockOpen},
        {"//", EDataLine::RowEnd},
        {"// note", EDataLine::RowEnd},
        {"/</B1>", EDataLine::SlashLine},
        {"/", EDataLine::SlashLine},
        {"Name = x", EDataLine::KeyLine},
        {"= x", EDataLine::KeyLine},
        {"", EDataLine::Empty},
        {nullptr, EDataLine::Empty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyDataLine(c.szLine), c.eKind) << (c.szLine ? c.szLine : "(null)");

    // The header must match exactly: one character fewer, one more or a leading blank is refused.
    EXPECT_TRUE(IsDataScriptHeader("<!--"));
    for (const char* sz : {"<!-", "<!---", " <!--", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(IsDataScriptHeader(sz)) << (sz ? sz : "(null)");
}

TEST(DataScriptLine, ConvertsValuesByTheRulesOfTheCRuntime) {
    struct Int {
        const char* szValue;
        int n;
    };
    // Reading stops at the first character that cannot belong to the number, so "1,2" gives 1 and
    // "  -7x" gives -7. Values outside the int range stop at its limits instead of wrapping.
    const Int ints[] = {{"42", 42},
                        {"  -7x", -7},
                        {"+3", 3},
                        {"abc", 0},
                        {"", 0},
                        {"99999999999", INT_MAX},
                        {"-99999999999", INT_MIN},
                        {"1,2", 1}};
    for (const Int& c : ints) EXPECT_EQ(ParseDataInt(c.szValue), c.n) << c.szValue;
    EXPECT_EQ(ParseDataInt(nullptr), 0);

    struct Float {
        const char* szValue;
        float f;
    };
    // Beyond the float range stops at its limit; a NaN in any spelling is no number and reads as 0.
    const Float floats[] = {
        {"1.25", 1.25f},  {" -0.5e1 ", -5.0f},     {"x", 0.0f},   {"1e300", FLT_MAX}, {"-1e300", -FLT_MAX},
        {"inf", FLT_MAX}, {"-Infinity", -FLT_MAX}, {"nan", 0.0f}, {"-NaN", 0.0f},     {" nan(0x7f)", 0.0f}};
    for (const Float& c : floats) {
        const float f = ParseDataFloat(c.szValue);
        EXPECT_FALSE(std::isnan(f)) << c.szValue;
        EXPECT_FLOAT_EQ(f, c.f) << c.szValue;
    }
    EXPECT_EQ(ParseDataFloat(nullptr), 0.0f);

    EXPECT_TRUE(IsDataFlag("T"));
    EXPECT_TRUE(IsDataFlag("True"));
    EXPECT_FALSE(IsDataFlag("true"));
    EXPECT_FALSE(IsDataFlag("F"));
    EXPECT_FALSE(IsDataFlag(""));

    auto tokenizer = std::make_unique<CTokenizer>();
    tokenizer->SetDelimiter("=");
    // The value is the second field alone, so a further "=" cuts it: "Name = Carbine = x" gives
    // "Carbine". A line without the delimiter gives an empty string, not null.
    EXPECT_STREQ(GetDataLineValue(*tokenizer, "Name = Carbine = x"), "Carbine");
    EXPECT_STREQ(GetDataLineValue(*tokenizer, "NoValue"), "");
}
