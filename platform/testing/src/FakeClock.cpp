/*
 * Replaces the process's clock source with one that moves only when a test tells it to. It holds a
 * monotonic counter and a wall clock, both in nanoseconds: advancing or sleeping moves the two
 * together, while the setters change one alone. Wall time is turned into calendar fields and back
 * by the date arithmetic here. The constructor installs the object and the destructor removes it,
 * so it must outlive the code that asks for the time.
 */
#include <kv/testing/FakeClock.h>

namespace platform::testing {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the usual era arithmetic), so
// the fake wall clock needs no time zone database.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

void ToSystemTime(int64_t nMs, SYSTEMTIME& st) {
    int64_t nDays = nMs / kMsPerDay;
    int64_t nRest = nMs % kMsPerDay;
    // Division rounds toward zero, so times before 1970 are moved to the day before: -1 ms becomes
    // day -1 with 86399999 ms, which is 23:59:59.999.
    if (nRest < 0) {
        nRest += kMsPerDay;
        --nDays;
    }
    int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(nDays, y, m, d);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // Adding 11 keeps the sum positive for days before 1970: day -1 gives (-1 + 11) % 7 = 3, a
    // Wednesday.
    st.wDayOfWeek = static_cast<WORD>(((nDays % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
    st.wHour = static_cast<WORD>(nRest / 3600000);
    st.wMinute = static_cast<WORD>(nRest / 60000 % 60);
    st.wSecond = static_cast<WORD>(nRest / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(nRest % 1000);
}

// wDayOfWeek is not read; ToSystemTime works it out from the date.
int64_t FromSystemTime(const SYSTEMTIME& st) {
    return DaysFromCivil(st.wYear, st.wMonth, st.wDay) * kMsPerDay + int64_t{st.wHour} * 3600000 +
           int64_t{st.wMinute} * 60000 + int64_t{st.wSecond} * 1000 + st.wMilliseconds;
}

}  // namespace

// The wall clock starts at a fixed date, whatever nStartNs is.
FakeClock::FakeClock(uint64_t nStartNs) : m_nNs(nStartNs), m_nWallNs(DaysFromCivil(2026, 1, 1) * kMsPerDay * 1000000) {
    SetClockSourceForTests(this);
}

FakeClock::~FakeClock() { SetClockSourceForTests(nullptr); }

void FakeClock::AdvanceNs(uint64_t nNs) {
    m_nNs.fetch_add(nNs);
    m_nWallNs.fetch_add(static_cast<int64_t>(nNs));
}

void FakeClock::SetNs(uint64_t nNs) { m_nNs.store(nNs); }

void FakeClock::SetWallTime(const SYSTEMTIME& st) { m_nWallNs.store(FromSystemTime(st) * 1000000); }

uint64_t FakeClock::MonotonicNanoseconds() { return m_nNs.load(); }

// Local and system time are the same here, as if the zone had no offset.
void FakeClock::LocalTime(SYSTEMTIME& st) { ToSystemTime(m_nWallNs.load() / 1000000, st); }

void FakeClock::SystemTime(SYSTEMTIME& st) { ToSystemTime(m_nWallNs.load() / 1000000, st); }

// Returns at once; the requested time simply passes on both clocks.
void FakeClock::Sleep(DWORD dwMilliseconds) { AdvanceMs(dwMilliseconds); }

}  // namespace platform::testing
