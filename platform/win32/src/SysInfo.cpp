#include <kv/win32/SysInfo.h>

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// 0: the machine's own figure.
std::atomic<uint64_t> s_nTestTotalPhys{0};

constexpr uint64_t kDwordMax = 0xFFFFFFFFull;
// What the address space of a 32-bit process offers its user part: 2 GiB less the guard regions.
constexpr uint64_t kUserAddressSpace = 0x7FFE0000ull;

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

}  // namespace

void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
    if (!lpBuffer) return;
    struct sysinfo info{};
    uint64_t nTotal = 0, nFree = 0, nSwapTotal = 0, nSwapFree = 0;
    if (sysinfo(&info) == 0) {
        const uint64_t nUnit = info.mem_unit ? info.mem_unit : 1;
        nTotal = static_cast<uint64_t>(info.totalram) * nUnit;
        nFree = (static_cast<uint64_t>(info.freeram) + info.bufferram) * nUnit;
        nSwapTotal = static_cast<uint64_t>(info.totalswap) * nUnit;
        nSwapFree = static_cast<uint64_t>(info.freeswap) * nUnit;
    }
    uint64_t nAvailable = nFree;
    (void)ReadProcKilobytes("/proc/meminfo", "MemAvailable", nAvailable);

    if (const uint64_t nTest = s_nTestTotalPhys.load(std::memory_order_relaxed)) nTotal = nTest;
    nAvailable = std::min(nAvailable, nTotal);

    uint64_t nVirtual = kUserAddressSpace;
    struct rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        nVirtual = std::min<uint64_t>(nVirtual, limit.rlim_cur);
    uint64_t nUsedVirtual = 0;
    (void)ReadProcKilobytes("/proc/self/status", "VmSize", nUsedVirtual);

    MEMORYSTATUS status{};
    status.dwLength = sizeof(MEMORYSTATUS);
    status.dwMemoryLoad = nTotal ? static_cast<DWORD>((nTotal - nAvailable) * 100u / nTotal) : 0;
    status.dwTotalPhys = Cap(nTotal);
    status.dwAvailPhys = Cap(nAvailable);
    status.dwTotalPageFile = Cap(nTotal + nSwapTotal);
    status.dwAvailPageFile = Cap(std::min(nAvailable + nSwapFree, nTotal + nSwapTotal));
    status.dwTotalVirtual = Cap(nVirtual);
    status.dwAvailVirtual = Cap(nVirtual - std::min(nUsedVirtual, nVirtual));
    *lpBuffer = status;
}

void platform::SetTotalPhysicalMemoryForTests(uint64_t nBytes) {
    s_nTestTotalPhys.store(nBytes, std::memory_order_relaxed);
}
