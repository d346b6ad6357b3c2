#pragma once
// Where the system services read the machine: the processor's identification and time-stamp
// counter, the kernel, the host and user names, disk space, processor counts and the text of
// system files (/proc, sysfs). The real probe asks the machine; a test installs its own so that
// every figure the services report is exact. Memory has its own hook (SysInfo.h) and the
// counters theirs (Time.h).
#include <kv/base/Win32Types.h>

#include <cstdint>
#include <string>

namespace platform {

struct CpuIdRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

class ISystemProbe {
public:
    virtual ~ISystemProbe() = default;
    // False when the processor has no CPUID instruction; otherwise the answer to leaf nLeaf
    // (zeros for a leaf the processor lacks).
    virtual bool CpuId(uint32_t nLeaf, CpuIdRegisters& out) = 0;
    virtual uint64_t ReadTimeStampCounter() = 0;
    // The kernel release ("6.1.0-18-amd64"); false when unknown.
    virtual bool KernelRelease(std::string& release) = 0;
    virtual bool ComputerName(std::string& name) = 0;
    virtual bool UserName(std::string& name) = 0;
    // Bytes of the file system that holds the native path: its size, its free space, and the part
    // of that the calling user may fill.
    virtual bool DiskSpace(const std::string& native, uint64_t& nTotal, uint64_t& nFree,
                           uint64_t& nAvailable) = 0;
    // Processors online, page size in bytes, and the mask of processors this process may run on.
    virtual void Processors(DWORD& nCount, DWORD& nPageSize, uint64_t& nActiveMask) = 0;
    // The text of a system file, at most 64 KiB of it; false when it cannot be read.
    virtual bool ReadSystemFile(const char* szPath, std::string& text) = 0;
};

// The probe in use: the one a test installed, else the machine's own. Thread-safe.
ISystemProbe& GetSystemProbe();
// Installs pProbe (owned by the caller, alive until replaced); null goes back to the machine.
void SetSystemProbeForTests(ISystemProbe* pProbe);

}  // namespace platform
