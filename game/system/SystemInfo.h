#pragma once
// System information and the automatic graphics set-up. On a start with AutoSetUp on, the
// start-up makes the System folder current, calls GatherSystemInfo, which measures the machine,
// writes "SystemInfo.txt" and computes the hardware score, and then ApplyDefaultGraphicOptions,
// which picks the display mode and the graphics preset from the score and switches AutoSetUp
// off. Main thread only.
#include <kv/base/Win32Types.h>

#include <cstddef>

class CRenderer;

// The findings, filled by GatherSystemInfo and its helpers.
struct SystemInformation {
    char szOs[100] = {};      // GetWindowsVersionText, ends in a line break
    char szCpuName[81] = {};  // the processor's name without its first 14 characters
    int CpuPercent = 0;       // 0, 20, 30, 50, 70 or 100 by the clock
    int nRamMegabytes = 0;
    int RamPercent = 0;  // 0, 20, 50, 70 or 100 by the memory size
    char szAdapterDescription[512] = {};
    char szDriverName[512] = {};
    char szChipName[64] = {};  // the chip table's name, or the adapter's description
    int GpuPercent = 0;
    bool bChipKnown = false;         // the chip table named the chip
    char szDirectX[32] = {};         // "DirectX 8.0"; empty for an unknown version
    char szDirectXNumbers[48] = {};  // "4.8.0.0"
    int nHardwareScore = 0;          // GpuPercent x 5 + RamPercent x 2 + CpuPercent x 3
    int nDesktopColorBits = 0;       // colour bits of adapter 0's desktop mode; 0 when unknown
};

extern SystemInformation g_SystemInfo;

// Asks pApp's Direct3D object for adapter 0's identifier (description, driver name, vendor and
// device ids) and the DirectX setup library for the installed version, then GetGpuNameAndScore,
// GetDirectXVersionText and WriteSystemInfo. A null application or Direct3D object leaves the
// adapter's fields empty and its ids 0. Always 0.
int GatherSystemInfo(CRenderer* pApp);

// Writes "SystemInfo.txt" in the calling thread's current folder (replacing it) and computes the
// hardware score. Measures the processor and the memory on the way; a chip the table did not know
// gets GpuPercent = (2 x RamPercent + 3 x CpuPercent) / 5. A file that cannot be written is
// skipped; the score is computed all the same.
void WriteSystemInfo();

// Appends the system's name and version to szBuffer (nSize bytes, always terminated): the name
// for the system family and version, then the service text and the build, and a line break.
// Nothing when the version cannot be asked.
void GetWindowsVersionText(char* szBuffer, std::size_t nSize);

// The processor's name from the processor registry key without the blanks that may lead it, and
// CpuPercent from its clock; "" and an unchanged CpuPercent when the key or a value is missing.
const char* GetCpuNameAndPercent();
// Physical memory in megabytes (bytes / 1023 / 1023); sets RamPercent.
int GetRamMegabytes();
// Size and free space of the disk of "C:\" in GiB; 0 when it cannot be asked.
double GetDiskTotalGigabytes();
double GetDiskFreeGigabytes();

// Looks the chip up in the table when the vendor is NVIDIA (0x10DE) or ATI (0x1002): sets the
// chip name and GpuPercent (a named-only row keeps GpuPercent) and returns true. Any other chip
// changes nothing and returns false.
bool GetGpuNameAndScore(DWORD dwVendorId, DWORD dwDeviceId);

// The DirectX text for the version and revision of the setup library, and the numbers text
// "%d.%d.%d.%d" (version / 65536, version % 65536, revision / 65536, revision % 65536).
void GetDirectXVersionText(DWORD dwVersion, DWORD dwRevision);

// Stores the score in HardwarePoint and chooses from it: 0 or less and 800 or more give preset 2
// with light maps, 32-bit colour, 24-bit depth and 1024 x 768; 1 to 500 preset 0 without light
// maps, 16-bit colour and depth, 640 x 480; 501 to 799 preset 1 with light maps, 16-bit colour,
// 24-bit depth and 800 x 600. The display values go to g_DisplaySettings. Then EnableDecoLayer and
// AutoSetUp become 0 and ApplyGraphicPreset, SaveOption and ApplyOption run. Always 1.
int ApplyDefaultGraphicOptions();

// The percent classes.
[[nodiscard]] int CpuPercentOfClock(int nMhz);  // -1: the clock gives no class (990 and less)
[[nodiscard]] int RamPercentOfMegabytes(int nMegabytes);
