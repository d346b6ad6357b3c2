#pragma once
// A clock tests drive by hand. While it lives it is the clock source of kv/win32/Time.h:
// timeGetTime, GetTickCount, the performance counter and ReadProfilerTicks read its monotonic
// time; GetLocalTime and GetSystemTime read its wall time (it has no time zone, so both report the
// same); Sleep advances it instead of sleeping. Its time moves only when told to. One at a time.
#include <kv/base/Win32Types.h>
#include <kv/win32/Time.h>

#include <atomic>
#include <cstdint>

namespace platform::testing {

class FakeClock final : public IClockSource {
public:
    // Starts at monotonic time nStartNs and wall time 2026-01-01 00:00:00.000; installs itself.
    explicit FakeClock(uint64_t nStartNs = 0);
    ~FakeClock() override;  // uninstalls; the real clocks return
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    // Moves both the monotonic and the wall time forward.
    void AdvanceNs(uint64_t nNs);
    void AdvanceMs(uint64_t nMs) { AdvanceNs(nMs * 1000000u); }
    // Sets the monotonic time, e.g. just before the 32-bit millisecond wrap: SetMs(0xFFFFFFF0).
    void SetNs(uint64_t nNs);
    void SetMs(uint64_t nMs) { SetNs(nMs * 1000000u); }
    // Sets the wall time; only the date and time fields count (the weekday is recomputed).
    // Years 1970-2261.
    void SetWallTime(const SYSTEMTIME& st);

    uint64_t MonotonicNanoseconds() override;
    void LocalTime(SYSTEMTIME& st) override;
    void SystemTime(SYSTEMTIME& st) override;
    void Sleep(DWORD dwMilliseconds) override;

private:
    std::atomic<uint64_t> m_nNs;
    std::atomic<int64_t> m_nWallNs;  // nanoseconds since 1970-01-01 00:00 UTC
};

}  // namespace platform::testing
