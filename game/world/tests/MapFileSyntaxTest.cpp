// The line syntax every map description file shares: comments, the key and its value, the value
// forms with their partial and non-finite fields, over-long words and lines.
#include "game/world/MapFileSyntax.h"

#include "tools/kvcontent/ContentRows.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Seen {
    std::vector<std::string> values;
};

// Every line the table's one key "Key" matches, with its value as the handler saw it.
std::vector<std::string> ValuesOf(const std::string& text) {
    static constexpr MapKey<Seen> kKeys[] = {
        {"Key", [](Seen& s, const MapLine& line) { s.values.emplace_back(line.szValue); }},
        {"Key2", [](Seen& s, const MapLine&) { s.values.emplace_back("<Key2>"); }},
    };
    Seen seen;
    CTextLineSource source(text);
    ReadMapLines<Seen>(source, "test.dat", kKeys, seen);
    return seen.values;
}

MapLine Line(const char* szValue) {
    return MapLine{"test.dat", "Key", szValue};
}

TEST(MapFileSyntax, CommentsUnknownKeysAndTheValueAfterOneSeparator) {
    EXPECT_EQ(ValuesOf("rem Key 1\nremark Key 2\nKey 3\n"), (std::vector<std::string>{"3"}));
    // Only three letters are tested: "remKey" is a comment too.
    EXPECT_TRUE(ValuesOf("remKey 1\n").empty());
    // A second blank stays part of the value; the keys are compared whole and case-sensitively.
    EXPECT_EQ(ValuesOf("Key  v\nkey 1\nKeyX 2\nKey2 3\n\n"), (std::vector<std::string>{" v", "<Key2>"}));
    // A tab separates as a blank does; a key alone has an empty value; CR LF ends are removed.
    EXPECT_EQ(ValuesOf("Key\tw\r\nKey\r\nKey x"), (std::vector<std::string>{"w", "", "x"}));
}

TEST(MapFileSyntax, AKeyMatchesOnlyATableKeyOfItsWholeText) {
    // Longer and shorter table keys listed first: the line's key still goes to its own entry.
    static constexpr MapKey<Seen> kKeys[] = {
        {"Key.Name", [](Seen& s, const MapLine&) { s.values.emplace_back("<Key.Name>"); }},
        {"Ke", [](Seen& s, const MapLine&) { s.values.emplace_back("<Ke>"); }},
        {"Key", [](Seen& s, const MapLine& line) { s.values.emplace_back(line.szValue); }},
    };
    Seen seen;
    CTextLineSource source("Key 1\n  Key.Name x\nKe\nKey.\nKeyName 2\nKEY 3\n");
    ReadMapLines<Seen>(source, "test.dat", kKeys, seen);
    EXPECT_EQ(seen.values, (std::vector<std::string>{"1", "<Key.Name>", "<Ke>"}));
}

TEST(MapFileSyntax, ALineLongerThan1023CharactersIsCutAndItsRestSkipped) {
    const std::string longLine = "Key " + std::string(1500, 'a') + "Key2 tail\n";
    const std::vector<std::string> values = ValuesOf(longLine + "Key next\n");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], std::string(1019, 'a'));  // 1023 characters with the key and the blank
    EXPECT_EQ(values[1], "next");                  // the rest ("...Key2 tail") was no line of its own
}

TEST(MapFileSyntax, ValueFormsKeepTheFieldsBeforeTheFirstBadOne) {
    int n = 7;
    EXPECT_TRUE(Line(" 12").Int(n));  // a leading blank still parses
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(Line("x").Int(n));
    EXPECT_FALSE(Line("99999999999").Int(n));
    EXPECT_EQ(n, 12);

    float v[3] = {-1.0f, -2.0f, -3.0f};
    EXPECT_EQ(Line("1/x/3").Floats('/', v, 3), 1);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], -2.0f);
    EXPECT_FLOAT_EQ(v[2], -3.0f);
    // A blank before a slash breaks the slash form; the blank form takes any run of blanks.
    EXPECT_EQ(Line("4 /5/6").Floats('/', v, 3), 1);
    EXPECT_EQ(Line("4   5\t6").Floats(' ', v, 3), 3);
    EXPECT_FLOAT_EQ(v[2], 6.0f);
    float six[6] = {};
    EXPECT_EQ(Line("1/2/3/4/5/6").Floats('/', six, 6), 6);
    EXPECT_FLOAT_EQ(six[5], 6.0f);
}

TEST(MapFileSyntax, NonFiniteNumbersCountAsFieldsThatDidNotParse) {
    for (const char* szBad : {"nan", "inf", "-inf", "1e999", "NAN(0x1)"}) {
        float f = 2.5f;
        EXPECT_FALSE(Line(szBad).Float(f)) << szBad;
        EXPECT_FLOAT_EQ(f, 2.5f) << szBad;
    }
    float v[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Line("1/nan/3").Floats('/', v, 3), 1);
    EXPECT_FLOAT_EQ(v[1], 0.0f);

    CTransform transform;
    Line("5/inf/7").Position(transform);
    EXPECT_FLOAT_EQ(transform.position.x, 5.0f);
    EXPECT_FLOAT_EQ(transform.position.y, 0.0f);
    EXPECT_FLOAT_EQ(transform.position.z, 0.0f);
    for (const auto& row : transform.world.m)
        for (float f : row) EXPECT_TRUE(std::isfinite(f));
}

TEST(MapFileSyntax, TransformLinesRebuildTheWorldMatrix) {
    CTransform transform;
    Line("10/20/30").Position(transform);
    EXPECT_FLOAT_EQ(transform.world.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(transform.world.m[3][2], 30.0f);
    Line("2/2/2").Scale(transform);
    EXPECT_FLOAT_EQ(transform.world.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(transform.world.m[3][1], 20.0f);
    Line("0/90/0").Rotation(transform);
    EXPECT_NEAR(transform.world.m[0][0], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(transform.rotation.y, 90.0f);
}

TEST(MapFileSyntax, AWordLongerThanItsFieldIsNotStored) {
    char szName[128] = "old";
    EXPECT_TRUE(Line("  crate  more").Word(szName));  // up to the first blank
    EXPECT_STREQ(szName, "crate");
    const std::string word127(127, 'w');
    EXPECT_TRUE(Line(word127.c_str()).Word(szName));
    EXPECT_EQ(std::string(szName), word127);
    const std::string word200(200, 'x');
    EXPECT_FALSE(Line(word200.c_str()).Word(szName));
    EXPECT_EQ(std::string(szName), word127);
    EXPECT_TRUE(Line(word200.c_str()).HasWord());
    EXPECT_FALSE(Line("   ").Word(szName));
    EXPECT_FALSE(Line("   ").HasWord());
}

// The value forms as strtof and isspace read them, the way every field was read before the plain
// decimal forms were read directly: the reference the readers must match bit for bit.
bool ReferenceFloatAt(const char* p, float& fOut, const char*& pEnd) {
    char* pStop = nullptr;
    const float f = std::strtof(p, &pStop);
    if (pStop == p || !std::isfinite(f)) return false;
    fOut = f;
    pEnd = pStop;
    return true;
}

int ReferenceFloats(const char* szValue, char cSeparator, float* pOut, int nCount) {
    const char* p = szValue;
    for (int i = 0; i < nCount; ++i) {
        if (i > 0 && cSeparator != ' ') {
            if (*p != cSeparator) return i;
            ++p;
        }
        const char* pEnd = nullptr;
        if (!ReferenceFloatAt(p, pOut[i], pEnd)) return i;
        p = pEnd;
    }
    return nCount;
}

// Float and Floats of one value against the reference: the same count, the same bits.
void ExpectReadAsStrtof(const std::string& value, const std::string& where) {
    const MapLine line = Line(value.c_str());
    for (const char cSeparator : {'/', ' '}) {
        float ours[6], theirs[6];
        for (int i = 0; i < 6; ++i) ours[i] = theirs[i] = -7.0f;
        const int nOurs = line.Floats(cSeparator, ours, 6);
        const int nTheirs = ReferenceFloats(value.c_str(), cSeparator, theirs, 6);
        ASSERT_EQ(nOurs, nTheirs) << where << ": \"" << value << "\" separator '" << cSeparator << "'";
        ASSERT_EQ(std::memcmp(ours, theirs, sizeof ours), 0) << where << ": \"" << value << "\"";
    }
    float fOurs = -7.0f, fTheirs = -7.0f;
    const char* pEnd = nullptr;
    ASSERT_EQ(line.Float(fOurs), ReferenceFloatAt(value.c_str(), fTheirs, pEnd)) << where << ": " << value;
    ASSERT_EQ(std::memcmp(&fOurs, &fTheirs, sizeof fOurs), 0) << where << ": \"" << value << "\"";
}

TEST(MapFileSyntax, NumbersReadAsStrtofReadsThem) {
    // Every value of every description file of the demo map and of the map tiled 4 x 2.
    std::size_t nValues = 0;
    for (const bool bFragment : {false, true})
        for (const std::string& file : kvcontent::DemoMapFiles()) {
            for (const std::string& text :
                 {kvcontent::DemoMapFileText(file.c_str(), bFragment),
                  kvcontent::ScaledDemoMapFileText(file.c_str(), 4, 2, bFragment)}) {
                std::istringstream lines(text);
                for (std::string lineText; std::getline(lines, lineText);) {
                    char szKey[kMapLineSize];
                    const char* szValue = nullptr;
                    if (!SplitMapLine(lineText.c_str(), szKey, szValue)) continue;
                    ExpectReadAsStrtof(szValue, file);
                    ++nValues;
                }
            }
        }
    EXPECT_GT(nValues, 1000u);

    // The edges of the directly read forms and the forms left to strtof.
    for (const char* szValue : {"16777216",
                                "16777217",
                                "-16777216",
                                "167772.17",
                                "0.0000000001",
                                "0.00000000001",
                                "1.0000000000",
                                "1.00000000000",
                                "-0",
                                "-0.0",
                                "+.5",
                                "+-5",
                                "5.",
                                ".",
                                "-",
                                "",
                                " \t 2.5/ 3",
                                "1e5",
                                "1.5e",
                                "1.5E-3",
                                "0x1p3",
                                "0X10",
                                "inf",
                                "-nan",
                                "3.4028235e38",
                                "1e-50",
                                "99999999.5",
                                "12abc",
                                "7..5",
                                "007.250",
                                "1/2/3/4/5/6",
                                "1 2\t3\v4\f5\r6",
                                "4 /5/6",
                                "-.75/+.25/-0.",
                                "1,5"})
        ExpectReadAsStrtof(szValue, "edge form");

    // Random numbers as a map writer prints them, and random text over the characters of numbers.
    std::mt19937 rng(181);
    std::uniform_real_distribution<float> pickFloat(-70000.0f, 70000.0f);
    std::uniform_int_distribution<int> pickDecimals(0, 12), pickLength(0, 24);
    char szNumber[64];
    for (int i = 0; i < 30000; ++i) {
        const float f = pickFloat(rng) / static_cast<float>(1 << (i % 20));
        std::snprintf(szNumber, sizeof szNumber, i % 3 == 0 ? "%.*g" : "%.*f", pickDecimals(rng),
                      static_cast<double>(f));
        std::string value = szNumber;
        value += i % 2 == 0 ? "/" : " ";
        std::snprintf(szNumber, sizeof szNumber, "%d.%d", static_cast<int>(rng() % 100000),
                      static_cast<int>(rng() % 100000));
        value += szNumber;
        ExpectReadAsStrtof(value, "printed number");
    }
    const std::string kChars = "0123456789.-+eE /\tx1";
    std::uniform_int_distribution<std::size_t> pickChar(0, kChars.size() - 1);
    for (int i = 0; i < 30000; ++i) {
        std::string value;
        for (int n = pickLength(rng); n > 0; --n) value += kChars[pickChar(rng)];
        ExpectReadAsStrtof(value, "random text");
    }
}

TEST(MapFileSyntax, BlanksAreTheCLocalesBlanks) {
    // The key and word splits take the C locale's blanks, as isspace gives them there.
    for (int c = 1; c < 256; ++c) {
        const std::string line = std::string("Key") + static_cast<char>(c) + "v";
        char szKey[kMapLineSize];
        const char* szValue = nullptr;
        ASSERT_TRUE(SplitMapLine(line.c_str(), szKey, szValue));
        EXPECT_EQ(std::strcmp(szKey, "Key") == 0, std::isspace(c) != 0) << c;
        char szWord[8] = "";
        ASSERT_TRUE(Line(line.c_str() + 3).Word(szWord)) << c;
        EXPECT_STREQ(szWord, std::isspace(c) != 0 ? "v" : line.c_str() + 3) << c;
    }
}

}  // namespace
