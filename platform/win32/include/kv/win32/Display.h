#pragma once
// Display modes, the desktop's usable area and the accessibility settings the client touches. The
// desktop's mode is never changed: a mode of a known size that the desktop's usable area holds
// gives the main window that client size instead.
#include <kv/base/Win32Types.h>

struct DEVMODEA {
    char dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINT dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    char dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};

constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
constexpr DWORD CDS_TEST = 0x00000002;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_RESTART = 1;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_NOTUPDATED = -3;
constexpr LONG DISP_CHANGE_BADFLAGS = -4;
constexpr LONG DISP_CHANGE_BADPARAM = -5;

// NULL restores the start mode (nothing to do). A mode whose width and height are a known
// display size that fits the desktop's usable area (SPI_GETWORKAREA; any known size while that
// is unknown) and whose depth is 0, 16 or 32 sizes the main window's client area (not with
// CDS_TEST) and gives DISP_CHANGE_SUCCESSFUL; any other size gives DISP_CHANGE_BADMODE: a window
// larger than the desktop would leave part of every screen where the player cannot see it.
LONG ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags);

struct STICKYKEYS {
    UINT cbSize;
    DWORD dwFlags;
};
constexpr DWORD SKF_STICKYKEYSON = 0x00000001;
constexpr DWORD SKF_AVAILABLE = 0x00000002;
constexpr DWORD SKF_HOTKEYACTIVE = 0x00000004;
constexpr DWORD SKF_CONFIRMHOTKEY = 0x00000008;
constexpr DWORD SKF_HOTKEYSOUND = 0x00000010;
constexpr DWORD SKF_INDICATOR = 0x00000020;
constexpr DWORD SKF_AUDIBLEFEEDBACK = 0x00000040;
constexpr DWORD SKF_TRISTATE = 0x00000080;
constexpr DWORD SKF_TWOKEYSOFF = 0x00000100;

constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETSTICKYKEYS = 0x003A;
constexpr UINT SPI_SETSTICKYKEYS = 0x003B;

// SPI_GETSTICKYKEYS and SPI_SETSTICKYKEYS read and write a record the layer keeps (the desktop's
// settings are left alone); cbSize must be sizeof(STICKYKEYS). SPI_GETWORKAREA writes the usable
// area of the first display (the desktop less its panels; pvParam a RECT): a test's area
// (platform::SetDesktopAreaForTests), else the KV_DESKTOP_SIZE setting ("1024x768", at 0, 0),
// else the video driver's, which starts SDL's video on the main thread; FALSE when none is known
// (no video, or a thread other than the main one). FALSE for other actions.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);

namespace platform {
// A usable desktop area of nWidth x nHeight at (0, 0) in place of the display's own and the
// setting's, for the whole process; a size of 0 (or less) gives them back. Any thread.
void SetDesktopAreaForTests(int nWidth, int nHeight);
}  // namespace platform
