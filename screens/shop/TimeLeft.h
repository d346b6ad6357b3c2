#pragma once
// The rental time left of an account's item, as the shop, the inventory and the equipment grid
// show it: seconds between two local dates through the C library's mktime, their split into days,
// hours, minutes and seconds, and the text with two units chosen by thresholds. Main thread only
// (mktime reads the process's time zone).
#include <kv/base/Win32Types.h>

#include <cstddef>
#include <cstdint>

struct CItemTime;

// Stores seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60 and seconds % 60 in the
// day, hour, minute and second fields of st; the other fields are left as they are. A negative
// count splits as 0.
void SplitSeconds(int nSeconds, SYSTEMTIME& st);

// The local date and time as seconds since the epoch (mktime: year - 1900, month - 1, day, hour,
// minute, second, the daylight-saving flag left to the library; month 13 or day 0 are normalised
// as the library does). -1 when mktime cannot represent the date.
[[nodiscard]] int64_t SystemTimeToTime(const SYSTEMTIME& st);

// SystemTimeToTime (b) - SystemTimeToTime (a), computed in 64 bits and clamped to the int range,
// so an undated expiry (year 0) is a large negative count and never wraps to a time left. 0 when
// either date cannot be represented: such an expiry has no time left.
[[nodiscard]] int DiffSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b);

// The account list's expiry as a SYSTEMTIME, field by field.
[[nodiscard]] SYSTEMTIME ItemTimeToSystemTime(const CItemTime& t);

// The seconds from the local time now (GetLocalTime) to the expiry: DiffSystemTime (now, expiry).
[[nodiscard]] int SecondsLeft(const CItemTime& expiry);

// The four unit words of the time texts, looked up once when a screen loads its texts.
struct CTimeUnits {
    static constexpr std::size_t kBytes = 64;
    char szDays[kBytes] = {};     // "m274_7"
    char szHours[kBytes] = {};    // "m274_8"
    char szMinutes[kBytes] = {};  // "m703"
    char szSeconds[kBytes] = {};  // "m408_1"
};
// Fills the units from the text tables (GetScriptString), cut to whole characters.
void LoadTimeUnits(CTimeUnits& units);

// Writes szPrefix and the time left with two units: more than 86400 seconds days and hours, more
// than 3600 hours and minutes, more than 60 minutes and seconds, else seconds alone, each as
// "%d%s" and the two joined by a space. Nothing is written (an empty text, false) when nSeconds is
// below nLeastSeconds (1 for the inventory and the grid; the shop leaves out a last second with
// 2) or below 1. The text is cut to nSize - 1 bytes; nSize 0 writes nothing.
bool FormatTimeLeft(int nSeconds, int nLeastSeconds, const char* szPrefix, const CTimeUnits& units,
                    char* szOut, std::size_t nSize);
