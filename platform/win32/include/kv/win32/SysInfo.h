#pragma once
// System information with the Windows records: memory status, processors, the version record,
// the computer and user names, the system folders and disk space. Memory fields are 32 bits wide,
// as a 32-bit program sees them: a machine with 4 GiB or more reports 4 GiB - 1 (0xFFFFFFFF)
// instead of a wrapped value. Everything but memory comes through the system probe
// (kv/win32/SystemProbe.h). Every call is thread-safe.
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

struct SYSTEM_INFO {
    union {
        DWORD dwOemId;  // always 0
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        } s;
    } u;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;  // processors this process may run on, one bit each
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;  // 586 (PROCESSOR_INTEL_PENTIUM)
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;

// Processor count, page size and affinity mask of this machine. A null pointer is ignored.
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {  // 148 bytes
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
struct OSVERSIONINFOEXA {  // 156 bytes
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);

// The kernel's version as an NT-family record: major, minor and build are the first three
// numbers of the kernel release ("6.1.0-18-amd64" gives 6, 1, 0), szCSDVersion is "Linux " and
// the release. dwOSVersionInfoSize must be 148 or 156 (the extended fields are zero). FALSE with
// ERROR_INVALID_PARAMETER for a null record or another size, or with ERROR_NOT_SUPPORTED when
// the kernel's release cannot be read or has no leading number.
BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation);

constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;

// The host name. On entry *nSize is the buffer's size; on success the name's length without its
// terminator. A buffer too small gives FALSE, ERROR_BUFFER_OVERFLOW and the size needed with it.
BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
// The login name. On success *pcbBuffer is the length with its terminator; a buffer too small
// gives FALSE, ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);
// "Z:\usr\lib" and "Z:\usr". The length copied without the terminator, or, when uSize is too
// small, the size needed with it (nothing copied).
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

// Space on the disk that holds the folder (a Windows path, kv/fs/Path.h; null: the current
// folder's). Each output may be null. FALSE with the path's error, or ERROR_PATH_NOT_FOUND when
// the disk cannot be asked (a missing folder). A drive root ("C:\") always answers: when the
// drive map's folder is not made yet, the nearest folder above it is asked.
BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);

namespace platform {

// Makes GlobalMemoryStatus report nBytes of physical memory (available memory is capped to it);
// 0 goes back to the machine's own figure. For tests of code that adapts to the memory size.
void SetTotalPhysicalMemoryForTests(uint64_t nBytes);

}  // namespace platform
