/*
 * Compares built lines with their exact text and walks ready-made lines token by token. The table
 * of appends runs through Build, which puts Begin and End around each case, and two tests use it:
 * one as the process stands and one under a decimal-comma locale, with the same expected text. The
 * others cover the escaping, the time stamp, the refusal of an overlong line and the cuts at the
 * buffer ends.
 */
#include "net/packet/TextPacket.h"

#include <kv/testing/CommaDecimalLocale.h>
#include <kv/testing/FakeClock.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

// The append methods take a reference to an array of exactly kTextLineBytes; inside a struct the
// array keeps that type while make_unique puts its 12288 bytes on the heap.
struct Line {
    char sz[kTextLineBytes] = {};
};

// Builds one request with the given appends; the text of the line afterwards.
std::string Build(CTextPacket& packet, int nOpcode,
                  const std::function<void(CTextPacket&, char (&)[kTextLineBytes])>& fields) {
    auto line = std::make_unique<Line>();
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand
    // in a function that returns a string.
    EXPECT_EQ(packet.Begin(line->sz, nOpcode), 0);
    fields(packet, line->sz);
    EXPECT_EQ(packet.End(line->sz), 0);
    return line->sz;
}

using Fields = std::function<void(CTextPacket&, char (&)[kTextLineBytes])>;

struct AppendCase {
    const char* szWhat;
    Fields fields;
    const char* szExpect;
};

// The blank before the line feed comes from End and the one before a field from its append, so a
// field that writes nothing leaves just the opcode, a blank and the line feed. In -1.23456 the 6
// in the fifth place raises the fourth from 5 to 6.
const AppendCase kAppendCases[] = {
    {"int 0", [](CTextPacket& p, auto& l) { p.AppendInt(l, 0); }, "29440 0 \n"},
    {"int -12", [](CTextPacket& p, auto& l) { p.AppendInt(l, -12); }, "29440 -12 \n"},
    {"short widened", [](CTextPacket& p, auto& l) { p.AppendShort(l, -32768); }, "29440 -32768 \n"},
    {"unsigned", [](CTextPacket& p, auto& l) { p.AppendUInt(l, 4294967295u); }, "29440 4294967295 \n"},
    {"int64", [](CTextPacket& p, auto& l) { p.AppendInt64(l, -9000000000LL); }, "29440 -9000000000 \n"},
    {"float 2.5", [](CTextPacket& p, auto& l) { p.AppendFloat(l, 2.5f); }, "29440 2.5000 \n"},
    {"float 0", [](CTextPacket& p, auto& l) { p.AppendFloat(l, 0.0f); }, "29440 0 \n"},
    {"float -0", [](CTextPacket& p, auto& l) { p.AppendFloat(l, -0.0f); }, "29440 0 \n"},
    {"float NaN", [](CTextPacket& p, auto& l) { p.AppendFloat(l, std::nanf("")); }, "29440 0 \n"},
    {"float rounds to four places", [](CTextPacket& p, auto& l) { p.AppendFloat(l, -1.23456f); },
     "29440 -1.2346 \n"},
    {"empty string writes nothing", [](CTextPacket& p, auto& l) { p.AppendString(l, ""); }, "29440 \n"},
    {"string not escaped", [](CTextPacket& p, auto& l) { p.AppendString(l, "a b"); }, "29440 a b \n"},
    {"char", [](CTextPacket& p, auto& l) { p.AppendChar(l, 'Q'); }, "29440 Q \n"},
    {"NUL char writes nothing", [](CTextPacket& p, auto& l) { p.AppendChar(l, '\0'); }, "29440 \n"},
    {"room and password placeholder",
     [](CTextPacket& p, auto& l) {
         p.AppendInt(l, 12);
         // A literal word, not a null pointer: an empty text would write no field at all, and a
         // reader would take the next field in its place.
         p.AppendString(l, "NULL");
     },
     "29440 12 NULL \n"},
};

void ExpectAppendTable() {
    // One packet serves every case, so Begin must also leave no trace of the line before.
    CTextPacket packet(1);
    for (const AppendCase& c : kAppendCases)
        EXPECT_EQ(Build(packet, 29440, c.fields), c.szExpect) << c.szWhat;
}

}  // namespace

TEST(TextPacket, AppendsWriteTheExactText) {
    ExpectAppendTable();
}

TEST(TextPacket, AppendTextEscapesTheCallersCopy) {
    CTextPacket packet(1);
    auto line = std::make_unique<Line>();
    char szText[] = "a b\tc";
    ASSERT_EQ(packet.Begin(line->sz, 1), 0);
    ASSERT_EQ(packet.AppendText(line->sz, szText), 0);
    // The literal is split because b and c are hex digits and would be read as part of the \x
    // escape.
    EXPECT_STREQ(line->sz,
                 "1 a\x1D"
                 "b\x1D"
                 "c");
    EXPECT_STREQ(szText,
                 "a\x1D"
                 "b\x1D"
                 "c");

    CTextPacket raw(0);  // mode 0 takes strings as they are
    char szRaw[] = "a b";
    // There is no Begin for this packet: the text goes behind what the line already holds, and
    // only szRaw is checked.
    ASSERT_EQ(raw.AppendText(line->sz, szRaw), 0);
    EXPECT_STREQ(szRaw, "a b");
}

TEST(TextPacket, ModeZeroOpensWithTheClock) {
    platform::testing::FakeClock clock;
    clock.SetMs(123456);
    CTextPacket packet(0);
    auto line = std::make_unique<Line>();
    ASSERT_EQ(packet.Begin(line->sz, 29440), 0);
    EXPECT_STREQ(line->sz, "123456 29440");
    const char* p = packet.SkipHeader(line->sz);
    int nOpcode = 0;
    packet.ReadInt(p, nOpcode);
    EXPECT_EQ(nOpcode, 29440);
}

TEST(TextPacket, AnAppendPastTheBufferRefusesTheWholeLine) {
    CTextPacket packet(1);
    auto line = std::make_unique<Line>();
    std::string big(kTextLineBytes - 13, 'x');
    ASSERT_EQ(packet.Begin(line->sz, 29440), 0);               // "29440" = 5 characters
    ASSERT_EQ(packet.AppendString(line->sz, big.c_str()), 0);  // 5 + 1 + 12275 = 12281
    EXPECT_EQ(packet.AppendInt(line->sz, 12345), 0);           // 12287 and the NUL: still fits
    EXPECT_EQ(std::strlen(line->sz), static_cast<size_t>(kTextLineBytes - 1));
    // Blank and digit need 2 bytes and none is left, so the whole line is dropped.
    EXPECT_EQ(packet.AppendInt(line->sz, 1), -1);
    EXPECT_STREQ(line->sz, "") << "a cut request must never be sent";
    EXPECT_EQ(packet.AppendInt(line->sz, 2), -1) << "later appends of the same line do nothing";
    EXPECT_EQ(packet.End(line->sz), -1);
    EXPECT_STREQ(line->sz, "");
    ASSERT_EQ(packet.Begin(line->sz, 7), 0);  // the next request starts fresh
    EXPECT_EQ(packet.End(line->sz), 0);
    EXPECT_STREQ(line->sz, "7 \n");
}

TEST(TextPacket, ReadsTokensNumbersAndTheLineEnd) {
    CTextPacket packet(1);
    const char szLine[] = "  17\t-5 +7 3.25 70000 x\x1Dy \n";
    const char* p = packet.SkipHeader(szLine);
    EXPECT_EQ(p, szLine) << "mode 1 has no stamp";
    int n = 0;
    p = packet.ReadInt(p, n);
    EXPECT_EQ(n, 17);
    // The position rests on the separator that ended the token; the next read skips it.
    EXPECT_EQ(*p, '\t');
    unsigned u = 99;
    p = packet.ReadUnsigned(p, u);
    EXPECT_EQ(u, 0u) << "-5";
    p = packet.ReadUnsigned(p, u);
    EXPECT_EQ(u, 7u) << "+7";
    float f = 0;
    p = packet.ReadFloat(p, f);
    EXPECT_EQ(f, 3.25f);
    int16_t s = 0;
    p = packet.ReadShort(p, s);
    // 70000 - 65536 = 4464: the bits above the lower 16 are cut off.
    EXPECT_EQ(s, static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_FALSE(packet.IsEnd(p));
    char szName[16];
    int nCopied = 0;
    p = packet.ReadString(p, szName, &nCopied);
    EXPECT_STREQ(szName, "x y");
    EXPECT_EQ(nCopied, 4);
    EXPECT_TRUE(packet.IsEnd(p));
    // The line feed counts as a separator, so this read skips to the NUL and finds no token.
    p = packet.ReadInt(p, n);
    EXPECT_EQ(n, 0) << "past the last token";
    EXPECT_EQ(*p, '\0');
    EXPECT_FALSE(packet.IsEnd(p));
    EXPECT_EQ(packet.ReadToken(nullptr), nullptr);
    EXPECT_STREQ(packet.m_szToken, "");

    CTextPacket stamped(0);
    const char szStamped[] = "99999 42";
    p = stamped.SkipHeader(szStamped);
    stamped.ReadInt(p, n);
    EXPECT_EQ(n, 42);
}

TEST(TextPacket, ReadStringAndTokensAreCutToTheirBuffers) {
    CTextPacket packet(1);
    std::string line = "abcdefghij " + std::string(5000, 'T') + " z";
    char szShort[5];
    std::memset(szShort, 'X', sizeof szShort);
    int nCopied = 0;
    const char* p = packet.ReadString(line.c_str(), szShort, 4, &nCopied);
    EXPECT_STREQ(szShort, "abc");
    EXPECT_EQ(nCopied, 4);
    EXPECT_EQ(szShort[4], 'X');
    EXPECT_EQ(*p, ' ') << "the position is behind the whole token";

    p = packet.ReadToken(p);
    // 4095 of the 5000 characters are kept, but the rest is consumed too, so the next token is z
    // and not the remaining T's.
    EXPECT_EQ(std::strlen(packet.m_szToken), static_cast<size_t>(kTextTokenBytes - 1));
    p = packet.ReadToken(p);
    EXPECT_STREQ(packet.m_szToken, "z");

    // A double-byte character is never split by the cut.
    const char szKorean[] = "\xC1\xA4\xBB\xF3";  // two CP949 characters
    // After the first pair one byte is still free besides the NUL; it stays unused rather than
    // take half of the second pair.
    char szThree[4];
    packet.ReadString(szKorean, szThree, 4, &nCopied);
    EXPECT_STREQ(szThree, "\xC1\xA4");
}

TEST(TextPacket, NumbersIgnoreTheProcessLocale) {
    const platform::testing::CCommaDecimalLocale locale;
    if (!locale.IsActive())
        GTEST_SKIP() << "no comma-decimal locale could be built here (localedef and the locale sources)";
    char szCheck[16];
    // Without this check the test could pass with the comma locale not in force.
    std::snprintf(szCheck, sizeof szCheck, "%.1f", 2.5);
    EXPECT_STREQ(szCheck, "2,5") << "the locale is active";

    ExpectAppendTable();
    CTextPacket packet(1);
    float f = 0;
    // A parse by the process locale would stop at the point and give 2.
    packet.ReadFloat("2.75", f);
    EXPECT_EQ(f, 2.75f);
}
