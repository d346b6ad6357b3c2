/*
 * Gathers facts about the machine as lines of text and hands them to the main window for the log.
 * The reporting functions ask the system or the processor and append each finding to one global
 * list, which is shared by the whole report and is not emptied here. Sending runs the processor,
 * system and memory parts in that order and then walks the list from its start. The lines are
 * therefore complete before the first one is sent, and they stay in the list when there is no
 * window to receive them.
 */
#include "game/system/SystemReport.h"

#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"

#include <kv/fs/CurrentDir.h>
#include <kv/win32/CpuId.h>
#include <kv/win32/Message.h>
#include <kv/win32/SysInfo.h>
#include <kv/win32/Time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::vector<std::string> g_ReportLines;

namespace {

// Formats one line of at most 255 characters and adds it.
__attribute__((format(printf, 1, 2))) void AddReportLineF(const char* szFormat, ...) {
    // vsnprintf ends the text inside the buffer, so a longer line is cut, not overrun. After the
    // 18 characters of "System directory: " 237 characters of the path still fit.
    char szLine[256];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szLine, sizeof szLine, szFormat, args);
    va_end(args);
    AddReportLine(szLine);
}

// A text the system writes into a buffer of 260 characters, or "" when it cannot.
template <class Getter>
std::string SystemText(Getter get) {
    // The buffer is one byte larger than the size passed in n and starts zeroed, so its last byte
    // stays a terminator even if the getter fills all 260 characters.
    char sz[MAX_PATH + 1] = {};
    DWORD n = MAX_PATH;
    return get(sz, &n) ? std::string(sz) : std::string();
}

}  // namespace

void AddReportLine(const char* szText) {
    // Building a std::string from a null pointer is undefined, so null is replaced before the
    // string is made.
    g_ReportLines.emplace_back(szText ? szText : "");
}

int MeasureCpuSpeed() {
    LARGE_INTEGER frequency{}, start{}, now{};
    (void)QueryPerformanceFrequency(&frequency);
    (void)QueryPerformanceCounter(&start);
    const uint64_t nStartCycles = platform::ReadTimeStampCounter();
    // The performance counter's frequency is its ticks per second, so a difference of that many
    // ticks is one second. The cycle counter is read just before and just after the loop, which
    // keeps both clocks on nearly the same span.
    do {
        (void)QueryPerformanceCounter(&now);
    } while (now.QuadPart - start.QuadPart < frequency.QuadPart);
    const uint64_t nCycles = platform::ReadTimeStampCounter() - nStartCycles;
    // Cycles counted over one second are the clock in Hz. The division cuts the rest off:
    // 2399987654 cycles give 2399 MHz.
    const int nMhz = static_cast<int>(nCycles / 1000000u);
    std::printf("Frequency is %d MHz \r", nMhz);
    // The text ends in a carriage return, not a line break, so a line-buffered stdout would hold
    // it back without the flush.
    std::fflush(stdout);
    AddReportLineF("CPU Speed: %d MHz", nMhz);
    return nMhz;
}

CpuIdentification IdentifyCpu() {
    CpuIdentification id;
    platform::CpuIdRegisters r;
    if (!platform::CpuId(0, r)) return id;
    // The vendor text lies in EBX, EDX, ECX order: "Genu", "ineI", "ntel" make "GenuineIntel". The
    // twelve bytes leave the zeroed thirteenth as the terminator.
    std::memcpy(id.szVendor, &r.ebx, 4);
    std::memcpy(id.szVendor + 4, &r.edx, 4);
    std::memcpy(id.szVendor + 8, &r.ecx, 4);
    if (platform::CpuId(1, r)) {
        id.HasCmov = (r.edx >> 15) & 1u;
        id.HasMmx = (r.edx >> 23) & 1u;
        id.HasSse = (r.edx >> 25) & 1u;
    }
    // Leaf 0x80000000 returns the highest extended leaf in EAX, so 0x80000001 is asked for only
    // when it exists. The last call overwrites r, and the bits below must come from that answer.
    if (platform::CpuId(0x80000000u, r) && r.eax > 0x80000000u && platform::CpuId(0x80000001u, r)) {
        id.Has3DNow = (r.edx >> 31) & 1u;
        id.Has3DNowExt = (r.edx >> 30) & 1u;
        id.HasMmxExt = (r.edx >> 22) & 1u;
    }
    return id;
}

void ReportCpu() {
    (void)MeasureCpuSpeed();
    const CpuIdentification id = IdentifyCpu();
    AddReportLineF("CPU Detected: %s", id.szVendor);
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    AddReportLineF("OEM ID: %u\tNumber of Processors: %u", si.u.dwOemId, si.dwNumberOfProcessors);
    AddReportLineF("Page size: %u\tProcessor Type: %u", si.dwPageSize, si.dwProcessorType);
    // The mask has one bit for each active processor and is narrowed to fit %u: four processors
    // print as 15.
    AddReportLineF("Active processor mask: %u", static_cast<DWORD>(si.dwActiveProcessorMask));
    std::string features;
    if (id.HasCmov) features += "CMOVs ";
    if (id.Has3DNow) features += "3DNow ";
    if (id.Has3DNowExt) features += "3DNowExt ";
    if (id.HasMmx) features += "MMX ";
    if (id.HasMmxExt) features += "MMXext ";
    if (id.HasSse) features += "SSE ";
    AddReportLineF("CPU Features: %s", features.c_str());
}

void ReportOs() {
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    auto* pVersion = reinterpret_cast<OSVERSIONINFOA*>(&ex);
    // The size field tells the call which record it gets. If the extended record is refused, the
    // same storage is cleared and offered again with the size of the basic one, whose fields lie
    // at its start.
    if (!GetVersionExA(pVersion)) {
        ex = OSVERSIONINFOEXA{};
        ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(pVersion)) return;
    }
    switch (ex.dwPlatformId) {
        case VER_PLATFORM_WIN32s:
            AddReportLine("Detected: Microsoft Win32 ");
            break;
        case VER_PLATFORM_WIN32_WINDOWS:
            // Windows 95 reports 4.0 and Windows 98 reports 4.10, so a minor number above 0
            // decides between them.
            AddReportLine(ex.dwMajorVersion > 4 || (ex.dwMajorVersion == 4 && ex.dwMinorVersion > 0)
                              ? "Detected: Microsoft Windows 98 "
                              : "Detected: Microsoft Windows 95 ");
            break;
        case VER_PLATFORM_WIN32_NT:
            if (ex.dwMajorVersion <= 4)
                AddReportLine(" Detected: Microsoft Windows NT ");
            else if (ex.dwMajorVersion == 5)
                AddReportLine("Detected: Microsoft Windows 2000 ");
            // Just the low 16 bits of the build number are printed: 0x000A0A28 gives 2600. A major
            // version above 5 has no name line before this one.
            AddReportLineF("version %d.%d %s (Build %d)", static_cast<int>(ex.dwMajorVersion),
                           static_cast<int>(ex.dwMinorVersion), ex.szCSDVersion,
                           static_cast<int>(ex.dwBuildNumber & 0xFFFFu));
            // An NT system with minor version 0, such as 4.0, 5.0 or 10.0, ends its report here;
            // 5.1 or 6.1 goes on to the computer, user and folder lines.
            if (ex.dwMinorVersion == 0) return;
            break;
        default:
            break;
    }
    AddReportLineF("Computer: %s",
                   SystemText([](char* p, DWORD* n) { return GetComputerNameA(p, n); }).c_str());
    AddReportLineF("User: %s", SystemText([](char* p, DWORD* n) { return GetUserNameA(p, n); }).c_str());
    char sz[MAX_PATH + 1] = {};
    // When the buffer is too small the call returns the size it needs, not a length written. The
    // text is then dropped and the line ends after its label.
    if (GetSystemDirectoryA(sz, sizeof sz) >= sizeof sz) sz[0] = '\0';
    AddReportLineF("System directory: %s", sz);
    if (GetWindowsDirectoryA(sz, sizeof sz) >= sizeof sz) sz[0] = '\0';
    AddReportLineF("Windows directory: %s", sz);
    if (GetCurrentDirectoryA(sizeof sz, sz) >= sizeof sz) sz[0] = '\0';
    AddReportLineF("Current directory: %s", sz);
}

void ReportMemory() {
    MEMORYSTATUS ms{};
    GlobalMemoryStatus(&ms);
    // Taken by the * in the formats below as the field width; 0 means no padding.
    constexpr int kWidth = 0;
    constexpr const char* kUnit = "K";
    // The record's fields are 32-bit LONG and DWORD values, printed with 32-bit formats.
    AddReportLineF("The MemoryStatus structure is %d bytes long.", static_cast<LONG>(ms.dwLength));
    AddReportLineF("It should be %d.", 32);
    AddReportLineF("%d percent of memory is in use.", static_cast<LONG>(ms.dwMemoryLoad));
    // Dividing before the cast keeps large amounts positive: 3 GiB is 3145728 KiB, while the byte
    // count itself would not fit a signed 32-bit value.
    AddReportLineF("%*d total %sbytes of physical memory.", kWidth, static_cast<LONG>(ms.dwTotalPhys / 1024),
                   kUnit);
    AddReportLineF("%*d free %sbytes of physical memory.", kWidth, static_cast<LONG>(ms.dwAvailPhys / 1024),
                   kUnit);
    AddReportLineF("%*d total %sbytes of paging file.", kWidth, static_cast<LONG>(ms.dwTotalPageFile / 1024),
                   kUnit);
    AddReportLineF("%*d free %sbytes of paging file.", kWidth, static_cast<LONG>(ms.dwAvailPageFile / 1024),
                   kUnit);
    AddReportLineF("%*d total %sbytes of virtual memory.", kWidth,
                   static_cast<LONG>(ms.dwTotalVirtual / 1024), kUnit);
    AddReportLineF("%*d free %sbytes of virtual memory.", kWidth, static_cast<LONG>(ms.dwAvailVirtual / 1024),
                   kUnit);
}

void SendSystemReport() {
    ReportCpu();
    ReportOs();
    ReportMemory();
    if (g_hMainWnd == nullptr) return;
    // The message carries a pointer into the list's own string. The window procedure must not add
    // report lines while it handles one, since a growing vector would invalidate this loop and
    // that pointer.
    for (const std::string& line : g_ReportLines)
        (void)SendMessageA(g_hMainWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(line.c_str()),
                           kSystemReportChannel);
}
