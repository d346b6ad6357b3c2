#pragma once
// The system report: a description of the machine (processor, system, names, folders, memory)
// collected as report lines and sent to the log on the System channel when the loading thread
// first loads the common game data. The lines hold the computer and user names, so they go only
// to the local log (console and "Debug.txt"). Loading thread only.
#include <string>
#include <vector>

// Log channel of the report lines (shown as "[System ]").
inline constexpr long kSystemReportChannel = 0x8C8;

// The report lines collected so far, oldest first; freed at exit.
extern std::vector<std::string> g_ReportLines;

// The processor as CPUID describes it; all empty or false without CPUID.
struct CpuIdentification {
    char szVendor[13] = {};    // leaf 0: EBX, EDX, ECX
    bool HasCmov = false;      // leaf 1 EDX bit 15
    bool HasMmx = false;       // bit 23
    bool HasSse = false;       // bit 25
    bool Has3DNow = false;     // leaf 0x80000001 EDX bit 31, when the extended leaves reach it
    bool Has3DNowExt = false;  // bit 30
    bool HasMmxExt = false;    // bit 22
};

// Appends a copy of the text (a null text as an empty line).
void AddReportLine(const char* szText);

// ReportCpu, ReportOs and ReportMemory, then every report line, first to last, to the main window
// (g_hMainWnd) as a log message on kSystemReportChannel; each send waits until the window
// procedure has logged the line. Without a main window nothing is sent.
void SendSystemReport();

// Runs the time-stamp counter against the performance counter for one second of the latter
// (busy, on purpose: the clock is measured, not slept through) and returns the clock in MHz.
// Prints "Frequency is %d MHz \r" and adds "CPU Speed: %d MHz".
int MeasureCpuSpeed();

[[nodiscard]] CpuIdentification IdentifyCpu();

// The processor lines: speed, vendor, OEM id and count, page size and type, active mask,
// features.
void ReportCpu();
// The system's name and version, then the computer, user and folder lines (see the .cpp for
// which system versions stop early). No line when the version cannot be asked.
void ReportOs();
// The memory status lines, amounts in KiB.
void ReportMemory();
