/*
 * Supplies raw facts about the machine behind one interface: processor identification, kernel
 * release, names, disk space and small system files. Callers fetch the current probe on each use
 * and get the real machine unless a test has installed a substitute. The pointer to that
 * substitute is the only state that changes, and it is atomic so it can be swapped while other
 * threads read it.
 */
#include <kv/win32/SystemProbe.h>

#include <cpuid.h>
#include <pwd.h>
#include <sched.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <x86intrin.h>

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

class CMachineProbe final : public ISystemProbe {
public:
    bool CpuId(uint32_t nLeaf, CpuIdRegisters& out) override {
        out = {};
        // The basic and extended leaves have separate upper limits, and the top bit picks the
        // range to ask about. A leaf above its limit returns true with zeroed registers; false
        // means that the processor offers no basic leaves.
        const uint32_t nHighest = __get_cpuid_max(nLeaf & 0x80000000u, nullptr);
        if (nHighest == 0 && (nLeaf & 0x80000000u) == 0) return false;
        if (nLeaf <= nHighest) __cpuid(nLeaf, out.eax, out.ebx, out.ecx, out.edx);
        return true;
    }
    uint64_t ReadTimeStampCounter() override { return __rdtsc(); }
    bool KernelRelease(std::string& release) override {
        utsname u{};
        if (uname(&u) != 0) return false;
        release = u.release;
        return true;
    }
    bool ComputerName(std::string& name) override {
        char sz[256] = {};
        // The last byte is held back from the call and stays zero, so even a cut name is
        // terminated.
        if (gethostname(sz, sizeof sz - 1) != 0) return false;
        name = sz;
        return true;
    }
    bool UserName(std::string& name) override {
        passwd pw{};
        passwd* pResult = nullptr;
        char buffer[4096];
        // A user without an entry is not an error for getpwuid_r: it returns 0 with a null result.
        // The name points into the local buffer, so it is copied before returning.
        if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &pResult) != 0 || !pResult) return false;
        name = pResult->pw_name;
        return true;
    }
    bool DiskSpace(const std::string& native, uint64_t& nTotal, uint64_t& nFree,
                   uint64_t& nAvailable) override {
        struct statvfs s {};
        if (statvfs(native.c_str(), &s) != 0) return false;
        // Block counts are in units of f_frsize, and widening first keeps the product in 64 bits.
        nTotal = static_cast<uint64_t>(s.f_blocks) * s.f_frsize;
        nFree = static_cast<uint64_t>(s.f_bfree) * s.f_frsize;
        nAvailable = static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
        return true;
    }
    void Processors(DWORD& nCount, DWORD& nPageSize, uint64_t& nActiveMask) override {
        const long n = sysconf(_SC_NPROCESSORS_ONLN);
        const long page = sysconf(_SC_PAGESIZE);
        nCount = n > 0 ? static_cast<DWORD>(n) : 1;
        nPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
        // The mask holds the processors this thread may run on, the count those online, so they
        // can differ: a thread bound to processors 0 and 2 gives mask 5 on any larger machine.
        // Processors from 64 up have no bit, and a failed call leaves 0.
        nActiveMask = 0;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            for (int i = 0; i < 64; ++i)
                if (CPU_ISSET(i, &set)) nActiveMask |= uint64_t{1} << i;
        }
    }
    bool ReadSystemFile(const char* szPath, std::string& text) override {
        std::FILE* f = std::fopen(szPath, "r");
        if (!f) return false;
        text.clear();
        char buffer[4096];
        size_t n = 0;
        // Read until the end because files under /proc commonly report a size of 0. The text is
        // cut at 64 KiB.
        while (text.size() < 65536 && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
        if (text.size() > 65536) text.resize(65536);
        return true;
    }
};

CMachineProbe s_machine;  // stateless
std::atomic<ISystemProbe*> s_pTestProbe{nullptr};

}  // namespace

// The reference may be to a test's object, so that object must outlive every use of it.
ISystemProbe& GetSystemProbe() {
    ISystemProbe* p = s_pTestProbe.load(std::memory_order_acquire);
    return p ? *p : s_machine;
}

void SetSystemProbeForTests(ISystemProbe* pProbe) {
    // The release store pairs with the acquire load above, so a thread that sees the probe also
    // sees it fully built. Null restores the real machine.
    s_pTestProbe.store(pProbe, std::memory_order_release);
}

}  // namespace platform
