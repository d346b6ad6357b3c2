// The line syntax every map description file shares: comments, the key and its value, the value
// forms with their partial and non-finite fields, over-long words and lines.
#include "game/world/MapFileSyntax.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
