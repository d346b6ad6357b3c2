/*
 * Checks the Win32-style text calls of the platform layer: conversion between code page bytes and
 * UTF-16, lead-byte queries, string lengths, OEM copying and UTF-16LE file bytes. ToWide and
 * ToBytes ask for the size first, then convert into a buffer of exactly that size, so the tests
 * that use them also check that both calls agree. Comparisons often go through Hex and HexWide to
 * make a failure readable as codes. The RoundTrips table serves both the table test and the thread
 * test, and the latter picks its rows by position.
 */
#include <kv/base/LastError.h>
#include <kv/text/CodePage.h>
#include <kv/text/WideString.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The loop variable is unsigned because a plain char may be negative from 0x80 up and would then
// index outside kDigits. Byte 0xB0 becomes "B0 "; the trailing space does no harm, as both sides
// of a comparison carry it.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
        out += ' ';
    }
    return out;
}

// Prints UTF-16 units, not characters, so U+1F600 shows as "D83D DE00 " and half a pair stays
// visible. One unit needs four digits, a space and the terminator, six of the eight bytes in buf.
std::string HexWide(const std::u16string& text) {
    std::string out;
    char buf[8];
    for (char16_t c : text) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

// Converts with the size query first, as callers do; "" plus the last error on failure.
std::u16string ToWide(UINT cp, DWORD flags, const std::string& bytes, DWORD* pError = nullptr) {
    // Clears what an earlier call left behind, so a nonzero value read below belongs to this
    // conversion.
    SetLastError(0);
    const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // Read before the second conversion, which could replace the value. The caller therefore gets
    // the error of the size query.
    if (pError) *pError = GetLastError();
    if (n <= 0) return {};
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    // Passes exactly n units, so a conversion that needs more than its own size query promised
    // fails here. EXPECT is used because the ASSERT macros return without a value and can't stand
    // in a function that returns a string.
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
    return out;
}

// The mirror of ToWide. The same pUsedDefault goes to both calls, so after a successful conversion
// it holds what the second one reported. It must stay null for UTF-8, where BadArgumentsAreRefused
// expects a non-null pointer to be an error.
std::string ToBytes(UINT cp, DWORD flags, const std::u16string& text, BOOL* pUsedDefault = nullptr,
                    const char* szDefault = nullptr, DWORD* pError = nullptr) {
    SetLastError(0);
    const int n = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      szDefault, pUsedDefault);
    if (pError) *pError = GetLastError();
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n,
                                  szDefault, pUsedDefault),
              n);
    return out;
}

// One text in both forms, expected to convert exactly in either direction. Both are string classes
// with a length, so a zero inside the text is compared too.
struct RoundTrip {
    UINT nCodePage;
    std::u16string wide;
    std::string bytes;
};

// Built once on first use; C++ makes that initialisation safe when several threads arrive
// together. ConvertsOnManyThreadsAtOnce reads rows 1, 3, 5 and 7, so the table needs at least
// eight rows, those rows must not be UTF-8, and inserting one changes what that test covers.
const std::vector<RoundTrip>& RoundTrips() {
    static const std::vector<RoundTrip> kCases = {
        {949, u"Aa 1~", "Aa 1~"},
        {949, u"\uAC00\uAC01", "\xB0\xA1\xB0\xA2"},                              // two common syllables
        {949, u"\uB620\uBC29\uAC01\uD558", "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF"},  // extended area, trail 0x63
        {949, u"\uAC02", "\x81\x41"},                               // trail byte in the letter range
        {949, std::u16string(u"a\0b", 3), std::string("a\0b", 3)},  // a zero inside the length
        {932, u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8",
         "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67"},
        {932, u"\u8868\u30BD", "\x95\x5C\x83\x5C"},  // trail byte 0x5C, the path separator's value
        {932, u"\\~", "\\~"},
        {1252, u"caf\u00E9 \u20AC\u0152", "caf\xE9 \x80\x8C"},
        {1252, u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},  // the unassigned bytes
        {65001, u"\uAC00\U0001F600", "\xEA\xB0\x80\xF0\x9F\x98\x80"},       // a surrogate pair
    };
    return kCases;
}

}  // namespace

TEST(PlatformCodePage, RoundTripsFromTable) {
    for (const RoundTrip& c : RoundTrips()) {
        DWORD dwError = 0;
        EXPECT_EQ(HexWide(ToWide(c.nCodePage, MB_ERR_INVALID_CHARS, c.bytes, &dwError)), HexWide(c.wide))
            << c.nCodePage << " " << Hex(c.bytes) << " error " << dwError;
        // UTF-8 takes the strict flag but no used-default pointer, while the other code pages take
        // the pointer but refuse the strict flag, so each branch uses the check its code page
        // allows.
        if (c.nCodePage == CP_UTF8) {
            EXPECT_EQ(Hex(ToBytes(c.nCodePage, WC_ERR_INVALID_CHARS, c.wide)), Hex(c.bytes))
                << HexWide(c.wide);
        } else {
            // Starts as TRUE so that the check below passes only if the conversion itself cleared
            // it.
            BOOL bUsedDefault = TRUE;
            EXPECT_EQ(Hex(ToBytes(c.nCodePage, 0, c.wide, &bUsedDefault)), Hex(c.bytes))
                << c.nCodePage << " " << HexWide(c.wide);
            EXPECT_FALSE(bUsedDefault) << c.nCodePage << " " << HexWide(c.wide);
        }
    }
}

// With a length of -1 the input is read up to its zero, and that zero is converted and counted. B0
// A1 7A 00 gives AC00, 'z' and 0, three units; the way back gives four bytes.
TEST(PlatformCodePage, MinusOneLengthIncludesTheTerminator) {
    WCHAR wide[8];
    // A nonzero fill, so the zero expected in wide[2] must have been written by the call.
    std::memset(wide, 0x55, sizeof wide);
    EXPECT_EQ(MultiByteToWideChar(949, 0, "\xB0\xA1z", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(949, 0, "\xB0\xA1z", -1, wide, 8), 3);
    EXPECT_EQ(wide[0], 0xAC00);
    EXPECT_EQ(wide[1], u'z');
    EXPECT_EQ(wide[2], 0);
    char bytes[8];
    EXPECT_EQ(WideCharToMultiByte(949, 0, u"\uAC00z", -1, bytes, sizeof bytes, nullptr, nullptr), 4);
    // Built with an explicit length of 4, since a plain literal would stop at the zero and leave
    // the terminator uncompared.
    EXPECT_EQ(std::string(bytes, 4), std::string("\xB0\xA1z\0", 4));
}

// Runs each input twice: the strict flag must give an error and no text, and without it the bad
// part must be replaced. Code pages 949 and 932 use '?', UTF-8 uses U+FFFD.
TEST(PlatformCodePage, BadBytesFailOrBecomeTheDefaultCharacter) {
    struct Case {
        const char* szWhat;
        UINT nCodePage;
        std::string bytes;
        std::u16string lenient;  // without MB_ERR_INVALID_CHARS
    };
    // The rows fix how many bytes one replacement swallows. In B9 5B the bracket is no valid trail
    // byte, so only B9 becomes '?' and "[x" survives; A2 E8 is a well-formed but unknown pair and
    // becomes a single '?'. In UTF-8 the encoded surrogate ED A0 80 gives three U+FFFD, one for
    // each byte. The literal for 0xFF is split before the "a" because a hex escape would otherwise
    // take that letter as another digit.
    const Case cases[] = {
        {"949 lead byte at the end", 949, "a\xB9", u"a?"},
        {"949 lead byte before a bracket", 949, "\xB9[x", u"?[x"},
        {"949 lead byte before a zero", 949, std::string("\xB9\0", 2), std::u16string(u"?\0", 2)},
        {"949 byte 0xFF", 949,
         "\xFF"
         "a",
         u"?a"},
        {"949 unknown pair at the end", 949, "x\xA2\xE8", u"x?"},
        {"949 unknown pair inside", 949, "x\xA2\xE8y\xB0\xA1", u"x?y\uAC00"},
        {"932 lead byte at the end", 932, "\x82", u"?"},
        {"UTF-8 cut sequence", 65001, "\xC3(", u"\uFFFD("},
        {"UTF-8 encoded surrogate", 65001, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"UTF-8 overlong slash", 65001, "\xC0\xAF", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        DWORD dwError = 0;
        EXPECT_EQ(ToWide(c.nCodePage, MB_ERR_INVALID_CHARS, c.bytes, &dwError), u"") << c.szWhat;
        EXPECT_EQ(dwError, ERROR_NO_UNICODE_TRANSLATION) << c.szWhat;
        EXPECT_EQ(HexWide(ToWide(c.nCodePage, 0, c.bytes)), HexWide(c.lenient)) << c.szWhat;
    }
}

// Covers text that the target can't hold. Each replaced character must give one default character
// and set the used-default flag.
TEST(PlatformCodePage, UnmappableAndLoneSurrogatesTowardsBytes) {
    struct Case {
        const char* szWhat;
        UINT nCodePage;
        std::u16string wide;
        const char* szDefault;
        std::string bytes;
        bool bUsedDefault;
    };
    // U+1F600 is two units but must yield one '?', so a pair is replaced as a whole, while a lone
    // half counts as a character by itself. The last row supplies '#' for text that maps, which
    // must not raise the flag.
    const Case cases[] = {
        {"Hangul in 1252", 1252, u"a\uAC00b", nullptr, "a?b", true},
        {"own default character", 1252, u"\uAC00", "#", "#", true},
        {"emoji in 949 is one character", 949, u"\U0001F600.", nullptr, "?.", true},
        {"lone high surrogate at the end", 949, u"a\xD800", nullptr, "a?", true},
        {"lone low surrogate", 932, u"\xDC00z", nullptr, "?z", true},
        {"mappable text", 949, u"\uAC00", "#", "\xB0\xA1", false},
    };
    for (const Case& c : cases) {
        // Reset for each row, so a TRUE from the row before can't carry over.
        BOOL bUsed = FALSE;
        EXPECT_EQ(Hex(ToBytes(c.nCodePage, 0, c.wide, &bUsed, c.szDefault)), Hex(c.bytes)) << c.szWhat;
        EXPECT_EQ(bUsed != FALSE, c.bUsedDefault) << c.szWhat;
    }
    // Towards UTF-8 only a lone surrogate is bad: an error when asked, else U+FFFD.
    DWORD dwError = 0;
    EXPECT_EQ(ToBytes(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD83D", nullptr, nullptr, &dwError), "");
    EXPECT_EQ(dwError, ERROR_NO_UNICODE_TRANSLATION);
    // EF BF BD is U+FFFD in UTF-8; the 'a' before the lone surrogate must be kept.
    EXPECT_EQ(Hex(ToBytes(CP_UTF8, 0, u"a\xD83D")), Hex("a\xEF\xBF\xBD"));
    // Half of a pair, cut by the length given.
    const std::u16string pair = u"\U0001F600";
    // The string holds a full pair, D83D DE00, but the length of 1 shows the call only D83D. It
    // must respect the length and not look at the next unit to complete the pair.
    EXPECT_EQ(
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, pair.data(), 1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

// The buffers are larger than the size passed and filled with a marker, so a write past the stated
// size shows up as a changed marker. Elements inside that size are not checked, which leaves open
// whether a failed call writes part of its result.
TEST(PlatformCodePage, TooSmallBuffersFailWithoutWritingPastThem) {
    WCHAR wide[4] = {0x5555, 0x5555, 0x5555, 0x5555};
    SetLastError(0);
    // Four bytes decode to two units, but room for one is given.
    EXPECT_EQ(MultiByteToWideChar(949, 0, "\xB0\xA1\xB0\xA2", 4, wide, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[1], 0x5555);

    // A surrogate pair needs two units; one is not enough.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, wide, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[1], 0x5555);

    // Two syllables need four bytes and the call is told of three, so the second pair would have
    // to be split to fit.
    char bytes[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(WideCharToMultiByte(949, 0, u"\uAC00\uAC01", 2, bytes, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(bytes[3], 'x');
    // The terminator of a -1 length counts.
    EXPECT_EQ(WideCharToMultiByte(949, 0, u"ab", -1, bytes, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// Each row wraps one call with a single wrong argument and names the error it must set. Flags that
// are unknown, or not allowed for the code page, give ERROR_INVALID_FLAGS; the other refusals here
// give ERROR_INVALID_PARAMETER. An empty input is refused too, so callers have to handle empty
// strings themselves.
TEST(PlatformCodePage, BadArgumentsAreRefused) {
    WCHAR wide[4];
    char bytes[4];
    BOOL bUsed = FALSE;
    struct Case {
        const char* szWhat;
        std::function<int()> call;
        DWORD dwError;
    };
    // The lambdas capture the buffers by reference, so they may run only while this test's locals
    // are alive.
    const Case cases[] = {
        {"empty input", [&] { return MultiByteToWideChar(949, 0, "a", 0, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"length below -1", [&] { return MultiByteToWideChar(949, 0, "a", -2, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"null input", [&] { return MultiByteToWideChar(949, 0, nullptr, 1, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"null output with a size", [&] { return MultiByteToWideChar(949, 0, "a", 1, nullptr, 4); },
         ERROR_INVALID_PARAMETER},
        {"unknown code page", [&] { return MultiByteToWideChar(1234, 0, "a", 1, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"unknown flag", [&] { return MultiByteToWideChar(949, 0x100, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"strict flag off UTF-8",
         [&] { return WideCharToMultiByte(949, WC_ERR_INVALID_CHARS, u"a", 1, bytes, 4, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {"used-default flag with UTF-8",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, nullptr, &bUsed); },
         ERROR_INVALID_PARAMETER},
        {"negative output size",
         [&] { return WideCharToMultiByte(949, 0, u"a", 1, bytes, -1, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"empty wide input", [&] { return WideCharToMultiByte(949, 0, u"a", 0, bytes, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Without the reset, a call that returned 0 but set no error could pass on the value left
        // by the row before.
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.szWhat;
        EXPECT_EQ(GetLastError(), c.dwError) << c.szWhat;
    }
}

TEST(PlatformCodePage, LeadBytesOfTheDoubleByteCodePages) {
    struct Case {
        UINT nCodePage;
        BYTE b;
        BOOL bLead;
    };
    // The rows sit on or near the edges of the ranges. For 949 lead bytes run from 0x81 to 0xFE.
    // For 932 there are two ranges, with single bytes such as 0xB1 between them. UTF-8 has none:
    // 0xE0 starts a longer sequence there, but is no double-byte lead.
    const Case cases[] = {
        {949, 0x41, FALSE}, {949, 0x80, FALSE}, {949, 0x81, TRUE},   {949, 0xB0, TRUE},
        {949, 0xFE, TRUE},  {949, 0xFF, FALSE}, {932, 0x81, TRUE},   {932, 0x9F, TRUE},
        {932, 0xA0, FALSE}, {932, 0xB1, FALSE}, {932, 0xE0, TRUE},   {932, 0xFD, FALSE},
        {936, 0x81, TRUE},  {950, 0xA4, TRUE},  {1252, 0x81, FALSE}, {65001, 0xE0, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDBCSLeadByteEx(c.nCodePage, c.b), c.bLead) << c.nCodePage << " " << int(c.b);
    // An unknown code page also answers FALSE, so only the last error tells it from an ordinary
    // single byte.
    SetLastError(0);
    EXPECT_EQ(IsDBCSLeadByteEx(1234, 0x81), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The tests run without KV_ACP, so the ANSI code page is the default 949.
    EXPECT_EQ(GetACP(), 949u);
    EXPECT_EQ(IsDBCSLeadByteEx(CP_ACP, 0xB0), TRUE);
    EXPECT_EQ(IsDBCSLeadByte(0xB0), TRUE);
}

// Lengths count bytes or UTF-16 units, not characters: one Hangul syllable is two bytes in 949 and
// one unit in UTF-16. A null pointer has length 0.
TEST(PlatformCodePage, StringLengths) {
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenA("\xB0\xA1z"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"\uAC00z"), 2);
}

// Units are read low byte first: 41 00 00 AC is 'A' and U+AC00. An odd byte count is refused, also
// when a mark comes first, and a refused read must leave the output as it was.
TEST(PlatformCodePage, Utf16FileBytes) {
    struct Case {
        const char* szWhat;
        std::string bytes;
        bool bOk;
        std::u16string text;
    };
    const Case cases[] = {
        {"byte-order mark dropped",
         std::string("\xFF\xFE"
                     "A\0\x00\xAC",
                     6),
         true, u"A\uAC00"},
        {"no mark", std::string("z\0", 2), true, u"z"},
        {"empty", "", true, u""},
        {"odd length", std::string("A\0B", 3), false, u"untouched"},
        {"mark and half a unit",
         "\xFF\xFE"
         "A",
         false, u"untouched"},
    };
    for (const Case& c : cases) {
        // Starts non-empty to tell the outcomes apart: the empty input must clear it, while a
        // failed read must keep it.
        std::u16string text = u"untouched";
        EXPECT_EQ(platform::ReadUtf16Le(c.bytes.data(), c.bytes.size(), text), c.bOk) << c.szWhat;
        EXPECT_EQ(HexWide(text), HexWide(c.text)) << c.szWhat;
    }
    std::u16string text = u"untouched";
    // A null pointer with a nonzero size is refused.
    EXPECT_FALSE(platform::ReadUtf16Le(nullptr, 2, text));
}

TEST(PlatformCodePage, ConvertsOnManyThreadsAtOnce) {
    // Each thread keeps its own iconv descriptors; results must not bleed between threads.
    std::vector<std::thread> threads;
    // One slot for each thread, so the counters need no lock. They are read only after every
    // thread has been joined.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            // Thread 0 takes row 1, thread 1 row 3, thread 2 row 5 and thread 3 row 7. That is two
            // rows of 949 and two of 932, so different code pages are in use at the same moment.
            const RoundTrip& c = RoundTrips()[static_cast<std::size_t>(t) * 2 + 1];
            for (int i = 0; i < 300; ++i) {
                if (ToWide(c.nCodePage, MB_ERR_INVALID_CHARS, c.bytes) != c.wide)
                    ++failures[static_cast<std::size_t>(t)];
                if (ToBytes(c.nCodePage, 0, c.wide, nullptr) != c.bytes)
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(PlatformCodePage, EveryCharacterConvertsBack) {
    // Every single byte and every lead + trail pair that decodes must encode again without the
    // default character and decode to the same text. 949 and 1252 also give the same bytes back;
    // 932 has duplicate codes (a few symbols exist twice), which come back as their first code.
    struct Case {
        UINT nCodePage;
        bool bSameBytes;
    };
    const Case cases[] = {{949, true}, {932, false}, {936, false}, {950, false}, {1252, true}};
    for (const Case& c : cases) {
        int nChecked = 0;
        for (int a = 0; a < 256; ++a) {
            // b == -1 stands for the byte a on its own; from 0 up, b is the trail byte.
            for (int b = -1; b < 256; ++b) {
                // After a byte that is no lead, a second byte would be a separate character, so
                // those pairs add nothing to the single-byte cases.
                if (b >= 0 && !IsDBCSLeadByteEx(c.nCodePage, static_cast<BYTE>(a))) continue;
                const char in[2] = {static_cast<char>(a), static_cast<char>(b)};
                const int nIn = b < 0 ? 1 : 2;
                WCHAR wide[4];
                const int nWide = MultiByteToWideChar(c.nCodePage, MB_ERR_INVALID_CHARS, in, nIn, wide, 4);
                // Bytes that don't decode are no failure here; the count at the end makes sure
                // that enough did.
                if (nWide <= 0) continue;
                ++nChecked;
                char out[8];
                BOOL bUsed = FALSE;
                const int nOut = WideCharToMultiByte(c.nCodePage, 0, wide, nWide, out, 8, nullptr, &bUsed);
                WCHAR again[4];
                // If encoding failed, nAgain stays 0 and the empty text differs from wide, so the
                // comparison below reports it.
                const int nAgain =
                    nOut > 0 ? MultiByteToWideChar(c.nCodePage, MB_ERR_INVALID_CHARS, out, nOut, again, 4)
                             : 0;
                // ASSERT ends the whole test at the first bad code, which avoids thousands of
                // messages when a table is wrong.
                ASSERT_FALSE(bUsed) << c.nCodePage << " " << a << " " << b;
                ASSERT_EQ(std::u16string(again, static_cast<std::size_t>(nAgain)),
                          std::u16string(wide, static_cast<std::size_t>(nWide)))
                    << c.nCodePage << " " << a << " " << b;
                if (c.bSameBytes) {
                    ASSERT_EQ(std::string(out, static_cast<std::size_t>(nOut)),
                              std::string(in, static_cast<std::size_t>(nIn)))
                        << c.nCodePage << " " << a << " " << b;
                }
            }
        }
        // Guards against a run that passes because nearly everything was skipped. For 1252 all 256
        // bytes must decode; each double-byte page must give more than 9000 characters.
        EXPECT_GT(nChecked, c.nCodePage == 1252 ? 255 : 9000) << c.nCodePage;
    }
}

namespace {

TEST(PlatformCodePage, OemToCharBuffCopiesTheBytesAtTheirLength) {
    // CP949 bytes of two syllables, a NUL inside and a '/' that must survive unchanged.
    const char kOem[] = "\xB0\xA1/\x00\xB3\xAA";
    char out[8];
    // The fill makes a write past the length visible in out[6].
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(OemToCharBuffA(kOem, out, 6), TRUE);
    // memcmp is needed because the zero at index 3 would end a string comparison before B3 AA.
    EXPECT_EQ(std::memcmp(out, kOem, 6), 0);
    EXPECT_EQ(out[6], 'x');  // nothing past the length
    char same[] = "a\\b";
    EXPECT_EQ(OemToCharBuffA(same, same, 3), TRUE);  // in place
    EXPECT_STREQ(same, "a\\b");
    // A null source is accepted as long as there is nothing to copy; with a length of 2 it must
    // fail.
    EXPECT_EQ(OemToCharBuffA(nullptr, out, 0), TRUE);
    EXPECT_EQ(OemToCharBuffA(nullptr, out, 2), FALSE);
}

}  // namespace
