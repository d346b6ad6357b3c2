// The rental time helpers under a fixed time zone with daylight saving, so the differences across
// a clock change are the real elapsed seconds.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "net/session/AccountRecords.h"
#include "screens/shop/TimeLeft.h"

namespace {

SYSTEMTIME Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    return st;
}

class TimeLeftTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* szOld = std::getenv("TZ")) {
            m_bHadZone = true;
            m_strOldZone = szOld;
        }
        // Central European time: +1, +2 from the last Sunday of March to the last of October.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        std::snprintf(m_units.szDays, sizeof m_units.szDays, "d");
        std::snprintf(m_units.szHours, sizeof m_units.szHours, "h");
        std::snprintf(m_units.szMinutes, sizeof m_units.szMinutes, "m");
        std::snprintf(m_units.szSeconds, sizeof m_units.szSeconds, "s");
    }
    void TearDown() override {
        if (m_bHadZone)
            setenv("TZ", m_strOldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    std::string Text(int nSeconds, int nLeast = 1, const char* szPrefix = "") {
        char sz[64];
        const bool bWritten = FormatTimeLeft(nSeconds, nLeast, szPrefix, m_units, sz, sizeof sz);
        EXPECT_EQ(bWritten, sz[0] != '\0') << nSeconds;
        return sz;
    }

    CTimeUnits m_units;
    bool m_bHadZone = false;
    std::string m_strOldZone;
};

TEST_F(TimeLeftTest, SplitsIntoDaysHoursMinutesAndSecondsLeavingTheOtherFields) {
    SYSTEMTIME st = Date(2026, 5, 17);
    st.wMilliseconds = 123;
    SplitSeconds(90061, st);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 1);
    EXPECT_EQ(st.wMinute, 1);
    EXPECT_EQ(st.wSecond, 1);
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 5);
    EXPECT_EQ(st.wMilliseconds, 123);
    SplitSeconds(-5, st);
    EXPECT_EQ(st.wDay + st.wHour + st.wMinute + st.wSecond, 0);
}

TEST_F(TimeLeftTest, TextsByThreshold) {
    struct CCase {
        int nSeconds;
        const char* szList;
    };
    const CCase cases[] = {
        {90061, "* 1d 1h"}, {86401, "* 1d 0h"}, {86400, "* 24h 0m"}, {3601, "* 1h 0m"}, {3600, "* 60m 0s"},
        {61, "* 1m 1s"},    {60, "* 60s"},      {1, "* 1s"},         {0, ""},           {-3600, ""},
    };
    for (const CCase& c : cases) EXPECT_EQ(Text(c.nSeconds, 1, "* "), c.szList) << c.nSeconds;
    // The shop's rule leaves out the last second; the information form carries its label.
    EXPECT_EQ(Text(1, 2), "");
    EXPECT_EQ(Text(2, 2), "2s");
    EXPECT_EQ(Text(7200, 1, "Left : "), "Left : 2h 0m");
    // A small buffer is cut and still terminated; a zero size writes nothing.
    char sz[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(FormatTimeLeft(90061, 1, "* ", m_units, sz, sizeof sz));
    EXPECT_STREQ(sz, "* 1");
    EXPECT_FALSE(FormatTimeLeft(90061, 1, "* ", m_units, sz, 0));
}

TEST_F(TimeLeftTest, DifferencesAcrossClockChangesAndMonthEnds) {
    // 29 March 2026, 01:00 to 04:00 local: the clock jumps from 02:00 to 03:00, two hours pass.
    EXPECT_EQ(DiffSystemTime(Date(2026, 3, 29, 1), Date(2026, 3, 29, 4)), 2 * 3600);
    // 25 October 2026, 00:00 to 06:00: an hour is repeated, seven hours pass.
    EXPECT_EQ(DiffSystemTime(Date(2026, 10, 25, 0), Date(2026, 10, 25, 6)), 7 * 3600);
    EXPECT_EQ(DiffSystemTime(Date(2026, 1, 31, 23, 59, 59), Date(2026, 2, 1)), 1);
    EXPECT_EQ(DiffSystemTime(Date(2028, 2, 28), Date(2028, 3, 1)), 2 * 86400);
    EXPECT_EQ(DiffSystemTime(Date(2026, 2, 1), Date(2026, 1, 31)), -86400);
    // Month 13 and day 0 are normalised by the library: January and the month's last day before.
    EXPECT_EQ(DiffSystemTime(Date(2027, 1, 1), Date(2026, 13, 1)), 0);
    EXPECT_EQ(DiffSystemTime(Date(2026, 2, 28), Date(2026, 3, 0)), 0);
}

TEST_F(TimeLeftTest, UndatedAndFarExpiriesStayInRange) {
    const SYSTEMTIME now = Date(2026, 12, 14, 15, 0, 0);
    // All zero and year 0 lie far in the past: no time left, never a wrapped positive count.
    const int nZero = DiffSystemTime(now, SYSTEMTIME{});
    EXPECT_LT(nZero, 0);
    EXPECT_EQ(Text(nZero), "");
    EXPECT_LT(DiffSystemTime(now, Date(0, 1, 1)), 0);
    // Far in the future the count is clamped to the int range.
    EXPECT_EQ(DiffSystemTime(now, Date(9999, 12, 31)), INT_MAX);
    EXPECT_EQ(DiffSystemTime(Date(9999, 12, 31), now), INT_MIN);
}

TEST_F(TimeLeftTest, ItemTimesConvertFieldByField) {
    CItemTime t;
    t.year = 2026;
    t.month = 12;
    t.dayOfWeek = 1;
    t.day = 14;
    t.hour = 18;
    t.minute = 30;
    t.second = 5;
    t.milliseconds = 7;
    const SYSTEMTIME st = ItemTimeToSystemTime(t);
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDayOfWeek, 1);
    EXPECT_EQ(st.wDay, 14);
    EXPECT_EQ(st.wHour, 18);
    EXPECT_EQ(st.wMinute, 30);
    EXPECT_EQ(st.wSecond, 5);
    EXPECT_EQ(st.wMilliseconds, 7);
    EXPECT_EQ(DiffSystemTime(Date(2026, 12, 14, 18, 0, 0), st), 30 * 60 + 5);
}

}  // namespace
