/*
 * Checks the clock and sleep calls on the real clocks and on a fake one. While a FakeClock is in
 * scope the calls read it, and time moves only when the test advances it or calls Sleep, so exact
 * values can be expected. Without it the tests settle for lower bounds and valid ranges.
 */
#include <kv/testing/FakeClock.h>
#include <kv/win32/Time.h>

#include <gtest/gtest.h>

TEST(PlatformTime, PerformanceFrequencyIsNanoseconds) {
    LARGE_INTEGER freq{};
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_EQ(freq.QuadPart, 1000000000);
    // A null pointer is answered with FALSE and not written through.
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(PlatformTime, RealClocksMoveForwardAcrossASleep) {
    LARGE_INTEGER before{}, after{};
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    const DWORD dwStart = timeGetTime();
    Sleep(10);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    EXPECT_GE(after.QuadPart - before.QuadPart, 10000000);  // a lower bound only: sleeps may overrun
    EXPECT_GE(timeGetTime() - dwStart, 10u);
}

// The millisecond counters keep the low 32 bits, and unsigned subtraction still gives the step.
// From 0xFFFFFFF0 a step of 0x20 reaches 0x100000010, read as 0x10, and 0x10 - 0xFFFFFFF0 is 0x20
// again modulo 2^32.
TEST(PlatformTime, MillisecondDifferencesSurviveThe32BitWrap) {
    struct Case {
        uint64_t nStartMs;
        uint64_t nStepMs;
    };
    const Case cases[] = {
        {0xFFFFFFF0u, 0x20},          // crosses the wrap
        {0xFFFFFFFFu, 1},             // lands exactly on 0
        {0x1FFFFFFFEu, 5},            // the second wrap
        {1000, 49},
        {0xFFFF0000u, 0x10000},       // a step that ends exactly at 2^32
    };
    platform::testing::FakeClock clock;
    for (const Case& c : cases) {
        clock.SetMs(c.nStartMs);
        const DWORD dwThen = timeGetTime();
        EXPECT_EQ(dwThen, static_cast<DWORD>(c.nStartMs));
        LARGE_INTEGER qpcThen{};
        ASSERT_TRUE(QueryPerformanceCounter(&qpcThen));
        clock.AdvanceMs(c.nStepMs);
        EXPECT_EQ(timeGetTime() - dwThen, static_cast<DWORD>(c.nStepMs)) << std::hex << c.nStartMs;
        EXPECT_EQ(GetTickCount() - dwThen, static_cast<DWORD>(c.nStepMs)) << std::hex << c.nStartMs;
        LARGE_INTEGER qpcNow{};
        ASSERT_TRUE(QueryPerformanceCounter(&qpcNow));
        // The performance counter is 64 bits of nanoseconds, so one millisecond is 1000000 counts.
        EXPECT_EQ(qpcNow.QuadPart - qpcThen.QuadPart, static_cast<LONGLONG>(c.nStepMs * 1000000));  // no wrap here
        // Equal to the last count only because the fake clock stands still between the two reads.
        EXPECT_EQ(platform::ReadProfilerTicks(), static_cast<uint64_t>(qpcNow.QuadPart));
    }
}

// One millisecond carries through every field: 29 February 2024 23:59:59.999 becomes 1 March
// 00:00:00.000.
TEST(PlatformTime, FakeWallClockCrossesMidnightAndLeapDay) {
    platform::testing::FakeClock clock;
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 2;
    st.wDay = 29;
    st.wHour = 23;
    st.wMinute = 59;
    st.wSecond = 59;
    st.wMilliseconds = 999;
    clock.SetWallTime(st);
    clock.AdvanceMs(1);
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(local.wYear, 2024);
    EXPECT_EQ(local.wMonth, 3);
    EXPECT_EQ(local.wDay, 1);
    EXPECT_EQ(local.wDayOfWeek, 5);  // a Friday
    EXPECT_EQ(local.wHour, 0);
    EXPECT_EQ(local.wMinute, 0);
    EXPECT_EQ(local.wSecond, 0);
    EXPECT_EQ(local.wMilliseconds, 0);
    // Under the fake, local and system time are on the same day.
    EXPECT_EQ(utc.wDay, local.wDay);
    // Sleep advances the fake instead of waiting.
    const DWORD dwBefore = timeGetTime();
    Sleep(60000);
    EXPECT_EQ(timeGetTime() - dwBefore, 60000u);
    GetLocalTime(&local);
    // From midnight, 60000 ms lead to 00:01, so Sleep moves the wall clock along with the counter.
    EXPECT_EQ(local.wMinute, 1);
}

TEST(PlatformTime, RealWallClockFieldsAreInRange) {
    SYSTEMTIME st{};
    GetSystemTime(&st);
    EXPECT_GE(st.wYear, 2024);
    EXPECT_GE(st.wMonth, 1);
    EXPECT_LE(st.wMonth, 12);
    EXPECT_GE(st.wDay, 1);
    EXPECT_LE(st.wDay, 31);
    EXPECT_LE(st.wDayOfWeek, 6);
    EXPECT_LE(st.wHour, 23);
    EXPECT_LE(st.wMilliseconds, 999);
    GetLocalTime(nullptr);  // ignored, as documented
}
