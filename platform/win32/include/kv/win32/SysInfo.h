#pragma once
// Memory status with the Windows record. The fields are 32 bits wide, as a 32-bit program sees
// them: a machine with 4 GiB or more reports 4 GiB - 1 (0xFFFFFFFF) instead of a wrapped value.
// Every call is thread-safe.
#include <kv/base/Win32Types.h>

#include <cstdint>

struct MEMORYSTATUS {
    DWORD dwLength;         // sizeof(MEMORYSTATUS), filled in by the call
    DWORD dwMemoryLoad;     // per cent of physical memory in use (0..100)
    DWORD dwTotalPhys;      // physical memory, bytes
    DWORD dwAvailPhys;      // physical memory available without swapping, bytes
    DWORD dwTotalPageFile;  // physical memory and swap together, bytes
    DWORD dwAvailPageFile;  // of that, free, bytes
    DWORD dwTotalVirtual;   // address space a 32-bit process may use, bytes
    DWORD dwAvailVirtual;   // of that, not yet reserved by this process, bytes
};
using LPMEMORYSTATUS = MEMORYSTATUS*;

// Fills the record from sysinfo(2) and /proc/meminfo (MemAvailable, when the kernel offers it).
// A null pointer is ignored.
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);

namespace platform {

// Makes GlobalMemoryStatus report nBytes of physical memory (available memory is capped to it);
// 0 goes back to the machine's own figure. For tests of code that adapts to the memory size.
void SetTotalPhysicalMemoryForTests(uint64_t nBytes);

}  // namespace platform
