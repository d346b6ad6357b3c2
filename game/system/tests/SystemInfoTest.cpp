// System information and the automatic set-up on described machines: percent classes, the chip
// table and its vendors, the score, the report file byte for byte, the DirectX texts, and the
// settings the score chooses; and once on this machine.
#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Renderer.h"
#include "game/options/GameOption.h"
#include "game/options/tests/OptionTestTree.h"
#include "game/system/GpuTable.h"
#include "game/system/SystemInfo.h"

#include <kv/d3d8/D3D8.h>
#include <kv/fs/Profile.h>
#include <kv/testing/FakeSystemProbe.h>
#include <kv/testing/FileBytes.h>
#include <kv/win32/SysInfo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

using platform::testing::FakeSystemProbe;

// Keys of the fake probe's file table. A path without an entry there counts as a file that cannot
// be read.
constexpr const char* kCpuInfo = "/proc/cpuinfo";
constexpr const char* kMaxFreq = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
constexpr const char* kVendor = "/sys/class/drm/card0/device/vendor";
constexpr const char* kDevice = "/sys/class/drm/card0/device/device";

uint64_t MegabytesAsBytes(uint64_t nMb) {
    // The inverse of the measured size, so each case gets exactly the number it names: 512 gives
    // 535822848 bytes and reads back as 512, while 512 x 1024 x 1024 would read as 513. The
    // product is 64-bit because 16384 does not fit in 32.
    return nMb * 1023u * 1023u;  // the memory size divides by 1023 twice
}

// Runs each test in a temporary option tree with a recording Direct3D backend. The findings and
// the display settings are globals, so SetUp resets them to keep one test's machine out of the
// next.
class SystemInfoTest : public options_test::OptionTreeTest {
protected:
    void SetUp() override {
        OptionTreeTest::SetUp();
        g_SystemInfo = SystemInformation{};
        g_DisplaySettings = CDisplaySettings{};
        // The backend has to be chosen before the Direct3D object is created on the next line, and
        // TearDown releases the object before it takes the choice back.
        platform::d3d::SetBackendForTests("record");
        m_renderer.m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_NE(m_renderer.m_pD3D, nullptr);
        SetCurrentDataFolder(1);  // the start-up makes the System folder current
    }
    void TearDown() override {
        m_renderer.m_pD3D.reset();
        platform::d3d::SetBackendForTests(nullptr);
        g_SystemInfo = SystemInformation{};
        OptionTreeTest::TearDown();
    }
    // A machine with this adapter, memory and processor clock.
    void Describe(FakeSystemProbe& probe, uint32_t nVendor, uint32_t nDevice, uint64_t nMb, int nMhz) {
        char sz[32];
        // Writes the id in the form of the sysfs files, with lower-case digits and a line break:
        // 0x10DE becomes "0x10de".
        std::snprintf(sz, sizeof sz, "0x%04x\n", nVendor);
        probe.files[kVendor] = sz;
        std::snprintf(sz, sizeof sz, "0x%04x\n", nDevice);
        probe.files[kDevice] = sz;
        probe.files[kCpuInfo] = "processor\t: 0\nmodel name\t: Intel(R) Core(TM)2 Quad CPU Q6600 @ 2.40GHz\n";
        // This file gives the clock in kHz, so 2400 MHz is written as 2400000. It takes precedence
        // over the 2.40GHz in the processor's name, which stays the same for each described
        // machine.
        probe.files[kMaxFreq] = std::to_string(nMhz * 1000) + "\n";
        // The memory size does not go through the probe's files but through a hook of its own.
        platform::SetTotalPhysicalMemoryForTests(MegabytesAsBytes(nMb));
    }
    std::string ReadSystemInfoFile() const {
        std::string bytes;
        EXPECT_TRUE(platform::testing::ReadBytes(Win("System\\SystemInfo.txt"), bytes));
        return bytes;
    }

    CRenderer m_renderer;
};

TEST_F(SystemInfoTest, ClockClassesAtTheirBoundaries) {
    // Each class is tested at its first and last clock, so a boundary moved by 1 MHz fails: 1499
    // is still 20 and 1500 is already 30.
    const std::pair<int, int> cases[] = {{0, 0},     {990, 0},   {991, 20},   {1499, 20},
                                         {1500, 30}, {1999, 30}, {2000, 50},  {2499, 50},
                                         {2500, 70}, {2899, 70}, {2900, 100}, {5000, 100}};
    FakeSystemProbe probe;
    probe.files[kCpuInfo] = "model name : AMD EPYC\n";
    for (const auto& [nMhz, nPercent] : cases) {
        SCOPED_TRACE(nMhz);
        probe.files[kMaxFreq] = std::to_string(nMhz * 1000);
        // A clock of 990 or less leaves the field as it was, so the 0 expected there holds only if
        // the field starts at 0.
        g_SystemInfo.CpuPercent = 0;
        EXPECT_STREQ(GetCpuNameAndPercent(), "AMD EPYC");
        EXPECT_EQ(g_SystemInfo.CpuPercent, nPercent);
    }
}

TEST_F(SystemInfoTest, ProcessorNameAndClockWithoutAReadableKey) {
    FakeSystemProbe probe;
    g_SystemInfo.CpuPercent = 0;
    EXPECT_STREQ(GetCpuNameAndPercent(), "") << "no /proc/cpuinfo: no key";
    EXPECT_EQ(g_SystemInfo.CpuPercent, 0);
    // There is no cpufreq entry in this probe, so the clock comes from the "cpu MHz" line; 2000.5
    // falls in the class that starts at 2000.
    probe.files[kCpuInfo] = "model name : Cpu\ncpu MHz : 2000.5\n";
    EXPECT_STREQ(GetCpuNameAndPercent(), "Cpu") << "a short name is kept whole";
    EXPECT_EQ(g_SystemInfo.CpuPercent, 50) << "no cpufreq: the clock of /proc/cpuinfo";
}

TEST_F(SystemInfoTest, MemoryClassesAtTheirBoundaries) {
    const std::pair<int, int> cases[] = {{127, 0},  {128, 20}, {255, 20}, {256, 50},
                                         {499, 50}, {500, 70}, {899, 70}, {900, 100}};
    for (const auto& [nMb, nPercent] : cases) {
        SCOPED_TRACE(nMb);
        platform::SetTotalPhysicalMemoryForTests(MegabytesAsBytes(nMb));
        EXPECT_EQ(GetRamMegabytes(), nMb);
        EXPECT_EQ(g_SystemInfo.RamPercent, nPercent);
    }
    // The 32-bit record holds at most 4294967295 bytes, and dividing that by 1023 twice gives
    // 4104. Larger machines therefore all report 4104 MB and stay in the top class.
    platform::SetTotalPhysicalMemoryForTests(16ull << 30);
    EXPECT_EQ(GetRamMegabytes(), 4104) << "the memory record stops at 4 GiB";
    EXPECT_EQ(g_SystemInfo.RamPercent, 100);
}

TEST_F(SystemInfoTest, ChipTableAnswersOnlyForItsTwoMakers) {
    struct Case {
        uint32_t vendor, device;
        bool known;
        const char* name;
        int percent;  // GpuPercent afterwards, from 33
    };
    // The score starts at 33, a value that no scored row here gives, so a 33 afterwards means the
    // lookup left it alone. That is right both for a refused chip and for a row that has just a
    // name.
    const Case cases[] = {
        {0x10DE, 0x0320, true, "GeForce FX 5200", 60},
        {0x1002, 0x4E48, true, "ATI Radeon 9800 PRO", 80},
        {0x1002, 0x5159, true, "ATI RADEON 7000 ", 10},
        {0x10DE, 0x0020, true, "RIVA TNT", 33},  // named only
        {0x10DE, 0x2684, false, "", 33},
        {0x8086, 0x0152, false, "", 33},  // another maker's id that the table holds
        {0x0000, 0x0320, false, "", 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Clears the chip name of the case before, without which the empty names expected for
        // refused chips would not hold.
        g_SystemInfo = SystemInformation{};
        g_SystemInfo.GpuPercent = 33;
        EXPECT_EQ(GetGpuNameAndScore(c.vendor, c.device), c.known);
        EXPECT_STREQ(g_SystemInfo.szChipName, c.name);
        EXPECT_EQ(g_SystemInfo.GpuPercent, c.percent);
    }
    // A device id may stand in the table once. With a duplicate the search would return one row
    // for both, and the address comparison would fail for the other.
    std::set<uint16_t> ids;
    for (const GpuTableRow& row : g_GpuTable) {
        EXPECT_TRUE(ids.insert(row.nDeviceId).second) << row.nDeviceId;
        EXPECT_EQ(FindGpuRow(row.nDeviceId), &row);
    }
    // Guards against rows lost or added by accident; a deliberate change of the table has to
    // change this count too.
    EXPECT_EQ(ids.size(), 196u);
}

TEST_F(SystemInfoTest, DirectXTexts) {
    struct Case {
        DWORD version, revision;
        const char* text;
        const char* numbers;
    };
    // The high and low 16 bits are printed as separate numbers: 0x40009 is 4 and 9, and 0x10002 is
    // 1 and 2. For 4.9 the revision picks the letter, with 903 and 904 both giving "c" and 905
    // giving no text.
    const Case cases[] = {
        {0x40005, 0, "DirectX 5.0", "4.5.0.0"},
        {0x40006, 0, "DirectX 6.0", "4.6.0.0"},
        {0x40007, 0, "DirectX 7.0", "4.7.0.0"},
        {0x40008, 0, "DirectX 8.0", "4.8.0.0"},
        {0x40009, 900, "DirectX 9.0", "4.9.0.900"},
        {0x40009, 901, "DirectX 9.0a", "4.9.0.901"},
        {0x40009, 902, "DirectX 9.0b", "4.9.0.902"},
        {0x40009, 903, "DirectX 9.0c", "4.9.0.903"},
        {0x40009, 904, "DirectX 9.0c", "4.9.0.904"},
        {0x40009, 905, "", "4.9.0.905"},
        {0x40004, 0, "", "4.4.0.0"},
        {0x50000, 0x10002, "", "5.0.1.2"},
    };
    // The findings are not reset between the cases, so the empty texts also show that an unknown
    // version clears the name found before it.
    for (const Case& c : cases) {
        GetDirectXVersionText(c.version, c.revision);
        EXPECT_STREQ(g_SystemInfo.szDirectX, c.text) << c.numbers;
        EXPECT_STREQ(g_SystemInfo.szDirectXNumbers, c.numbers);
    }
}

TEST_F(SystemInfoTest, ReportFileMatchesByteForByte) {
    FakeSystemProbe probe;
    // Traced through the classes: 512 MB is 70 percent, 2400 MHz is 50 and the FX 5200 is 60. The
    // score is 60 x 5 + 70 x 2 + 50 x 3 = 590, the number in the report's last line.
    Describe(probe, 0x10DE, 0x0320, 512, 2400);
    probe.release = "6.1.0-18-amd64";
    // The free space is half of 75 GiB, so the report has to show a fraction, 37.5, and not a
    // rounded number.
    probe.disk = FakeSystemProbe::Disk{100ull << 30, (75ull << 30) / 2, 1};
    EXPECT_EQ(GatherSystemInfo(&m_renderer), 0);
    // The spelling and the odd blanks belong to the expected text. From the adapter line on, each
    // text ends in a line break and a blank, which is why the following lines start with one.
    EXPECT_EQ(ReadSystemInfoFile(),
              "System Information \n"
              "Linux 6.1.0-18-amd64 (Build 0)\n"
              "Intel(R) Core(TM)2 Quad CPU Q6600 @ 2.40GHz \n"
              "512MB RAM \n"
              "DirectX 8.0 ( 4.8.0.0 ) \n"
              "100.0 GB TotalSpace \n"
              "37.5 GB FreeSpace \n"
              "Recording device \n "
              "GeForce FX 5200 : Vidio Card \n "
              "kv_d3d8 recording device : Vidio Card Driver Name \n "
              "     50 is Cpu Persent , 150 is Cpu Point   \n "
              "     70 is Ram Persent , 140 is Ram Point   \n "
              "     60 is Gpu Persent , 300 is Gpu Point   \n "
              "590 is Korvane Executable Point \n ");
}

TEST_F(SystemInfoTest, OlderSystemTextsAndAMachineWithNothingReadable) {
    FakeSystemProbe probe;
    // The first two numbers of the release choose the name in front, and the third is the build.
    // Version 5.2 has no name of its own and starts with the system's text.
    const std::pair<const char*, const char*> versions[] = {
        {"5.1.2600", "Microsoft Windows XP  Linux 5.1.2600 (Build 2600)\n"},
        {"5.0.2195", "Microsoft Windows 2000  Linux 5.0.2195 (Build 2195)\n"},
        {"5.2.3790", "Linux 5.2.3790 (Build 3790)\n"},
        {"4.0.1381", "Microsoft Windows NT version 4.0 Linux 4.0.1381 (Build 1381)\n"},
    };
    for (const auto& [release, text] : versions) {
        probe.release = release;
        // The function appends to what the buffer holds, so each case needs an empty one.
        char sz[100] = "";
        GetWindowsVersionText(sz, sizeof sz);
        EXPECT_STREQ(sz, text);
    }
    // The release alone is longer than the 100-byte buffer, so 99 characters and the terminator
    // must remain.
    probe.release = std::string(120, '9');
    char szSmall[100] = "";
    GetWindowsVersionText(szSmall, sizeof szSmall);
    EXPECT_EQ(std::string(szSmall).size(), 99u) << "cut to the buffer";

    // Without a release the version cannot be asked. Together with one byte of memory and no
    // application, this leaves each percent at 0, and the estimate for an unknown chip, (2 x 0 + 3
    // x 0) / 5, is 0 as well.
    probe.release.reset();
    platform::SetTotalPhysicalMemoryForTests(1);
    EXPECT_EQ(GatherSystemInfo(nullptr), 0);
    EXPECT_EQ(g_SystemInfo.nHardwareScore, 0);
    // The system's line is missing altogether because its text brings its own line break. The
    // blank line after the heading is the empty processor name.
    EXPECT_EQ(ReadSystemInfoFile(),
              "System Information \n"
              " \n"
              "0MB RAM \n"
              "DirectX 8.0 ( 4.8.0.0 ) \n"
              "0.0 GB TotalSpace \n"
              "0.0 GB FreeSpace \n"
              " \n "
              " : Vidio Card \n "
              " : Vidio Card Driver Name \n "
              "     0 is Cpu Persent , 0 is Cpu Point   \n "
              "     0 is Ram Persent , 0 is Ram Point   \n "
              "     0 is Gpu Persent , 0 is Gpu Point   \n "
              "0 is Korvane Executable Point \n ");
}

TEST_F(SystemInfoTest, ScoreChoosesTheSettings) {
    struct Case {
        const char* label;
        uint32_t vendor, device;
        uint64_t mb;
        int mhz;
        int score;
        int16_t preset, lightmap;
        int width, height, color, depth;  // colour on a 16-bit desktop (a deeper one gives 32)
        float lod;                        // what ApplyOption makes of the preset's world detail
    };
    // For the small machine with an unknown chip, 256 MB is 50 percent and 1000 MHz is 20, so the
    // chip counts as (2 x 50 + 3 x 20) / 5 = 32 and the score is 160 + 100 + 60 = 320. The
    // named-only chip gets no such estimate: it is known, keeps 0 percent and leaves 20 x 2 + 20 x
    // 3 = 100.
    const Case cases[] = {
        {"table chip, medium", 0x10DE, 0x0320, 512, 2400, 590, 1, 1, 1024, 768, 16, 24, 1.0f},
        {"unknown chip, small machine", 0x10DE, 0x2684, 256, 1000, 320, 0, 0, 1024, 768, 16, 16, 4.0f},
        {"nothing readable", 0, 0, 0, 0, 0, 2, 1, 1024, 768, 32, 24, 0.5f},
        {"unknown chip, current machine", 0x10DE, 0x2684, 16384, 3600, 1000, 2, 1, 1024, 768, 32, 24, 0.5f},
        {"another maker's id in the table", 0x8086, 0x0152, 16384, 3600, 1000, 2, 1, 1024, 768, 32, 24, 0.5f},
        {"old chip on a fast machine", 0x10DE, 0x0110, 1024, 3000, 600, 1, 1, 1024, 768, 16, 24, 1.0f},
        {"named-only chip", 0x10DE, 0x0020, 128, 1200, 100, 0, 0, 1024, 768, 16, 16, 4.0f},
        // An unknown chip counts as the rest of the machine: 2 x (2 x RAM % + 3 x CPU %).
        {"500: the top of the low band", 0x10DE, 0x2684, 300, 2000, 500, 0, 0, 1024, 768, 16, 16, 4.0f},
        {"700: inside the middle band", 0x10DE, 0x2684, 600, 2500, 700, 1, 1, 1024, 768, 16, 24, 1.0f},
        {"800: past the middle band", 0x10DE, 0x2684, 300, 3000, 800, 2, 1, 1024, 768, 32, 24, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new probe for each case, so no file described for one machine is left for the next.
        FakeSystemProbe probe;
        // A size of 0 marks the machine with nothing readable: the probe stays empty, and one byte
        // of memory counts as 0 MB.
        if (c.mb != 0)
            Describe(probe, c.vendor, c.device, c.mb, c.mhz);
        else
            platform::SetTotalPhysicalMemoryForTests(1);
        g_SystemInfo = SystemInformation{};
        g_Option = GameOption{};
        // Set to 1 so that the 0 checked below must come from the automatic choice and not from
        // the option's starting value.
        g_Option.m_nEnableDecoLayer = 1;
        // The report is written to the current folder and read back from System, so each case
        // makes that folder current again.
        SetCurrentDataFolder(1);
        EXPECT_EQ(GatherSystemInfo(&m_renderer), 0);
        EXPECT_EQ(g_SystemInfo.nHardwareScore, c.score);
        EXPECT_EQ(g_SystemInfo.nDesktopColorBits, 32) << "the device's desktop mode is read";
        // The lobby is placed on 1024 x 768: no score chooses less, and a 16-bit choice holds only
        // on a 16-bit desktop.
        g_SystemInfo.nDesktopColorBits = 16;
        // The settings are applied twice. This first run, on a 16-bit desktop, shows the colour
        // depth that the score itself chooses.
        EXPECT_EQ(ApplyDefaultGraphicOptions(), 1);
        EXPECT_EQ(g_DisplaySettings.m_nColorBit, c.color);
        // The second run is on a 32-bit desktop and replaces the values of the first. The checks
        // from here on belong to it, so the colour depth is 32 whatever the score.
        g_SystemInfo.nDesktopColorBits = 32;
        EXPECT_EQ(ApplyDefaultGraphicOptions(), 1);
        EXPECT_EQ(HardwarePoint, c.score);
        EXPECT_EQ(g_Option.m_nGraphicPreset, c.preset);
        EXPECT_EQ(g_Option.m_nEnableLightmap, c.lightmap);
        EXPECT_EQ(g_DisplaySettings.m_nWidth, c.width);
        EXPECT_EQ(g_DisplaySettings.m_nHeight, c.height);
        EXPECT_EQ(g_DisplaySettings.m_nColorBit, 32);
        EXPECT_EQ(g_DisplaySettings.m_nDepthBit, c.depth);
        EXPECT_EQ(g_Option.m_nEnableDecoLayer, 0);
        EXPECT_EQ(g_Option.m_nAutoSetUp, 0);
        // ApplyGraphicPreset ran before SaveOption, and ApplyOption after it.
        EXPECT_EQ(g_Option.m_nWorldDetail, c.preset == 0 ? 0 : c.preset == 1 ? 1 : 2);
        // The level of detail factor falls as the preset rises: 4.0 for preset 0, 1.0 for preset 1
        // and 0.5 for preset 2.
        EXPECT_FLOAT_EQ(g_Option.m_fLodFactor, c.lod);
        // The profile functions need the full path; a bare file name would be looked for in the
        // Windows folder.
        const std::string ini = Win("System\\Korvane.ini");
        EXPECT_EQ(GetPrivateProfileIntA("Option", "GraphicPreset", -1, ini.c_str()),
                  static_cast<UINT>(c.preset));
        EXPECT_EQ(GetPrivateProfileIntA("Option", "WorldDetail", -1, ini.c_str()),
                  static_cast<UINT>(g_Option.m_nWorldDetail));
        // The default of -1 comes back as a large unsigned number, so a key that was never written
        // cannot pass for the stored 0.
        EXPECT_EQ(GetPrivateProfileIntA("Option", "AutoSetUp", -1, ini.c_str()), 0u);
        EXPECT_EQ(GetPrivateProfileIntA("Option", "EnableDecoLayer", -1, ini.c_str()), 0u);
        EXPECT_EQ(GetPrivateProfileIntA("General", "Point", -1, ini.c_str()), static_cast<UINT>(c.score));
    }
}

// This machine through the real probe: the report is written and the score it gives is the one
// the report shows, stored with the choice made from it. Which choice a score makes is the table
// above, on described machines.
TEST_F(SystemInfoTest, ThisMachineWritesItsReportAndStoresTheChoiceOfItsScore) {
    // No probe is described in this test, and 0 takes back a memory size set by an earlier one, so
    // the real machine is measured.
    platform::SetTotalPhysicalMemoryForTests(0);
    EXPECT_EQ(GatherSystemInfo(&m_renderer), 0);
    const std::string text = ReadSystemInfoFile();
    // Searching backwards from position 0 can match only there, which makes this a test of how the
    // text begins.
    EXPECT_EQ(text.rfind("System Information \n", 0), 0u);
    EXPECT_NE(text.find("DirectX 8.0 ( 4.8.0.0 ) \n"), std::string::npos);
    const int nScore = g_SystemInfo.nHardwareScore;
    // The line break and blank in front tie the match to the whole number; without them a score of
    // 590 would also be found inside 1590.
    EXPECT_NE(text.find("\n " + std::to_string(nScore) + " is Korvane Executable Point \n"),
              std::string::npos)
        << text;
    EXPECT_EQ(ApplyDefaultGraphicOptions(), 1);
    const std::string ini = Win("System\\Korvane.ini");
    // The expected values come from the globals and not from constants, because the score depends
    // on the machine that runs the test.
    EXPECT_EQ(GetPrivateProfileIntA("General", "Point", -1, ini.c_str()), static_cast<UINT>(nScore));
    EXPECT_EQ(GetPrivateProfileIntA("Option", "GraphicPreset", -1, ini.c_str()),
              static_cast<UINT>(g_Option.m_nGraphicPreset));
}

}  // namespace
