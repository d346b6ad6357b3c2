/*
 * Checks the cached literal conversion and the strict conversions in both directions. The expected
 * bytes hold only while the ANSI code page is 949, the value used when KV_ACP is unset.
 */
#include <kv/text/Ansi.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(PlatformAnsi, KoreanLiteralBecomesCp949Once) {
    const char* sz = platform::Ansi(u8"문자열이 없음");
    EXPECT_EQ(std::string(sz), "\xB9\xAE\xC0\xDA\xBF\xAD\xC0\xCC\x20\xBE\xF8\xC0\xBD");
    // The same text again, even from another buffer, gives the cached pointer.
    const std::u8string copy = u8"문자열이 없음";
    EXPECT_EQ(platform::Ansi(copy.c_str()), sz);
    EXPECT_STREQ(platform::Ansi(nullptr), "");
    EXPECT_STREQ(platform::Ansi(u8"caf\u00E9"), "caf?");  // CP949 has no é
}

TEST(PlatformAnsi, SameTextFromManyThreadsGivesOnePointer) {
    std::vector<const char*> results(6, nullptr);
    std::vector<std::thread> threads;
    // The vector has its full size before any thread starts, so each thread writes its own element
    // and none of them moves.
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = platform::Ansi(u8"맵 로딩 중"); });
    for (std::thread& t : threads)
        t.join();
    // Threads may convert the text at the same time, but the first insert wins and the others get
    // that entry's pointer.
    for (const char* p : results)
        EXPECT_EQ(p, results[0]);
}

TEST(PlatformAnsi, Utf8EdgeConvertsStrictly) {
    struct Case {
        const char* szWhat;
        std::string utf8;
        bool bOk;
        std::string ansi;
    };
    const Case cases[] = {
        {"Korean and ASCII", "\xEA\xB0\x80 a", true, "\xB0\xA1 a"},
        {"empty", "", true, ""},
        {"invalid UTF-8", "\xC3", false, "untouched"},
        {"character CP949 lacks", "\xE0\xB8\x81", false, "untouched"},  // Thai
    };
    for (const Case& c : cases) {
        // The marker text shows whether a failed call left its output alone; the empty case must
        // replace it.
        std::string ansi = "untouched";
        EXPECT_EQ(platform::Utf8ToAnsi(c.utf8, ansi), c.bOk) << c.szWhat;
        EXPECT_EQ(ansi, c.ansi) << c.szWhat;
        if (c.bOk) {
            std::string back = "untouched";
            EXPECT_TRUE(platform::AnsiToUtf8(ansi, back)) << c.szWhat;
            EXPECT_EQ(back, c.utf8) << c.szWhat;
        }
    }
    std::string utf8 = "untouched";
    // The good "a" before B0 must not reach the output: one bad byte rejects the whole text.
    EXPECT_FALSE(platform::AnsiToUtf8("a\xB0", utf8));  // lead byte at the end
    EXPECT_EQ(utf8, "untouched");
}
