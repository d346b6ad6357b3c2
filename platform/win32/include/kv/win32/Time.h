#pragma once
// Clocks with the Windows names. The millisecond counters are CLOCK_MONOTONIC truncated to 32 bits:
// they wrap after 49.7 days exactly as on Windows, so compare with (now - then) >= span in DWORD.
// The performance counter counts nanoseconds. Every call is thread-safe.
#include <kv/base/Win32Types.h>

#include <cstdint>

using MMRESULT = UINT;
constexpr MMRESULT TIMERR_NOERROR = 0;

// Milliseconds since an arbitrary start (the monotonic clock), wrapping at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();
// The timer resolution is already 1 ms; accepted with no effect, TIMERR_NOERROR.
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);

// Nanoseconds of the monotonic clock; TRUE unless the pointer is null.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
// Always 1,000,000,000 (the counter counts nanoseconds); TRUE unless the pointer is null.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

// Wall-clock time in the machine's zone / in UTC, milliseconds filled. Null is ignored.
void GetLocalTime(SYSTEMTIME* lpSystemTime);
void GetSystemTime(SYSTEMTIME* lpSystemTime);

// Sleeps at least dwMilliseconds (0 yields the processor to another thread). INFINITE is not
// special: it sleeps for 49.7 days.
void Sleep(DWORD dwMilliseconds);

namespace platform {

// The profiler's tick source: the performance-counter value, so ticks divided by the
// performance frequency are true seconds.
uint64_t ReadProfilerTicks();

// Where the clocks come from. Tests install a fake (testing/FakeClock) to drive timeGetTime,
// the performance counter and the wall clock; the real clocks are used when none is installed.
class IClockSource {
public:
    virtual uint64_t MonotonicNanoseconds() = 0;
    virtual void LocalTime(SYSTEMTIME& st) = 0;
    virtual void SystemTime(SYSTEMTIME& st) = 0;
    // Called instead of sleeping: a fake advances its time and returns at once.
    virtual void Sleep(DWORD dwMilliseconds) = 0;

protected:
    virtual ~IClockSource() = default;
};

// Installs a clock source (nullptr: the real clocks). The source must outlive its installation;
// install it before the threads that read the clocks start, and remove it after they end.
void SetClockSourceForTests(IClockSource* pSource);

}  // namespace platform
