#pragma once
// CTransferStat: the figures of one download or extraction as the dialogs show them: total and
// done sizes in B, KB or MB, the speed and the time left, each as text. The dialog resets and
// begins it anew for every download and every extracted entry.
//
// Sizes come from the worker's messages (32-bit values, which may have wrapped for files over
// 4 GiB) and times from timeGetTime (which wraps after 49.7 days); every figure stays defined for
// any of them. The thread that made the record only (checked in validating builds).
#include <kv/base/ThreadRole.h>
#include <kv/base/Win32Types.h>

#include <cstdint>

class CTransferStat {
public:
    static constexpr int kTextSize = 256;
    // The time left while no byte is done: there is no speed to estimate it by.
    static constexpr const char* kUnknownTimeLeft = "-- sec";

    CTransferStat() { Reset(); }

    // Units, values, sizes, the start time and the speed become 0, the texts empty.
    void Reset();
    // Starts the clock and scales the total: above 1048576 bytes in MB, else above 1024 in KB,
    // else (a negative size too) in bytes.
    void Begin(int64_t nTotal);
    // Scales the done size as Begin does, then UpdateSpeed.
    void Update(int64_t nDone);
    // The speed since Begin in bytes per second (the elapsed time counted as at least 1 ms), and
    // m_szSpeed: "%.2f MB/s", "%.2f KB/s" or "%.2f B/s" by the same limits as the sizes.
    void UpdateSpeed();

    // "%.2f B", "%.2f KB" or "%.2f MB" of the value by its unit; " " for any other unit. The text
    // lives in the record until the next call.
    const char* GetTotalText();
    const char* GetDoneText();
    // The time left at the speed so far (the milliseconds since Begin, at least 1), so the first
    // progress already gives an estimate: more than an hour in "%.1f hour", more than a minute in
    // "%.1f min", else "%d sec" of the seconds rounded up. kUnknownTimeLeft while no byte is done
    // (or done is a wrapped, negative size); "0 sec" when done reaches or passes the total.
    const char* GetTimeLeftText();

    int m_nTotalUnit;  // 0 bytes, 1 kilobytes, 2 megabytes
    int m_nDoneUnit;
    double m_dTotal;  // in the unit
    double m_dDone;
    char m_szSpeed[kTextSize];  // read by the dialog directly
    char m_szTotal[kTextSize];
    char m_szDone[kTextSize];
    char m_szTimeLeft[kTextSize];
    DWORD m_dwStartTime;  // timeGetTime at Begin
    int64_t m_nTotalBytes;
    int64_t m_nDoneBytes;
    float m_fSpeed;  // bytes per second

private:
    platform::ThreadRole m_threadRole;
};
