// The system services read through the probe: the version record from the kernel release, the
// processor registry key from /proc/cpuinfo and cpufreq, the name and folder buffers with the
// Windows size rules, disk space and processor counts; and the machine's own probe once.
#include <kv/base/LastError.h>
#include <kv/testing/FakeSystemProbe.h>
#include <kv/win32/CpuId.h>
#include <kv/win32/Registry.h>
#include <kv/win32/SysInfo.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using platform::testing::FakeSystemProbe;

constexpr const char* kKey = "Hardware\\Description\\System\\CentralProcessor\\0";
constexpr const char* kCpuInfo = "/proc/cpuinfo";
// cpufreq gives this figure in kHz, so 4600000 in the file becomes 4600 in the ~MHz value.
constexpr const char* kMaxFreq = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";

TEST(SystemProbe, VersionRecordFollowsTheKernelRelease) {
    struct Case {
        const char* release;
        DWORD major, minor, build;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0}, {"5.15.133.1-microsoft", 5, 15, 133}, {"4", 4, 0, 0},
        {"3.10.", 3, 10, 0},         {"10.2.70000", 10, 2, 70000},
    };
    FakeSystemProbe probe;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        probe.release = c.release;
        OSVERSIONINFOA v{};
        v.dwOSVersionInfoSize = sizeof v;
        ASSERT_TRUE(GetVersionExA(&v));
        // Five DWORDs and a text field of 128 characters: 20 + 128 = 148.
        EXPECT_EQ(v.dwOSVersionInfoSize, 148u);
        EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
        EXPECT_EQ(v.dwMajorVersion, c.major);
        EXPECT_EQ(v.dwMinorVersion, c.minor);
        EXPECT_EQ(v.dwBuildNumber, c.build);
        // The text keeps the whole release, including the suffix that the three numbers leave out.
        EXPECT_EQ(std::string(v.szCSDVersion), std::string("Linux ") + c.release);
    }
}

TEST(SystemProbe, ExtendedRecordAndRefusals) {
    FakeSystemProbe probe;
    probe.release = std::string(300, '7');  // a number too long for the field: cut, not overrun
    OSVERSIONINFOEXA ex;
    // A non-zero fill, so the zeros expected below prove that the call wrote those fields.
    std::memset(&ex, 0xAB, sizeof ex);
    ex.dwOSVersionInfoSize = sizeof ex;
    // Both records begin with the same fields, and the size set in the first one tells the call
    // which of them it was given.
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_EQ(ex.wServicePackMajor, 0);
    EXPECT_EQ(ex.wProductType, 0);
    // The field has 128 characters with its terminator. "Linux " takes 6 of the 127 left, so 121
    // of the 300 digits remain.
    EXPECT_EQ(std::strlen(ex.szCSDVersion), 127u);

    OSVERSIONINFOA v{};
    // 100 is the size of neither record, so the call must refuse before it looks at the release.
    v.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&v));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetVersionExA(nullptr));
    // A release that does not begin with a digit gives no major version, and the whole call fails
    // instead of reporting 0.
    for (const char* bad : {"", "linux-6.1", "-1"}) {
        probe.release = bad;
        // Puts the valid size back after the 100 above, so that only the release can be the cause
        // of the refusal.
        v.dwOSVersionInfoSize = sizeof v;
        EXPECT_FALSE(GetVersionExA(&v)) << bad;
    }
    // No release at all, as opposed to the empty one tried in the loop.
    probe.release.reset();
    EXPECT_FALSE(GetVersionExA(&v));
}

// The two values of the processor key as the registry gives them; "" and 0 when absent.
struct ProcessorKey {
    LSTATUS open = -1;
    std::string name;
    DWORD mhz = 0;
    // Tell an absent value from one that was read as "" or 0.
    bool hasName = false, hasMhz = false;
};

// Opens the key and asks for both values the way a Windows program would. A value that cannot be
// read leaves its flag false and is not a test failure here; the caller compares the flags. When
// the open fails there is no handle to close, hence the early return.
ProcessorKey ReadProcessorKey() {
    ProcessorKey k;
    HKEY h = nullptr;
    k.open = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &h);
    if (k.open != 0) return k;
    char sz[80] = {};
    // The size goes both ways: the buffer's capacity on the way in, the bytes of the value on the
    // way out. It therefore has to be set again before the next query.
    DWORD type = 0, size = sizeof sz;
    if (RegQueryValueExA(h, "ProcessorNameString", nullptr, &type, reinterpret_cast<BYTE*>(sz), &size) == 0) {
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(size, std::strlen(sz) + 1);
        k.name = sz;
        k.hasName = true;
    }
    size = sizeof k.mhz;
    if (RegQueryValueExA(h, "~MHz", nullptr, &type, reinterpret_cast<BYTE*>(&k.mhz), &size) == 0) {
        EXPECT_EQ(type, REG_DWORD);
        k.hasMhz = true;
    }
    EXPECT_EQ(RegCloseKey(h), 0);
    return k;
}

TEST(SystemProbe, ProcessorKeyFromCpuInfoAndCpuFreq) {
    // Two processors with different names and clocks, so taking the last entry instead of the
    // first would show. 800.012 is expected as 800: the fraction is dropped.
    const std::string intel =
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
        "cpu MHz\t\t: 800.012\n\nprocessor\t: 1\nmodel name\t: second\ncpu MHz\t\t: 4100.0\n";
    struct Case {
        const char* label;
        std::optional<std::string> cpuinfo, maxFreq;
        LSTATUS open;
        bool hasName;
        const char* name;
        bool hasMhz;
        DWORD mhz;
    };
    // Only a missing cpuinfo file makes the open fail, with 2, even when cpufreq has a figure. An
    // empty or unreadable one still opens, with the values absent. The huge clock has 20 digits
    // and exceeds even 64 bits, so it must be dropped and not cut to some other number.
    const Case cases[] = {
        {"cpufreq's maximum wins over the idle clock", intel, "4600000\n", 0, true,
         "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", true, 4600},
        {"no cpufreq: the first cpu MHz", intel, std::nullopt, 0, true,
         "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", true, 800},
        {"odd cpufreq: the first cpu MHz", intel, "fast\n", 0, true,
         "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", true, 800},
        {"no model name, odd clock", "processor : 0\ncpu MHz : lots\n", std::nullopt, 0, false, "", false, 0},
        {"a huge clock is no clock", "cpu MHz : 99999999999999999999\n", std::nullopt, 0, false, "", false,
         0},
        {"empty file", "", std::nullopt, 0, false, "", false, 0},
        {"lines without colons", "model name\ncpu MHz 3000\n", std::nullopt, 0, false, "", false, 0},
        {"no /proc/cpuinfo", std::nullopt, "4600000", 2, false, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new probe for each case, so files set for one case do not reach the next.
        FakeSystemProbe probe;
        // An empty optional leaves the path out of the fake's files, which stands for a missing
        // file; an empty string stands for a file with nothing in it.
        if (c.cpuinfo) probe.files[kCpuInfo] = *c.cpuinfo;
        if (c.maxFreq) probe.files[kMaxFreq] = *c.maxFreq;
        const ProcessorKey k = ReadProcessorKey();
        EXPECT_EQ(k.open, c.open);
        EXPECT_EQ(k.hasName, c.hasName);
        EXPECT_EQ(k.name, c.name);
        EXPECT_EQ(k.hasMhz, c.hasMhz);
        EXPECT_EQ(k.mhz, c.mhz);
    }
}

// The bare numbers are the Windows error codes: 2 not found, 5 access denied, 6 invalid handle, 87
// invalid parameter and 234 more data.
TEST(SystemProbe, RegistryFollowsTheWindowsRules) {
    FakeSystemProbe probe;
    probe.files[kCpuInfo] = "model name : Test Processor 9000\ncpu MHz : 1234\n";
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &h), 2);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Qelvix\\Korvane", 0, KEY_READ, &h), 2);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &h), 87);
    // Key names match in any case, and so do value names in the next query.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\description\\System\\CentralProcessor\\0", 0,
                            KEY_ALL_ACCESS, &h),
              0);
    DWORD type = 0, size = 0;
    // Without a data buffer the call only reports the size: 19 characters and the terminator make
    // 20.
    EXPECT_EQ(RegQueryValueExA(h, "processornamestring", nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(size, 20u) << "the size counts the terminator";
    char small[8] = {'x'};
    // Eight bytes for a value of 20: the call must answer 234, report the full size and leave the
    // buffer as it was.
    size = sizeof small;
    EXPECT_EQ(
        RegQueryValueExA(h, "ProcessorNameString", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
        234);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(small[0], 'x') << "nothing copied when it does not fit";
    EXPECT_EQ(RegQueryValueExA(h, "Identifier", nullptr, &type, nullptr, &size), 2);
    // Nothing is ever deleted: the processor key is refused, any other key is not there.
    EXPECT_EQ(RegDeleteKeyA(h, ""), 5);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "hardware\\DESCRIPTION\\System\\CentralProcessor\\0"), 5);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Qelvix\\Korvane\\1.1"), 2);
    // The same path under another root is another key, so it is not found rather than refused.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kKey), 2);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, nullptr), 87);
    EXPECT_EQ(RegQueryValueExA(h, "processornamestring", nullptr, &type, nullptr, &size), 0)
        << "the refused delete left the key";
    EXPECT_EQ(RegCloseKey(h), 0);
    // The two calls differ on a closed handle: delete answers 2, while the query below answers 6.
    EXPECT_EQ(RegDeleteKeyA(h, ""), 2) << "a closed handle names no key";
    DWORD mhz = 0;
    size = sizeof mhz;
    EXPECT_EQ(RegQueryValueExA(h, "~MHz", nullptr, &type, reinterpret_cast<BYTE*>(&mhz), &size), 6)
        << "a closed key is refused";
    EXPECT_EQ(RegCloseKey(h), 6);
}

TEST(SystemProbe, NamesAndFoldersFollowTheBufferRules) {
    FakeSystemProbe probe;
    probe.computerName = "buildhost";
    probe.userName = "player";
    char sz[64];
    DWORD n = sizeof sz;
    ASSERT_TRUE(GetComputerNameA(sz, &n));
    EXPECT_STREQ(sz, "buildhost");
    EXPECT_EQ(n, 9u) << "the computer name's length leaves out the terminator";
    n = sizeof sz;
    ASSERT_TRUE(GetUserNameA(sz, &n));
    EXPECT_STREQ(sz, "player");
    EXPECT_EQ(n, 7u) << "the user name's size counts it";

    // "buildhost" has 9 letters and needs 10 bytes. On failure the size counts the terminator,
    // although on success it did not: 10 here against 9 above.
    n = 9;
    EXPECT_FALSE(GetComputerNameA(sz, &n));
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(n, 10u);
    // One byte short again, but the user name call has its own error code for it.
    n = 6;
    EXPECT_FALSE(GetUserNameA(sz, &n));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(n, 7u);
    probe.computerName.reset();
    n = sizeof sz;
    EXPECT_FALSE(GetComputerNameA(sz, &n));

    EXPECT_EQ(GetSystemDirectoryA(sz, sizeof sz), 10u);
    EXPECT_STREQ(sz, "Z:\\usr\\lib");
    EXPECT_EQ(GetWindowsDirectoryA(sz, sizeof sz), 6u);
    EXPECT_STREQ(sz, "Z:\\usr");
    // 10 bytes leave no room for the terminator, so the answer is 11. A caller detects the failure
    // by a result larger than its buffer.
    EXPECT_EQ(GetSystemDirectoryA(sz, 10), 11u) << "too small: the size needed";
}

TEST(SystemProbe, DiskSpaceAndProcessors) {
    FakeSystemProbe probe;
    ULARGE_INTEGER avail{}, total{}, free{};
    // The fake has no disk figures yet, and the call fails rather than reporting zeros.
    EXPECT_FALSE(GetDiskFreeSpaceExA("Z:\\", &avail, &total, &free));
    // In order the total, the free space and what the caller may use; three different figures, so
    // that mixed-up outputs would show.
    probe.disk = FakeSystemProbe::Disk{500ull << 30, 200ull << 30, 190ull << 30};
    ASSERT_TRUE(GetDiskFreeSpaceExA("Z:\\", &avail, &total, &free));
    EXPECT_EQ(total.QuadPart, 500ull << 30);
    EXPECT_EQ(free.QuadPart, 200ull << 30);
    EXPECT_EQ(avail.QuadPart, 190ull << 30);
    // Each output pointer may be null when the caller does not want that figure.
    EXPECT_TRUE(GetDiskFreeSpaceExA("Z:\\", nullptr, &total, nullptr));
    EXPECT_FALSE(GetDiskFreeSpaceExA("Q:\\", nullptr, &total, nullptr)) << "an unmapped drive";

    probe.nProcessors = 6;
    probe.nPageSize = 16384;
    // One bit for each of the six processors: 0x3F is 111111 in binary.
    probe.nActiveMask = 0x3F;
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    EXPECT_EQ(si.u.dwOemId, 0u);
    EXPECT_EQ(si.dwNumberOfProcessors, 6u);
    EXPECT_EQ(si.dwPageSize, 16384u);
    EXPECT_EQ(si.dwActiveProcessorMask, 0x3Fu);
    // 586 is the Windows constant for a Pentium class processor.
    EXPECT_EQ(si.dwProcessorType, 586u);
}

TEST(SystemProbe, CpuIdAndCounterComeFromTheProbe) {
    FakeSystemProbe probe;
    platform::CpuIdRegisters r;
    EXPECT_FALSE(platform::CpuId(0, r));
    probe.bHasCpuId = true;
    probe.SetVendor("AuthenticAMD", 1);
    ASSERT_TRUE(platform::CpuId(0, r));
    char vendor[13] = {};
    // Leaf 0 spreads the vendor over EBX, EDX and ECX, in that order: "Auth", "enti", "cAMD". The
    // thirteenth byte of the array stays zero and ends the text.
    std::memcpy(vendor, &r.ebx, 4);
    std::memcpy(vendor + 4, &r.edx, 4);
    std::memcpy(vendor + 8, &r.ecx, 4);
    EXPECT_STREQ(vendor, "AuthenticAMD");
    EXPECT_EQ(r.eax, 1u);
    ASSERT_TRUE(platform::CpuId(0x80000001u, r));
    EXPECT_EQ(r.edx, 0u) << "an unlisted leaf answers zeros";
    uint64_t n = 100;
    // Adds before it returns, so the first reading is 100 + 50 = 150; a second call to the hook
    // would make it 200.
    probe.readTsc = [&] { return n += 50; };
    EXPECT_EQ(platform::ReadTimeStampCounter(), 150u);
}

// Only the root of a mapped drive answers while its folder is missing, written with or without the
// backslash. A folder below the root must exist.
TEST(SystemProbe, ADriveRootAnswersBeforeItsFolderExists) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char szTemplate[] = "/tmp/kv-drive-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    const std::string missing = std::string(szTemplate) + "/not/made/yet";
    ASSERT_EQ(::setenv("KV_DRIVE_C", missing.c_str(), 1), 0);
    ULARGE_INTEGER total{};
    EXPECT_TRUE(GetDiskFreeSpaceExA("C:\\", nullptr, &total, nullptr));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_TRUE(GetDiskFreeSpaceExA("C:", nullptr, &total, nullptr));
    EXPECT_FALSE(GetDiskFreeSpaceExA("C:\\Program Files", nullptr, &total, nullptr)) << "a missing folder";
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ::unsetenv("KV_DRIVE_C");
    ::rmdir(szTemplate);
}

// No fake is in scope, so the answers come from the machine running the test. They differ from one
// machine to the next, which is why mostly lower bounds are checked.
TEST(SystemProbe, TheMachinesOwnProbeAnswers) {
    platform::CpuIdRegisters r;
    ASSERT_TRUE(platform::CpuId(0, r)) << "every x86-64 processor has CPUID";
    EXPECT_GE(r.eax, 1u);
    const uint64_t a = platform::ReadTimeStampCounter();
    EXPECT_GT(platform::ReadTimeStampCounter(), a);
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    EXPECT_GE(v.dwMajorVersion, 3u);
    EXPECT_EQ(std::strncmp(v.szCSDVersion, "Linux ", 6), 0);
    char sz[256];
    DWORD n = sizeof sz;
    EXPECT_TRUE(GetComputerNameA(sz, &n));
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
    EXPECT_NE(si.dwActiveProcessorMask, 0u);
    ULARGE_INTEGER total{};
    EXPECT_TRUE(GetDiskFreeSpaceExA("Z:\\", nullptr, &total, nullptr));
    EXPECT_GT(total.QuadPart, 0u);
    const ProcessorKey k = ReadProcessorKey();
    EXPECT_EQ(k.open, 0) << "Linux always has /proc/cpuinfo";
}

}  // namespace
