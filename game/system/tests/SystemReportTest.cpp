// The system report on described machines: processor lines with and without CPUID, the feature
// words in their order, the system lines by version, the memory lines, and the lines arriving in
// order at the main window from the loading thread.
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "game/system/SystemReport.h"

#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/FakeSystemProbe.h>
#include <kv/win32/Message.h>
#include <kv/win32/SysInfo.h>
#include <kv/win32/Thread.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace {

using platform::testing::FakeClock;
using platform::testing::FakeSystemProbe;

// These are bits of EDX from CPUID leaf 1; those in the next row belong to EDX of extended leaf
// 0x80000001.
constexpr uint32_t kCmov = 1u << 15, kMmx = 1u << 23, kSse = 1u << 25;
constexpr uint32_t k3DNow = 1u << 31, k3DNowExt = 1u << 30, kMmxExt = 1u << 22;

// The report functions append to the global g_ReportLines, so the fixture empties it before and
// after each test. A test that reports more than once must also clear it in between.
class SystemReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ReportLines.clear();
        // 512 MiB is 536870912 bytes, which the memory test expects to see as 524288 Kbytes.
        platform::SetTotalPhysicalMemoryForTests(512ull << 20);
        // The counter runs at 2400 MHz of the fake clock; its first reading moves the clock on by
        // the one second the measurement waits for.
        m_probe.readTsc = [this] {
            // 12/5 is 2.4 ticks per nanosecond in whole numbers. From 5 s to 6 s on the clock the
            // counter goes from 12.0 to 14.4 thousand million, a difference of 2400 million ticks
            // in one second.
            const uint64_t n = m_clock.MonotonicNanoseconds() * 12 / 5;
            // The reading is taken before the clock moves, so the added second falls between this
            // reading and the next. The exchange lets only one call make the step, whichever
            // thread it comes from.
            if (m_bFirstTsc.exchange(false)) m_clock.AdvanceMs(1000);
            return n;
        };
    }
    void TearDown() override {
        platform::SetTotalPhysicalMemoryForTests(0);
        g_ReportLines.clear();
    }
    // The lines from the first that starts with prefix, n of them.
    std::vector<std::string> LinesFrom(const std::string& prefix, size_t n) const {
        // rfind with position 0 can match only at the start of the line, so a prefix found further
        // in doesn't count. A range running past the last line is cut short there.
        for (size_t i = 0; i < g_ReportLines.size(); ++i)
            if (g_ReportLines[i].rfind(prefix, 0) == 0)
                return {g_ReportLines.begin() + i,
                        g_ReportLines.begin() + std::min(g_ReportLines.size(), i + n)};
        // No match gives an empty list, which then fails the caller's comparison.
        return {};
    }

    FakeClock m_clock{5'000'000'000ull};
    FakeSystemProbe m_probe;
    std::atomic<bool> m_bFirstTsc{true};
};

// The probe keeps its defaults here. The vendor and feature lines are still written, with their
// labels and trailing space, so the report keeps its six lines.
TEST_F(SystemReportTest, WithoutCpuIdTheVendorAndFeaturesStayEmpty) {
    ReportCpu();
    EXPECT_EQ(g_ReportLines,
              (std::vector<std::string>{
                  "CPU Speed: 2400 MHz", "CPU Detected: ", "OEM ID: 0\tNumber of Processors: 1",
                  "Page size: 4096\tProcessor Type: 586", "Active processor mask: 1", "CPU Features: "}));
}

TEST_F(SystemReportTest, FeatureWordsComeInTheirOrder) {
    struct Case {
        uint32_t edx1, highestExtended, edxExtended;
        const char* vendor;
        const char* features;
    };
    // Each word brings its own trailing space. The fourth case has 0x80000001 as the highest
    // extended leaf, just enough for that leaf to count, and shows the extension words without
    // their base words. The last sets every bit except the six known ones and must give no word at
    // all.
    const Case cases[] = {
        {kCmov | kMmx | kSse, 0x80000008u, k3DNow | k3DNowExt | kMmxExt, "AuthenticAMD",
         "CMOVs 3DNow 3DNowExt MMX MMXext SSE "},
        {kSse | kMmx, 0x80000008u, 0, "GenuineIntel", "MMX SSE "},
        {kCmov, 0x80000000u, k3DNow | kMmxExt, "GenuineIntel", "CMOVs "},  // no extended leaf beyond
        {0, 0x80000001u, kMmxExt | k3DNowExt, "AuthenticAMD", "3DNowExt MMXext "},
        {~(kCmov | kMmx | kSse), 0x80000001u, ~(k3DNow | k3DNowExt | kMmxExt), "CentaurHauls", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.features);
        m_probe.bHasCpuId = true;
        // Leaves of the previous case would otherwise stay in the probe.
        m_probe.leaves.clear();
        m_probe.SetVendor(c.vendor, 1);
        m_probe.leaves[1].edx = c.edx1;
        m_probe.leaves[0x80000000u].eax = c.highestExtended;
        m_probe.leaves[0x80000001u].edx = c.edxExtended;
        const CpuIdentification id = IdentifyCpu();
        EXPECT_STREQ(id.szVendor, c.vendor);
        g_ReportLines.clear();
        // The previous case's measurement has used up the one-second step, so it is armed again
        // for this one.
        m_bFirstTsc = true;
        ReportCpu();
        ASSERT_EQ(g_ReportLines.size(), 6u);
        EXPECT_EQ(g_ReportLines[1], std::string("CPU Detected: ") + c.vendor);
        EXPECT_EQ(g_ReportLines[5], std::string("CPU Features: ") + c.features);
    }
}

TEST_F(SystemReportTest, ProcessorCountsAndMask) {
    m_probe.nProcessors = 12;
    m_probe.nPageSize = 16384;
    // The mask is printed in decimal: 0xFF0 is 4080. It has eight bits set against twelve
    // processors, so the count line can't have been derived from it.
    m_probe.nActiveMask = 0xFF0;
    ReportCpu();
    EXPECT_EQ(LinesFrom("OEM ID", 3), (std::vector<std::string>{"OEM ID: 0\tNumber of Processors: 12",
                                                                "Page size: 16384\tProcessor Type: 586",
                                                                "Active processor mask: 4080"}));
}

TEST_F(SystemReportTest, SystemLinesFollowTheVersion) {
    // The current directory is the real one of the test process, so the expected line is put
    // together at run time.
    char szCurrent[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryA(sizeof szCurrent, szCurrent), 0u);
    const std::vector<std::string> names = {"Computer: buildhost", "User: player",
                                            "System directory: Z:\\usr\\lib", "Windows directory: Z:\\usr",
                                            std::string("Current directory: ") + szCurrent};
    struct Case {
        const char* release;
        std::vector<std::string> head;  // the lines before the names
        bool names;
    };
    // The build number keeps its low 16 bits: 70000 - 65536 = 4464. In "6.1.0-18-amd64" the third
    // number ends at the hyphen and gives 0. The names are expected for 5.1, 6.1 and 4.19 but not
    // for 5.0 and 6.0. The spaces at the ends of the "Detected" texts are part of what is
    // compared.
    const Case cases[] = {
        {"5.1.2600", {"Detected: Microsoft Windows 2000 ", "version 5.1 Linux 5.1.2600 (Build 2600)"}, true},
        {"5.0.2195", {"Detected: Microsoft Windows 2000 ", "version 5.0 Linux 5.0.2195 (Build 2195)"}, false},
        {"6.1.0-18-amd64", {"version 6.1 Linux 6.1.0-18-amd64 (Build 0)"}, true},
        {"6.0.3", {"version 6.0 Linux 6.0.3 (Build 3)"}, false},
        {"4.19.70000",
         {" Detected: Microsoft Windows NT ", "version 4.19 Linux 4.19.70000 (Build 4464)"},
         true},
    };
    m_probe.computerName = "buildhost";
    m_probe.userName = "player";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        m_probe.release = c.release;
        g_ReportLines.clear();
        ReportOs();
        std::vector<std::string> expected = c.head;
        if (c.names) expected.insert(expected.end(), names.begin(), names.end());
        EXPECT_EQ(g_ReportLines, expected);
    }
    // The computer and user names are still set, so this shows that a missing release suppresses
    // their lines too.
    m_probe.release.reset();
    g_ReportLines.clear();
    ReportOs();
    EXPECT_TRUE(g_ReportLines.empty()) << "no version: no system lines at all";
}

TEST_F(SystemReportTest, MemoryLinesHaveNoPaddingAndKilobytes) {
    ReportMemory();
    ASSERT_EQ(g_ReportLines.size(), 9u);
    EXPECT_EQ(g_ReportLines[0], "The MemoryStatus structure is 32 bytes long.");
    EXPECT_EQ(g_ReportLines[1], "It should be 32.");
    // The load depends on the machine running the test, so only the form of the line is checked.
    EXPECT_TRUE(std::regex_match(g_ReportLines[2], std::regex("[0-9]{1,3} percent of memory is in use\\.")))
        << g_ReportLines[2];
    EXPECT_EQ(g_ReportLines[3], "524288 total Kbytes of physical memory.");
    const char* rest[] = {"free Kbytes of physical memory.", "total Kbytes of paging file.",
                          "free Kbytes of paging file.", "total Kbytes of virtual memory.",
                          "free Kbytes of virtual memory."};
    // These figures also vary by machine. A number may not begin with a zero or blanks, but a lone
    // 0 is accepted, as on a machine without a paging file.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(
            std::regex_match(g_ReportLines[4 + i], std::regex(std::string("[1-9][0-9]* ") + rest[i])) ||
            g_ReportLines[4 + i] == std::string("0 ") + rest[i])
            << g_ReportLines[4 + i];
}

// A window that keeps the log lines it is sent.
class LogWindow {
public:
    // The lines are static and outlive a window, so they are emptied here, before the handle is
    // passed to another thread.
    LogWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &LogWindow::Proc;
        wc.lpszClassName = "KvSystemReportLog";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvSystemReportLog", "log", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                 nullptr, nullptr);
        Lines().clear();
    }
    ~LogWindow() {
        // The window has to go first, since a class can't be unregistered while a window of it
        // exists.
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvSystemReportLog", nullptr);
    }
    HWND Handle() const { return m_hWnd; }
    // Returns a copy made under the lock, so the caller can walk it without holding the mutex.
    static std::vector<std::pair<std::string, LPARAM>> Seen() {
        std::lock_guard lock(Mutex());
        return Lines();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::pair<std::string, LPARAM>>& Lines() {
        static std::vector<std::pair<std::string, LPARAM>> lines;
        return lines;
    }
    // A window procedure gets no object pointer, which is why the lines and their mutex are
    // static.
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_LOG_MESSAGE) {
            std::lock_guard lock(Mutex());
            // The text is copied into a std::string at once, so the sender's pointer is not needed
            // after the message is handled.
            Lines().emplace_back(reinterpret_cast<const char*>(w), l);
            return 0;
        }
        return DefWindowProcA(h, m, w, l);
    }
    HWND m_hWnd = nullptr;
};

unsigned RunReport(void*) {
    SendSystemReport();
    return 0;
}

// Runs the report on a second thread while this one, which created the window, serves its
// messages. The release 6.1.0 adds one version line and five name lines, so 6 processor, 6 system
// and 9 memory lines make 21.
TEST_F(SystemReportTest, LinesArriveInOrderFromTheLoadingThread) {
    LogWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    m_probe.release = "6.1.0";
    m_probe.computerName = "host";
    m_probe.userName = "me";
    // Set before the thread starts, because SendSystemReport takes no argument and finds its
    // target through this global.
    g_hMainWnd = window.Handle();
    const uintptr_t hThread = _beginthreadex(nullptr, 0, &RunReport, nullptr, 0, nullptr);
    ASSERT_NE(hThread, 0u);
    const HANDLE h = reinterpret_cast<HANDLE>(hThread);
    // A window's procedure runs on the thread that created it, so this thread must keep fetching
    // messages. The zero timeout only polls; a blocking wait would leave the lines undelivered.
    while (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    (void)CloseHandle(h);
    // Cleared before the window is destroyed at the end of the test, so that no later report uses
    // a dead handle.
    g_hMainWnd = nullptr;
    const auto seen = LogWindow::Seen();
    ASSERT_EQ(seen.size(), g_ReportLines.size());
    ASSERT_EQ(seen.size(), 6u + 6u + 9u);
    // The thread has ended, so g_ReportLines can be read here without a lock.
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, g_ReportLines[i]) << i;
        EXPECT_EQ(seen[i].second, 0x8C8);
    }
    EXPECT_EQ(seen[0].first, "CPU Speed: 2400 MHz");
    EXPECT_EQ(seen[6].first, "version 6.1 Linux 6.1.0 (Build 0)");
    EXPECT_EQ(seen[7].first, "Computer: host");
}

TEST_F(SystemReportTest, WithoutAMainWindowNothingIsSentButTheLinesAreKept) {
    g_hMainWnd = nullptr;
    SendSystemReport();
    // The probe's release is left at its default, so the system part adds no line to the six and
    // nine.
    EXPECT_EQ(g_ReportLines.size(), 6u + 9u);
    // A null text is kept as an empty line.
    AddReportLine(nullptr);
    EXPECT_EQ(g_ReportLines.back(), "");
}

}  // namespace

namespace {

// Uses no fixture, so no fake clock or probe is set up and the shared globals have to be reset by
// hand.
TEST(SystemReportOnThisMachine, TheRealProbeGivesAFullReport) {
    g_ReportLines.clear();
    g_hMainWnd = nullptr;
    SendSystemReport();  // measures the clock for one real second
    // The number of system lines depends on the release of the machine, so only the version line
    // is counted on.
    ASSERT_GE(g_ReportLines.size(), 6u + 1u + 9u);
    int nMhz = 0;
    ASSERT_EQ(std::sscanf(g_ReportLines[0].c_str(), "CPU Speed: %d MHz", &nMhz), 1) << g_ReportLines[0];
    EXPECT_GT(nMhz, 100);
    EXPECT_EQ(g_ReportLines[1].size(), std::string("CPU Detected: ").size() + 12) << "a 12-character vendor";
    // The text is 31 characters long, so finding it at size minus 31 means that the line ends with
    // it, whatever the number in front.
    EXPECT_EQ(g_ReportLines.back().find(" free Kbytes of virtual memory."), g_ReportLines.back().size() - 31);
    g_ReportLines.clear();
}

}  // namespace
