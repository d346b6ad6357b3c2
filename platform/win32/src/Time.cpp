/*
 * Answers the Windows tick, calendar and sleep calls from the POSIX clocks. The tick calls,
 * performance counter and profiler ticks share one monotonic nanosecond reading, so they stay on
 * one time line, while the calendar calls read the realtime clock. An installed clock source takes
 * over all of these readings and the sleep.
 */
#include <kv/win32/Time.h>

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<platform::IClockSource*> s_pClockSource{nullptr};  // seam: a fake clock in tests

// The pointer is loaded once, so the test and the call use the same source even if another thread
// swaps it. The source must outlive calls still running in it.
uint64_t MonotonicNs() {
    if (platform::IClockSource* pSource = s_pClockSource.load(std::memory_order_acquire))
        return pSource->MonotonicNanoseconds();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying: 3 s and 5 ns give 3000000005, which 32 bits cannot hold.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void FillSystemTime(const tm& t, long nNs, SYSTEMTIME& st) {
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec > 59 ? 59 : t.tm_sec);  // a leap second reads as :59
    st.wMilliseconds = static_cast<WORD>(nNs / 1000000);
}

}  // namespace

// 4294967296 ms, about 49.7 days, reads as 0 again, so elapsed time needs unsigned subtraction.
DWORD timeGetTime() { return static_cast<DWORD>(MonotonicNs() / 1000000u); }  // truncation gives the wrap

DWORD GetTickCount() { return timeGetTime(); }

MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
    if (!lpPerformanceCount)
        return FALSE;
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(MonotonicNs());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
    if (!lpFrequency)
        return FALSE;
    // Must match the unit of MonotonicNs, which the counter returns undivided.
    lpFrequency->QuadPart = 1000000000;
    return TRUE;
}

void GetLocalTime(SYSTEMTIME* lpSystemTime) {
    if (!lpSystemTime)
        return;
    if (platform::IClockSource* pSource = s_pClockSource.load(std::memory_order_acquire)) {
        pSource->LocalTime(*lpSystemTime);
        return;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, *lpSystemTime);
}

void GetSystemTime(SYSTEMTIME* lpSystemTime) {
    if (!lpSystemTime)
        return;
    if (platform::IClockSource* pSource = s_pClockSource.load(std::memory_order_acquire)) {
        pSource->SystemTime(*lpSystemTime);
        return;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    gmtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, *lpSystemTime);
}

void Sleep(DWORD dwMilliseconds) {
    if (platform::IClockSource* pSource = s_pClockSource.load(std::memory_order_acquire)) {
        pSource->Sleep(dwMilliseconds);
        return;
    }
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    // 1500 ms splits into 1 s and 500000000 ns, as nanosleep refuses a nanosecond part of a full
    // second.
    timespec remaining{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    // A signal ends nanosleep early with the unslept time in remaining, so the next round sleeps
    // just the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

uint64_t platform::ReadProfilerTicks() { return MonotonicNs(); }

// The release store pairs with the acquire loads, so a reader sees the source fully built. Null
// brings the system clocks back.
void platform::SetClockSourceForTests(IClockSource* pSource) { s_pClockSource.store(pSource, std::memory_order_release); }
