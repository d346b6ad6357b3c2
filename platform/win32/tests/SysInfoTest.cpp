// GlobalMemoryStatus on the machine's figures and with the test hook: consistent fields, the
// 32-bit cap on large machines, and the hook's reset.
#include <kv/win32/SysInfo.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct HookReset {
    ~HookReset() { platform::SetTotalPhysicalMemoryForTests(0); }
};

void ExpectConsistent(const MEMORYSTATUS& ms, const char* szWhat) {
    EXPECT_EQ(ms.dwLength, sizeof(MEMORYSTATUS)) << szWhat;
    EXPECT_GT(ms.dwTotalPhys, 0u) << szWhat;
    EXPECT_LE(ms.dwAvailPhys, ms.dwTotalPhys) << szWhat;
    EXPECT_LE(ms.dwMemoryLoad, 100u) << szWhat;
    EXPECT_GE(ms.dwTotalPageFile, ms.dwTotalPhys) << szWhat;
    EXPECT_LE(ms.dwAvailPageFile, ms.dwTotalPageFile) << szWhat;
    EXPECT_GT(ms.dwTotalVirtual, 0u) << szWhat;
    EXPECT_LE(ms.dwTotalVirtual, 0x7FFE0000u) << szWhat;
    EXPECT_LE(ms.dwAvailVirtual, ms.dwTotalVirtual) << szWhat;
}

}  // namespace

TEST(SysInfo, MemoryStatusOfTheMachineIsConsistent) {
    MEMORYSTATUS ms{};
    GlobalMemoryStatus(&ms);
    ExpectConsistent(ms, "machine");
    GlobalMemoryStatus(nullptr);  // ignored, no crash
}

TEST(SysInfo, TestHookSetsTheTotalAndLargeFiguresAreCapped) {
    HookReset reset;
    struct Case {
        uint64_t nBytes;
        DWORD dwTotal;
    };
    const Case cases[] = {
        {256ull << 20, 268435456u},  // 256 MiB
        {512ull << 20, 536870912u},  // 512 MiB
        {4ull << 30, 0xFFFFFFFFu},   // exactly 4 GiB no longer fits 32 bits
        {64ull << 30, 0xFFFFFFFFu},  // never wraps to a small number
    };
    for (const Case& c : cases) {
        platform::SetTotalPhysicalMemoryForTests(c.nBytes);
        MEMORYSTATUS ms{};
        GlobalMemoryStatus(&ms);
        EXPECT_EQ(ms.dwTotalPhys, c.dwTotal) << c.nBytes;
        ExpectConsistent(ms, "hooked");
    }
    platform::SetTotalPhysicalMemoryForTests(1ull << 20);
    MEMORYSTATUS small{};
    GlobalMemoryStatus(&small);
    EXPECT_EQ(small.dwTotalPhys, 1u << 20);

    platform::SetTotalPhysicalMemoryForTests(0);
    MEMORYSTATUS real{};
    GlobalMemoryStatus(&real);
    EXPECT_NE(real.dwTotalPhys, 1u << 20);  // back to the machine's own figure
}
