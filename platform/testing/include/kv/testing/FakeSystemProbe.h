#pragma once
// A machine described by the test: while it lives it is the system probe
// (kv/win32/SystemProbe.h), so CPUID, the time-stamp counter, the version record, the names,
// disk space, processor counts, the processor registry key and the adapter's ids report exactly
// what its fields say. A new one describes a machine with nothing readable: no CPUID, a counter
// at 0, no kernel release, no names, no disk, one processor, and no system files. One at a time.
#include <kv/win32/SystemProbe.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform::testing {

class FakeSystemProbe final : public ISystemProbe {
public:
    FakeSystemProbe();            // installs itself
    ~FakeSystemProbe() override;  // the machine's own probe returns
    FakeSystemProbe(const FakeSystemProbe&) = delete;
    FakeSystemProbe& operator=(const FakeSystemProbe&) = delete;

    struct Disk {
        uint64_t nTotal = 0, nFree = 0, nAvailable = 0;
    };

    bool bHasCpuId = false;
    std::map<uint32_t, CpuIdRegisters> leaves;  // a leaf not listed answers zeros
    std::function<uint64_t()> readTsc;          // null: the counter stays 0
    std::optional<std::string> release, computerName, userName;
    std::optional<Disk> disk;  // the same for every path
    DWORD nProcessors = 1, nPageSize = 4096;
    uint64_t nActiveMask = 1;
    std::map<std::string, std::string> files;  // native path -> text

    // Leaf 0 with the highest basic leaf and the 12-character vendor (EBX, EDX, ECX).
    void SetVendor(const char* szVendor12, uint32_t nHighestLeaf);

    bool CpuId(uint32_t nLeaf, CpuIdRegisters& out) override;
    uint64_t ReadTimeStampCounter() override;
    bool KernelRelease(std::string& out) override;
    bool ComputerName(std::string& out) override;
    bool UserName(std::string& out) override;
    bool DiskSpace(const std::string& native, uint64_t& nTotal, uint64_t& nFree,
                   uint64_t& nAvailable) override;
    void Processors(DWORD& nCount, DWORD& nPageSize, uint64_t& nActiveMask) override;
    bool ReadSystemFile(const char* szPath, std::string& text) override;
};

}  // namespace platform::testing
