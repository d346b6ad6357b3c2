/*
 * Measures the time between the local clock and an item's expiry and turns it into a short text.
 * SecondsLeft converts the expiry field by field and hands both dates to DiffSystemTime, which
 * compares them through mktime. FormatTimeLeft takes the count of seconds, splits it with
 * SplitSeconds and prints it with the unit words. LoadTimeUnits has to fill those words first,
 * since they start out empty and the numbers would stand alone. The functions keep no state
 * between calls.
 */
#include "screens/shop/TimeLeft.h"

#include <kv/win32/Time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

#include "engine/script/Script.h"
#include "net/session/AccountRecords.h"
#include "ui/toolkit/WindowText.h"

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerDay = 86400;

// Goes through uint16_t so that a negative field keeps its bit pattern: -1 becomes 65535.
WORD ToWord(int16_t n) {
    return static_cast<WORD>(static_cast<uint16_t>(n));
}

}  // namespace

void SplitSeconds(int nSeconds, SYSTEMTIME& st) {
    const int n = std::max(nSeconds, 0);
    st.wDay = static_cast<WORD>(n / kSecondsPerDay);
    st.wHour = static_cast<WORD>(n % kSecondsPerDay / kSecondsPerHour);
    st.wMinute = static_cast<WORD>(n % kSecondsPerHour / kSecondsPerMinute);
    st.wSecond = static_cast<WORD>(n % kSecondsPerMinute);
}

int64_t SystemTimeToTime(const SYSTEMTIME& st) {
    std::tm t{};
    t.tm_year = static_cast<int>(st.wYear) - 1900;
    t.tm_mon = static_cast<int>(st.wMonth) - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

int DiffSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    const int64_t nA = SystemTimeToTime(a);
    const int64_t nB = SystemTimeToTime(b);
    // mktime's failure value is also the true value of the second before the epoch, so that one
    // date counts as unusable too.
    if (nA == -1 || nB == -1) return 0;
    return static_cast<int>(std::clamp<int64_t>(nB - nA, INT_MIN, INT_MAX));
}

SYSTEMTIME ItemTimeToSystemTime(const CItemTime& t) {
    SYSTEMTIME st{};
    st.wYear = ToWord(t.year);
    st.wMonth = ToWord(t.month);
    st.wDayOfWeek = ToWord(t.dayOfWeek);
    st.wDay = ToWord(t.day);
    st.wHour = ToWord(t.hour);
    st.wMinute = ToWord(t.minute);
    st.wSecond = ToWord(t.second);
    st.wMilliseconds = ToWord(t.milliseconds);
    return st;
}

int SecondsLeft(const CItemTime& expiry) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return DiffSystemTime(now, ItemTimeToSystemTime(expiry));
}

void LoadTimeUnits(CTimeUnits& units) {
    toolkit::CopyWindowText(units.szDays, sizeof units.szDays, GetScriptString("m274_7").c_str());
    toolkit::CopyWindowText(units.szHours, sizeof units.szHours, GetScriptString("m274_8").c_str());
    toolkit::CopyWindowText(units.szMinutes, sizeof units.szMinutes, GetScriptString("m703").c_str());
    toolkit::CopyWindowText(units.szSeconds, sizeof units.szSeconds, GetScriptString("m408_1").c_str());
}

bool FormatTimeLeft(int nSeconds, int nLeastSeconds, const char* szPrefix, const CTimeUnits& units,
                    char* szOut, std::size_t nSize) {
    if (nSize == 0) return false;
    szOut[0] = '\0';
    // The inner max keeps a zero or negative minimum from letting an expired item through.
    if (nSeconds < std::max(nLeastSeconds, 1)) return false;
    SYSTEMTIME st{};
    SplitSeconds(nSeconds, st);
    const char* szPre = szPrefix != nullptr ? szPrefix : "";
    // The comparisons are strict, so an exact boundary stays with the smaller units, and the
    // larger field is folded back in: 3600 splits into hour 1, minute 0 and prints 60 minutes 0
    // seconds, and 60 prints 60 seconds. 90000 prints 1 day 1 hour.
    if (nSeconds > kSecondsPerDay)
        std::snprintf(szOut, nSize, "%s%d%s %d%s", szPre, st.wDay, units.szDays, st.wHour, units.szHours);
    else if (nSeconds > kSecondsPerHour)
        // 86400 itself is 24 hours: the day field is 1 there and the hours carry it.
        std::snprintf(szOut, nSize, "%s%d%s %d%s", szPre, st.wDay * 24 + st.wHour, units.szHours, st.wMinute,
                      units.szMinutes);
    else if (nSeconds > kSecondsPerMinute)
        std::snprintf(szOut, nSize, "%s%d%s %d%s", szPre, st.wHour * 60 + st.wMinute, units.szMinutes,
                      st.wSecond, units.szSeconds);
    else
        std::snprintf(szOut, nSize, "%s%d%s", szPre, st.wMinute * 60 + st.wSecond, units.szSeconds);
    return true;
}
