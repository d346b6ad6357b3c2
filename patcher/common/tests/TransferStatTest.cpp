// Transfer figures on a hand-driven clock: the scaling limits of the sizes, the speed per second
// (also within the first millisecond and across the clock's 32-bit wrap) and the time left,
// estimated from the first progress on, including the moments its formula has nothing to divide by.
#include "patcher/common/TransferStat.h"

#include <kv/testing/FakeClock.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// The clock starts away from zero, so the zero start time expected after Reset can only come from
// the reset. The FakeClock constructor takes nanoseconds, hence the factor 1000000 where this is
// passed.
constexpr uint64_t kStatStartMs = 5000;

// A size moves to the next unit only when it exceeds 1024 of the present one: 1024 stays in bytes,
// while 1025 / 1024 gives 1.00 KB. Nothing above MB is used, so 6 GB reads as 6144.00 MB.
TEST(TransferStat, SizesAreScaledByExclusiveLimits) {
    struct Case {
        int64_t nBytes;
        const char* szText;
    };
    const Case cases[] = {
        {0, "0.00 B"},
        {500, "500.00 B"},
        {1024, "1024.00 B"},
        {1025, "1.00 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {3145728, "3.00 MB"},
        {1321206, "1.26 MB"},
        {int64_t{6} << 30, "6144.00 MB"},
        {-5, "-5.00 B"},  // a wrapped size stays in bytes
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808.00 B"},
    };
    platform::testing::FakeClock clock(kStatStartMs * 1000000u);
    for (const Case& c : cases) {
        CTransferStat stat;
        stat.Begin(c.nBytes);
        stat.Update(c.nBytes);
        EXPECT_STREQ(stat.GetTotalText(), c.szText) << c.nBytes;
        EXPECT_STREQ(stat.GetDoneText(), c.szText) << c.nBytes;
    }
}

TEST(TransferStat, ResetAndUnknownUnits) {
    platform::testing::FakeClock clock(kStatStartMs * 1000000u);
    CTransferStat stat;
    stat.Begin(5 * 1048576);
    clock.AdvanceMs(3000);
    stat.Update(500);
    EXPECT_STREQ(stat.GetDoneText(), "500.00 B") << "done in its own unit, not the total's";
    EXPECT_STREQ(stat.GetTotalText(), "5.00 MB");
    EXPECT_STRNE(stat.m_szSpeed, "");
    stat.Reset();
    EXPECT_STREQ(stat.m_szSpeed, "");
    EXPECT_STREQ(stat.m_szTimeLeft, "");
    EXPECT_STREQ(stat.GetTotalText(), "0.00 B");
    EXPECT_STREQ(stat.GetDoneText(), "0.00 B");
    EXPECT_EQ(stat.m_nTotalBytes, 0);
    EXPECT_EQ(stat.m_dwStartTime, 0u);
    // Units outside the known range give a lone space instead of a figure, although the byte
    // counts are still the valid zeros left by Reset.
    stat.m_nTotalUnit = 3;
    stat.m_nDoneUnit = -1;
    EXPECT_STREQ(stat.GetTotalText(), " ");
    EXPECT_STREQ(stat.GetDoneText(), " ");
}

// The speed is bytes done * 1000 / elapsed milliseconds, scaled like the sizes: 1321206 * 1000 /
// 10707 is about 123396 B/s, or 120.50 KB/s. No elapsed time counts as 1 ms, so 2 bytes give 2000
// B/s, or 1.95 KB/s.
TEST(TransferStat, SpeedOverTheElapsedTime) {
    struct Case {
        const char* szWhat;
        uint64_t nBeginMs;
        uint64_t nElapsedMs;
        int64_t nDone;
        const char* szSpeed;
    };
    // Beginning 4000 ms before 2^32 and advancing 10000 ms leaves a 32-bit tick count at 6000. The
    // elapsed time must still come out as 10000 ms, which gives 25 bytes / 10 s = 2.50 B/s.
    const uint64_t kWrap = uint64_t{1} << 32;
    const Case cases[] = {
        {"within the first millisecond: 1 ms", kStatStartMs, 0, 2, "1.95 KB/s"},
        {"bytes", kStatStartMs, 1000, 512, "512.00 B/s"},
        {"1024 B/s stays bytes", kStatStartMs, 1000, 1024, "1024.00 B/s"},
        {"1025 B/s", kStatStartMs, 1000, 1025, "1.00 KB/s"},
        {"the updater's example", kStatStartMs, 10707, 1321206, "120.50 KB/s"},
        {"megabytes", kStatStartMs, 2000, 6 * 1048576, "3.00 MB/s"},
        {"nothing done", kStatStartMs, 4000, 0, "0.00 B/s"},
        {"a wrapped (negative) size", kStatStartMs, 1000, -300, "-300.00 B/s"},
        {"across the clock's wrap", kWrap - 4000, 10000, 25, "2.50 B/s"},
        {"begun at the last millisecond", kWrap - 1, 1, 1, "1000.00 B/s"},
    };
    for (const Case& c : cases) {
        platform::testing::FakeClock clock;
        // The clock must be set before Begin, which records the start time; the advance that
        // follows is then the whole elapsed time Update sees.
        clock.SetMs(c.nBeginMs);
        CTransferStat stat;
        stat.Begin(100);
        clock.AdvanceMs(c.nElapsedMs);
        stat.Update(c.nDone);
        EXPECT_STREQ(stat.m_szSpeed, c.szSpeed) << c.szWhat;
    }
}

// Time left is (total - done) * elapsed / done, with whole seconds rounded up: 75 bytes left at 25
// per 10.9 s is 32.7 s, shown as 33 sec. Above 60 s it is shown in minutes, above 3600 s in hours,
// both with one decimal. Nothing left gives 0 sec; a done count of zero or less gives the unknown
// text.
TEST(TransferStat, TimeLeftIsEstimatedFromTheFirstKnownSpeed) {
    struct Case {
        const char* szWhat;
        uint64_t nBeginMs;
        uint64_t nElapsedMs;
        int64_t nTotal;
        int64_t nDone;
        const char* szLeft;
    };
    const uint64_t kWrap = uint64_t{1} << 32;
    // 2^62 bytes times 1000000 ms needs 82 bits, so a 64-bit integer product would overflow. The
    // expected hours differ from the exact quotient by about 2 parts in 100 million.
    const int64_t kBig = int64_t{1} << 62;
    const Case cases[] = {
        {"10 s for 25 of 100", kStatStartMs, 10000, 100, 25, "30 sec"},
        {"7200 s left", kStatStartMs, 10000, 721, 1, "2.0 hour"},
        {"90 s left", kStatStartMs, 10000, 10, 1, "1.5 min"},
        {"60 s left stays seconds", kStatStartMs, 10000, 7, 1, "60 sec"},
        {"3600 s left stays minutes", kStatStartMs, 10000, 361, 1, "60.0 min"},
        // The first look of a download: 6 %, 273 KB to go, 0.4 s in, 43.75 KB/s: 6.24 s left.
        {"the first look, less than a second in", kStatStartMs, 400, 297472, 17920, "7 sec"},
        {"less than a second elapsed", kStatStartMs, 999, 100, 25, "3 sec"},
        {"within the first millisecond: 1 ms", kStatStartMs, 0, 100, 50, "1 sec"},
        {"part seconds count: 10.9 s", kStatStartMs, 10900, 100, 25, "33 sec"},
        {"no byte done yet: no speed", kStatStartMs, 10000, 100, 0, CTransferStat::kUnknownTimeLeft},
        {"done beyond the total", kStatStartMs, 10000, 100, 150, "0 sec"},
        {"done all", kStatStartMs, 10000, 100, 100, "0 sec"},
        {"a wrapped (negative) done", kStatStartMs, 10000, 100, -5, CTransferStat::kUnknownTimeLeft},
        {"a wrapped (negative) total", kStatStartMs, 10000, -100, 50, "0 sec"},
        {"across the clock's wrap", kWrap - 4000, 10000, 100, 25, "30 sec"},
        {"1.26 of 3.00 MB after 10.7 s", kStatStartMs, 10707, 3145728, 1321206, "15 sec"},
        {"1.26 of 3.00 MB after 11 s", kStatStartMs, 11000, 3145728, 1321206, "16 sec"},
        {"a product beyond 64 bits", kStatStartMs, 1000000, kBig, 1, "1281023925026816000.0 hour"},
    };
    for (const Case& c : cases) {
        platform::testing::FakeClock clock;
        clock.SetMs(c.nBeginMs);
        CTransferStat stat;
        stat.Begin(c.nTotal);
        clock.AdvanceMs(c.nElapsedMs);
        stat.Update(c.nDone);
        EXPECT_STREQ(stat.GetTimeLeftText(), c.szLeft) << c.szWhat;
    }
}

}  // namespace
