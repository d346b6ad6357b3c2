/*
 * Answers Win32 questions about the machine: processors, system version, names, folders, disk
 * space and memory. Most figures come from the replaceable system probe, while memory is read
 * straight from the kernel and /proc, with a separate override of the physical total for tests.
 * The results are then fitted to the Win32 forms, with 32-bit limits, caller-supplied buffers and
 * each call's own rule for reporting lengths. Apart from that override the code keeps no state, so
 * the calls need no order among themselves.
 */
#include <kv/base/LastError.h>
#include <kv/fs/Path.h>
#include <kv/win32/SysInfo.h>
#include <kv/win32/SystemProbe.h>

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// 0: the machine's own figure.
std::atomic<uint64_t> s_nTestTotalPhys{0};

constexpr uint64_t kDwordMax = 0xFFFFFFFFull;
// What the address space of a 32-bit process offers its user part: 2 GiB less the guard regions.
constexpr uint64_t kUserAddressSpace = 0x7FFE0000ull;

// Saturates instead of wrapping: 5 GiB becomes 0xFFFFFFFF, where a plain cast would leave 1 GiB.
DWORD Cap(uint64_t n) {
    return static_cast<DWORD>(std::min(n, kDwordMax));
}

// A "Name:  123 kB" line of a /proc file, in bytes; false when the name is missing.
bool ReadProcKilobytes(const char* szFile, const char* szName, uint64_t& nBytes) {
    std::FILE* f = std::fopen(szFile, "r");
    if (!f) return false;
    char line[256];
    const std::size_t nName = std::strlen(szName);
    bool bFound = false;
    while (std::fgets(line, sizeof line, f)) {
        // The colon right after the name rules out longer names that merely start with it.
        if (std::strncmp(line, szName, nName) != 0 || line[nName] != ':') continue;
        unsigned long long nKb = 0;
        if (std::sscanf(line + nName + 1, "%llu", &nKb) == 1) {
            nBytes = static_cast<uint64_t>(nKb) * 1024u;
            bFound = true;
        }
        break;
    }
    std::fclose(f);
    return bFound;
}

// Copies text into a buffer of nSize bytes; false when it does not fit with its terminator.
bool CopyFits(const std::string& text, char* pBuffer, DWORD nSize) {
    // A null buffer counts as too small, which lets callers ask for the size needed.
    if (!pBuffer || text.size() + 1 > nSize) return false;
    std::memcpy(pBuffer, text.c_str(), text.size() + 1);
    return true;
}

UINT CopyFolder(const char* szFolder, LPSTR lpBuffer, UINT uSize) {
    const UINT nLength = static_cast<UINT>(std::strlen(szFolder));
    if (!lpBuffer || uSize < nLength + 1) return nLength + 1;
    std::memcpy(lpBuffer, szFolder, nLength + 1);
    return nLength;
}

}  // namespace

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
    if (!lpSystemInfo) return;
    // Starting values for a probe that leaves some of them unset.
    DWORD nCount = 1, nPageSize = 4096;
    uint64_t nMask = 1;
    platform::GetSystemProbe().Processors(nCount, nPageSize, nMask);
    SYSTEM_INFO info{};
    info.u.dwOemId = 0;
    info.dwPageSize = nPageSize;
    info.lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info.lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFEFFFF);
    info.dwActiveProcessorMask = static_cast<DWORD_PTR>(nMask);
    info.dwNumberOfProcessors = nCount;
    info.dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    info.dwAllocationGranularity = 65536;
    *lpSystemInfo = info;
}

BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation) {
    // The caller states which of the two structures it passed through the size field. Any other
    // size is refused, since it is the only clue to how much memory may be written.
    if (!lpVersionInformation || (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                                  lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string release;
    unsigned nNumbers[3] = {0, 0, 0};
    // A release that does not start with a digit has no version to report, so the call fails
    // before the caller's structure is changed.
    if (!platform::GetSystemProbe().KernelRelease(release) || release.empty() || release[0] < '0' ||
        release[0] > '9') {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Up to three dot-separated numbers; the first other character ends them.
    size_t i = 0;
    // "6.8.0-45-generic" gives 6, 8 and 0; "5.15-rc1" gives 5 and 15 and leaves the third at 0.
    for (int n = 0; n < 3 && i < release.size(); ++n) {
        unsigned long v = 0;
        size_t nDigits = 0;
        // Nine digits at most keep the number within 32 bits. A tenth digit is not a dot, so it
        // ends the parsing below.
        while (i < release.size() && release[i] >= '0' && release[i] <= '9' && nDigits < 9) {
            v = v * 10 + static_cast<unsigned long>(release[i] - '0');
            ++i;
            ++nDigits;
        }
        if (nDigits == 0) break;
        nNumbers[n] = static_cast<unsigned>(v);
        if (i >= release.size() || release[i] != '.') break;
        ++i;
    }
    // Saved first because the clearing below overwrites the field. The longer structure is cleared
    // only when the caller declared its size, as the shorter one has no room for it.
    const DWORD nSize = lpVersionInformation->dwOSVersionInfoSize;
    if (nSize == sizeof(OSVERSIONINFOEXA))
        *reinterpret_cast<OSVERSIONINFOEXA*>(lpVersionInformation) = OSVERSIONINFOEXA{};
    else
        *lpVersionInformation = OSVERSIONINFOA{};
    lpVersionInformation->dwOSVersionInfoSize = nSize;
    lpVersionInformation->dwMajorVersion = nNumbers[0];
    lpVersionInformation->dwMinorVersion = nNumbers[1];
    lpVersionInformation->dwBuildNumber = nNumbers[2];
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // A long release text is cut to the field and still terminated.
    std::snprintf(lpVersionInformation->szCSDVersion, sizeof lpVersionInformation->szCSDVersion, "Linux %s",
                  release.c_str());
    return TRUE;
}

BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
    std::string name;
    if (!nSize || !platform::GetSystemProbe().ComputerName(name)) {
        SetLastError(nSize ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // On failure the size includes the terminator, on success it does not: "box" asks for 4 and
    // then reports 3.
    if (!CopyFits(name, lpBuffer, *nSize)) {
        *nSize = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    *nSize = static_cast<DWORD>(name.size());
    return TRUE;
}

BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
    std::string name;
    if (!pcbBuffer || !platform::GetSystemProbe().UserName(name)) {
        SetLastError(pcbBuffer ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Unlike GetComputerNameA, the size includes the terminator on success too, and a short buffer
    // has a different error code: "bob" reports 4 either way.
    if (!CopyFits(name, lpBuffer, *pcbBuffer)) {
        *pcbBuffer = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *pcbBuffer = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return CopyFolder("Z:\\usr\\lib", lpBuffer, uSize);
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return CopyFolder("Z:\\usr", lpBuffer, uSize);
}

BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    std::string native;
    const char* szPath = lpDirectoryName ? lpDirectoryName : ".";
    if (!platform::fs::Resolve(szPath, native)) return FALSE;
    // A drive root always exists on Windows; here a mapped drive's folder may not have been made
    // yet, and then its space is that of the nearest folder above it.
    const std::size_t nLength = std::strlen(szPath);
    // Matches "D:", "D:\" and "D:/" but not "D:\data", so a missing ordinary folder still fails.
    const bool bDriveRoot = nLength >= 2 && nLength <= 3 && szPath[1] == ':' &&
                            (nLength == 2 || szPath[2] == '\\' || szPath[2] == '/');
    // Cuts one component per turn: "/mnt/d" becomes "/mnt", then "/". Keeping at least one
    // character preserves the leading slash, and the size check ends the loop there.
    while (bDriveRoot && native.size() > 1 && ::access(native.c_str(), F_OK) != 0)
        native.erase(std::max<std::size_t>(native.rfind('/'), 1));
    uint64_t nTotal = 0, nFree = 0, nAvailable = 0;
    if (!platform::GetSystemProbe().DiskSpace(native, nTotal, nFree, nAvailable)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Each output is optional. The caller's share can be smaller than the free total, because file
    // systems may reserve blocks for the superuser.
    if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = nAvailable;
    if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = nTotal;
    if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = nFree;
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
    if (!lpBuffer) return;
    struct sysinfo info {};
    uint64_t nTotal = 0, nFree = 0, nSwapTotal = 0, nSwapFree = 0;
    if (sysinfo(&info) == 0) {
        // sysinfo counts memory in units of mem_unit bytes; a zero is taken as one byte so the
        // figures do not vanish.
        const uint64_t nUnit = info.mem_unit ? info.mem_unit : 1;
        nTotal = static_cast<uint64_t>(info.totalram) * nUnit;
        nFree = (static_cast<uint64_t>(info.freeram) + info.bufferram) * nUnit;
        nSwapTotal = static_cast<uint64_t>(info.totalswap) * nUnit;
        nSwapFree = static_cast<uint64_t>(info.freeswap) * nUnit;
    }
    // The kernel's MemAvailable replaces this when present; it also counts cache that can be
    // reclaimed, which free memory leaves out.
    uint64_t nAvailable = nFree;
    (void)ReadProcKilobytes("/proc/meminfo", "MemAvailable", nAvailable);

    if (const uint64_t nTest = s_nTestTotalPhys.load(std::memory_order_relaxed)) nTotal = nTest;
    // Needed above all when a test total is smaller than the real available memory; otherwise the
    // subtraction for the load would wrap.
    nAvailable = std::min(nAvailable, nTotal);

    uint64_t nVirtual = kUserAddressSpace;
    struct rlimit limit {};
    // An address space limit set on the process lowers the figure but never raises it above the
    // 32-bit one.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        nVirtual = std::min<uint64_t>(nVirtual, limit.rlim_cur);
    uint64_t nUsedVirtual = 0;
    (void)ReadProcKilobytes("/proc/self/status", "VmSize", nUsedVirtual);

    MEMORYSTATUS status{};
    status.dwLength = sizeof(MEMORYSTATUS);
    // A percentage from the uncapped figures: 8 GiB in total with 6 GiB available gives 25. A zero
    // total gives 0 instead of a division by zero.
    status.dwMemoryLoad = nTotal ? static_cast<DWORD>((nTotal - nAvailable) * 100u / nTotal) : 0;
    status.dwTotalPhys = Cap(nTotal);
    status.dwAvailPhys = Cap(nAvailable);
    status.dwTotalPageFile = Cap(nTotal + nSwapTotal);
    status.dwAvailPageFile = Cap(std::min(nAvailable + nSwapFree, nTotal + nSwapTotal));
    status.dwTotalVirtual = Cap(nVirtual);
    // A 64-bit process can map more than the reported space; the inner minimum then gives 0
    // available instead of a wrapped, huge number.
    status.dwAvailVirtual = Cap(nVirtual - std::min(nUsedVirtual, nVirtual));
    *lpBuffer = status;
}

// Zero brings back the machine's own figure. The page file totals follow the override too, as they
// are built on the physical total.
void platform::SetTotalPhysicalMemoryForTests(uint64_t nBytes) {
    s_nTestTotalPhys.store(nBytes, std::memory_order_relaxed);
}
