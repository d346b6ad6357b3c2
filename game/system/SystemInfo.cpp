/*
 * Measures the machine, rates processor, memory and graphics chip in percent, weighs the three
 * into one score and picks the automatic graphic options from it. GatherSystemInfo reads the
 * adapter, the desktop format and the DirectX version, then calls WriteSystemInfo, which probes
 * the rest, computes the score and writes the report. ApplyDefaultGraphicOptions works from that
 * score and the desktop's colour bits, so it has to run after GatherSystemInfo. The steps hand
 * their results on through the shared g_SystemInfo rather than through return values alone.
 */
#include "game/system/SystemInfo.h"

#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Renderer.h"
#include "game/options/ApplyOption.h"
#include "game/options/GameOption.h"
#include "game/options/OptionFile.h"
#include "game/system/GpuTable.h"

#include <kv/crt/Stdio.h>
#include <kv/d3d8/D3D8.h>
#include <kv/dxsetup/DxSetup.h>
#include <kv/win32/Registry.h>
#include <kv/win32/SysInfo.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

SystemInformation g_SystemInfo;

namespace {

// Cuts at N - 1 bytes and always terminates.
template <std::size_t N>
void CopyText(char (&dst)[N], const char* src) {
    // A null source gives an empty text.
    const std::size_t n = src ? strnlen(src, N - 1) : 0;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Writes behind the text already in the buffer, so the buffer must hold a terminated string before
// the first call. Text that does not fit is cut, and a full buffer stays as it is.
__attribute__((format(printf, 3, 4))) void AppendF(char* szBuffer, std::size_t nSize, const char* szFormat,
                                                   ...) {
    const std::size_t nUsed = std::strlen(szBuffer);
    if (nUsed + 1 >= nSize) return;
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szBuffer + nUsed, nSize - nUsed, szFormat, args);
    va_end(args);
}

// A failed query counts as 0.0. The free figure is the drive's whole free space; the share open to
// the calling user is the second argument, which is null here. The divisor is 1024 cubed.
double DiskGigabytes(bool bTotal) {
    ULARGE_INTEGER total{}, free{};
    if (!GetDiskFreeSpaceExA("C:\\", nullptr, &total, &free)) return 0.0;
    return static_cast<double>(bTotal ? total.QuadPart : free.QuadPart) / 1073741824.0;
}

}  // namespace

// Each limit belongs to the step above it, except the first: 990 gives -1, 991 gives 20, 2900
// gives 100. -1 means no rating, and the caller then keeps the percent it had.
int CpuPercentOfClock(int nMhz) {
    if (nMhz <= 990) return -1;
    if (nMhz < 1500) return 20;
    if (nMhz < 2000) return 30;
    if (nMhz < 2500) return 50;
    if (nMhz < 2900) return 70;
    return 100;
}

// The two upper limits lie a little below 512 and 1024, so a machine that reports slightly less
// than its fitted memory keeps its step: 505 still gives 70.
int RamPercentOfMegabytes(int nMegabytes) {
    if (nMegabytes < 128) return 0;
    if (nMegabytes < 256) return 20;
    if (nMegabytes < 500) return 50;
    if (nMegabytes < 900) return 70;
    return 100;
}

// Appends to szBuffer, so the caller empties it first. The NT branches end their text with a line
// break, the Windows 95 family with a blank. When the version cannot be read, the buffer stays
// unchanged.
void GetWindowsVersionText(char* szBuffer, std::size_t nSize) {
    if (!szBuffer || nSize == 0) return;
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    auto* pVersion = reinterpret_cast<OSVERSIONINFOA*>(&ex);
    // Systems that do not know the larger structure refuse its size; the second try asks again
    // with the size of the older one, whose fields lie at the same offsets.
    if (!GetVersionExA(pVersion)) {
        ex = OSVERSIONINFOEXA{};
        ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(pVersion)) return;
    }
    const int nBuild = static_cast<int>(ex.dwBuildNumber & 0xFFFFu);
    switch (ex.dwPlatformId) {
        case VER_PLATFORM_WIN32s:
            AppendF(szBuffer, nSize, "Microsoft Win32s ");
            break;
        case VER_PLATFORM_WIN32_WINDOWS:
            if (ex.dwMajorVersion != 4) break;
            if (ex.dwMinorVersion == 0) {
                AppendF(szBuffer, nSize, "Microsoft Windows 95 ");
                // The letter is the second character of the service text, behind a blank.
                if (ex.szCSDVersion[1] == 'C') AppendF(szBuffer, nSize, "OSR2 ");
            } else if (ex.dwMinorVersion == 10) {
                AppendF(szBuffer, nSize, "Microsoft Windows 98 ");
                if (ex.szCSDVersion[1] == 'A') AppendF(szBuffer, nSize, "SE ");
            } else if (ex.dwMinorVersion == 90) {
                AppendF(szBuffer, nSize, "Microsoft Windows Me ");
            }
            break;
        case VER_PLATFORM_WIN32_NT:
            if (ex.dwMajorVersion <= 4) {
                AppendF(szBuffer, nSize, "Microsoft Windows NT ");
                AppendF(szBuffer, nSize, "version %d.%d %s (Build %d)\n", static_cast<int>(ex.dwMajorVersion),
                        static_cast<int>(ex.dwMinorVersion), ex.szCSDVersion, nBuild);
                break;
            }
            // A version other than 5.0 and 5.1 gets no product name, only its service pack and
            // build: 6.1 with build 7601 gives "Service Pack 1 (Build 7601)".
            if (ex.dwMajorVersion == 5 && ex.dwMinorVersion == 0)
                AppendF(szBuffer, nSize, "Microsoft Windows 2000  ");
            if (ex.dwMajorVersion == 5 && ex.dwMinorVersion == 1)
                AppendF(szBuffer, nSize, "Microsoft Windows XP  ");
            AppendF(szBuffer, nSize, "%s (Build %d)\n", ex.szCSDVersion, nBuild);
            break;
        default:
            break;
    }
}

// Returns the name held in g_SystemInfo, empty when the key or the value cannot be read.
// CpuPercent changes only when a clock was read and rated; otherwise the earlier value goes into
// the score.
const char* GetCpuNameAndPercent() {
    g_SystemInfo.szCpuName[0] = '\0';
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Hardware\\Description\\System\\CentralProcessor\\0", 0,
                      KEY_ALL_ACCESS, &hKey) != 0)
        return g_SystemInfo.szCpuName;
    // A registry string need not come with its terminator, so the query is offered 80 of the 81
    // bytes. A longer value makes the query fail and leaves the name empty.
    char szName[81] = {};
    DWORD nBytes = 80;
    DWORD dwType = 0;
    if (RegQueryValueExA(hKey, "ProcessorNameString", nullptr, &dwType, reinterpret_cast<BYTE*>(szName),
                         &nBytes) == 0 &&
        dwType == REG_SZ) {
        szName[80] = '\0';
        // Some processors pad the value with leading blanks; the name itself is kept whole, however
        // short ("AMD EPYC"), rather than losing a fixed count of characters.
        const char* pName = szName;
        while (*pName == ' ') ++pName;
        CopyText(g_SystemInfo.szCpuName, pName);
    }
    DWORD dwMhz = 0;
    // The first query overwrote nBytes with the length of the name, so it is set anew.
    nBytes = sizeof dwMhz;
    if (RegQueryValueExA(hKey, "~MHz", nullptr, &dwType, reinterpret_cast<BYTE*>(&dwMhz), &nBytes) == 0 &&
        dwType == REG_DWORD) {
        // Clamped because a larger value would turn negative in the cast and be rated -1.
        const int nPercent = CpuPercentOfClock(dwMhz > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(dwMhz));
        if (nPercent >= 0) g_SystemInfo.CpuPercent = nPercent;
    }
    (void)RegCloseKey(hKey);
    return g_SystemInfo.szCpuName;
}

int GetRamMegabytes() {
    MEMORYSTATUS ms{};
    GlobalMemoryStatus(&ms);
    // Dividing by 1023 twice gives slightly more than the count by 1024: 1073741824 bytes come out
    // as 1026.
    const int nMegabytes = static_cast<int>(ms.dwTotalPhys / 1023u / 1023u);
    g_SystemInfo.nRamMegabytes = nMegabytes;
    g_SystemInfo.RamPercent = RamPercentOfMegabytes(nMegabytes);
    return nMegabytes;
}

double GetDiskTotalGigabytes() {
    return DiskGigabytes(true);
}

double GetDiskFreeGigabytes() {
    return DiskGigabytes(false);
}

// True means the chip has a row, not that it has a rating: a row with -1 sets the name and leaves
// GpuPercent alone, and WriteSystemInfo then derives no percent either. On false nothing in
// g_SystemInfo has changed.
bool GetGpuNameAndScore(DWORD dwVendorId, DWORD dwDeviceId) {
    // Only these two makers' ids mean the table's chips; another maker's id may well collide.
    if (dwVendorId != 0x10DE && dwVendorId != 0x1002) return false;
    const GpuTableRow* pRow = FindGpuRow(dwDeviceId);
    if (!pRow) return false;
    CopyText(g_SystemInfo.szChipName, pRow->szName);
    if (pRow->nPercent >= 0) g_SystemInfo.GpuPercent = pRow->nPercent;
    return true;
}

void GetDirectXVersionText(DWORD dwVersion, DWORD dwRevision) {
    const char* szText = "";
    switch (dwVersion) {
        case 0x40005:
            szText = "DirectX 5.0";
            break;
        case 0x40006:
            szText = "DirectX 6.0";
            break;
        case 0x40007:
            szText = "DirectX 7.0";
            break;
        case 0x40008:
            szText = "DirectX 8.0";
            break;
        case 0x40009:
            switch (dwRevision) {
                case 900:
                    szText = "DirectX 9.0";
                    break;
                case 901:
                    szText = "DirectX 9.0a";
                    break;
                case 902:
                    szText = "DirectX 9.0b";
                    break;
                case 903:
                case 904:
                    szText = "DirectX 9.0c";
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    CopyText(g_SystemInfo.szDirectX, szText);
    std::snprintf(g_SystemInfo.szDirectXNumbers, sizeof g_SystemInfo.szDirectXNumbers, "%d.%d.%d.%d",
                  static_cast<int>(dwVersion / 65536), static_cast<int>(dwVersion % 65536),
                  static_cast<int>(dwRevision / 65536), static_cast<int>(dwRevision % 65536));
}

// Expects the adapter texts, the DirectX texts and bChipKnown to be set already, as
// GatherSystemInfo does. The processor and memory probes must run before the score, since they
// store the percents it is made of.
void WriteSystemInfo() {
    SystemInformation& si = g_SystemInfo;
    si.szOs[0] = '\0';
    GetWindowsVersionText(si.szOs, sizeof si.szOs);
    const char* szCpu = GetCpuNameAndPercent();
    const int nRam = GetRamMegabytes();
    const double fTotal = GetDiskTotalGigabytes();
    const double fFree = GetDiskFreeGigabytes();
    // The estimate keeps the 2 to 3 weights of the score: RamPercent 70 and CpuPercent 50 give
    // (140 + 150) / 5 = 58.
    if (!si.bChipKnown) {
        // A chip the table does not know is taken to match the rest of the machine.
        si.GpuPercent = (2 * si.RamPercent + 3 * si.CpuPercent) / 5;
        CopyText(si.szChipName, si.szAdapterDescription);
    }
    // The weights add up to 10, so 100 in all three gives 1000. The 58, 70 and 50 from above give
    // 290 + 140 + 150 = 580.
    si.nHardwareScore = si.GpuPercent * 5 + si.RamPercent * 2 + si.CpuPercent * 3;

    // The score is stored by now, so a file that cannot be opened costs only the report.
    FILE* f = kv_fopen("SystemInfo.txt", "wt");
    if (!f) return;
    std::fprintf(f, "System Information \n");
    std::fprintf(f, "%s", si.szOs);
    std::fprintf(f, "%s \n", szCpu);
    std::fprintf(f, "%dMB RAM \n", nRam);
    std::fprintf(f, "%s ( %s ) \n", si.szDirectX, si.szDirectXNumbers);
    std::fprintf(f, "%3.1f GB TotalSpace \n", fTotal);
    std::fprintf(f, "%3.1f GB FreeSpace \n", fFree);
    std::fprintf(f, "%s \n ", si.szAdapterDescription);
    std::fprintf(f, "%s : Vidio Card \n ", si.szChipName);
    std::fprintf(f, "%s : Vidio Card Driver Name \n ", si.szDriverName);
    std::fprintf(f, "     %d is Cpu Persent , %d is Cpu Point   \n ", si.CpuPercent, si.CpuPercent * 3);
    std::fprintf(f, "     %d is Ram Persent , %d is Ram Point   \n ", si.RamPercent, si.RamPercent * 2);
    std::fprintf(f, "     %d is Gpu Persent , %d is Gpu Point   \n ", si.GpuPercent, si.GpuPercent * 5);
    std::fprintf(f, "%d is Korvane Executable Point \n ", si.nHardwareScore);
    std::fclose(f);
}

namespace {

// The colour bits a desktop format shows; 0 for a format that is not a desktop's.
int DesktopColorBits(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return 32;
        case D3DFMT_R8G8B8:
            return 24;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            return 16;
        default:
            return 0;
    }
}

}  // namespace

// Without a renderer or its Direct3D object the identifier stays zero; vendor 0 matches no table
// row, so the chip counts as unknown and its percent is estimated. Returns 0 in every case.
int GatherSystemInfo(CRenderer* pApp) {
    SystemInformation& si = g_SystemInfo;
    D3DADAPTER_IDENTIFIER8 id{};
    if (pApp && pApp->m_pD3D && pApp->m_pD3D->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id) != D3D_OK)
        id = D3DADAPTER_IDENTIFIER8{};
    // CopyText limits its reading by the size of the target, not of the source, so both driver
    // texts are terminated here first.
    id.Description[sizeof id.Description - 1] = '\0';
    id.Driver[sizeof id.Driver - 1] = '\0';
    CopyText(si.szAdapterDescription, id.Description);
    CopyText(si.szDriverName, id.Driver);
    DWORD dwVersion = 0, dwRevision = 0;
    (void)DirectXSetupGetVersion(&dwVersion, &dwRevision);
    si.bChipKnown = GetGpuNameAndScore(id.VendorId, id.DeviceId);
    // Cleared first so that a failed query leaves no older reading; 0 later means that the desktop
    // gives no reason to raise the colour depth.
    si.nDesktopColorBits = 0;
    D3DDISPLAYMODE desktop{};
    if (pApp && pApp->m_pD3D && pApp->m_pD3D->GetAdapterDisplayMode(0, &desktop) == D3D_OK)
        si.nDesktopColorBits = DesktopColorBits(desktop.Format);
    GetDirectXVersionText(dwVersion, dwRevision);
    WriteSystemInfo();
    return 0;
}

// Picks preset, lightmap and display mode by score. For 580 the middle choice is taken, its 800 x
// 600 becomes 1024 x 768, and on a 32-bit desktop its 16-bit colour becomes 32; preset 1 and 24
// depth bits stay.
int ApplyDefaultGraphicOptions() {
    const int nScore = g_SystemInfo.nHardwareScore;
    HardwarePoint = static_cast<int16_t>(nScore);
    struct Choice {
        int16_t nPreset, nLightmap;
        int nColor, nDepth, nWidth, nHeight;
    };
    Choice c{2, 1, 32, 24, 1024, 768};  // no score and a strong machine alike
    if (nScore >= 1 && nScore <= 500)
        c = {0, 0, 16, 16, 640, 480};
    else if (nScore >= 501 && nScore <= 799)
        c = {1, 1, 16, 24, 800, 600};
    // The score picks the detail. The display is another matter: the lobby's screens are placed
    // on a 1024 x 768 client area and a smaller mode cuts them off, and 16-bit colour on a desktop
    // that shows more only bands every picture. A mode the player chooses in the options still
    // applies; the automatic choice never goes below what the lobby and the desktop show.
    if (c.nWidth < 1024 || c.nHeight < 768) {
        c.nWidth = 1024;
        c.nHeight = 768;
    }
    // Only the colour is raised: the lowest choice keeps its 16 depth bits even when it ends up
    // with 32-bit colour.
    if (c.nColor < 32 && g_SystemInfo.nDesktopColorBits >= 24) c.nColor = 32;
    // The three calls at the end take no arguments, so the whole choice has to stand in the
    // globals before they run.
    g_Option.m_nGraphicPreset = c.nPreset;
    g_Option.m_nEnableLightmap = c.nLightmap;
    g_DisplaySettings.m_nColorBit = c.nColor;
    g_DisplaySettings.m_nDepthBit = c.nDepth;
    g_DisplaySettings.m_nWidth = c.nWidth;
    g_DisplaySettings.m_nHeight = c.nHeight;
    g_Option.m_nEnableDecoLayer = 0;
    g_Option.m_nAutoSetUp = 0;
    (void)ApplyGraphicPreset();
    (void)SaveOption();
    (void)ApplyOption();
    return 1;
}
