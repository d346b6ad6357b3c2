/*
 * Answers the program's questions about the machine from values a test sets, instead of from the
 * real system. The constructor installs the object as the process's probe and the destructor takes
 * it out again. A value that was not set makes its query fail, which lets a test walk the error
 * paths.
 */
#include <kv/testing/FakeSystemProbe.h>

#include <algorithm>
#include <cstring>

namespace platform::testing {

FakeSystemProbe::FakeSystemProbe() {
    SetSystemProbeForTests(this);
}

FakeSystemProbe::~FakeSystemProbe() {
    SetSystemProbeForTests(nullptr);
}

// The twelve letters go to EBX, EDX, ECX in that order, as the CPUID instruction returns them:
// "ABCDEFGHIJKL" puts ABCD in EBX, EFGH in EDX and IJKL in ECX. A shorter name is filled up with
// zero bytes.
void FakeSystemProbe::SetVendor(const char* szVendor12, uint32_t nHighestLeaf) {
    char sz[12] = {};
    std::memcpy(sz, szVendor12, std::min<size_t>(std::strlen(szVendor12), 12));
    CpuIdRegisters& r = leaves[0];
    r.eax = nHighestLeaf;
    std::memcpy(&r.ebx, sz, 4);
    std::memcpy(&r.edx, sz + 4, 4);
    std::memcpy(&r.ecx, sz + 8, 4);
}

bool FakeSystemProbe::CpuId(uint32_t nLeaf, CpuIdRegisters& out) {
    out = {};
    if (!bHasCpuId) return false;
    // A leaf that was not set still succeeds, with its registers all zero.
    if (const auto it = leaves.find(nLeaf); it != leaves.end()) out = it->second;
    return true;
}

uint64_t FakeSystemProbe::ReadTimeStampCounter() {
    return readTsc ? readTsc() : 0;
}

bool FakeSystemProbe::KernelRelease(std::string& out) {
    if (!release) return false;
    out = *release;
    return true;
}

bool FakeSystemProbe::ComputerName(std::string& out) {
    if (!computerName) return false;
    out = *computerName;
    return true;
}

bool FakeSystemProbe::UserName(std::string& out) {
    if (!userName) return false;
    out = *userName;
    return true;
}

// The path is ignored: the same figures answer for any disk.
bool FakeSystemProbe::DiskSpace(const std::string&, uint64_t& nTotal, uint64_t& nFree, uint64_t& nAvailable) {
    if (!disk) return false;
    nTotal = disk->nTotal;
    nFree = disk->nFree;
    nAvailable = disk->nAvailable;
    return true;
}

void FakeSystemProbe::Processors(DWORD& nCount, DWORD& nPage, uint64_t& nMask) {
    nCount = nProcessors;
    nPage = nPageSize;
    nMask = nActiveMask;
}

bool FakeSystemProbe::ReadSystemFile(const char* szPath, std::string& text) {
    const auto it = files.find(szPath ? szPath : "");
    if (it == files.end()) return false;
    text = it->second;
    return true;
}

}  // namespace platform::testing
