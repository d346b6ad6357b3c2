// Display modes, the desktop's usable area and sticky keys. The desktop itself is never changed.
#include "Settings.h"
#include "WindowSystem.h"

#include <kv/base/LastError.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Display.h>

#include <atomic>
#include <cstdio>

namespace {

// The area a test gave in place of the display's own; 0 x 0 when none was given.
std::atomic<int> s_nTestAreaWidth{0};
std::atomic<int> s_nTestAreaHeight{0};

// KV_DESKTOP_SIZE ("1024x768"): the whole size and nothing else, both at least 1.
bool SettingArea(int& cx, int& cy) {
    const char* szValue = platform::wm::GetLayerSetting("KV_DESKTOP_SIZE", "");
    int w = 0, h = 0, nUsed = 0;
    if (std::sscanf(szValue, "%d%*1[xX]%d%n", &w, &h, &nUsed) != 2 || szValue[nUsed] != '\0' || w <= 0 ||
        h <= 0)
        return false;
    cx = w;
    cy = h;
    return true;
}

// The usable area of the first display: a test's, the setting's, else what the video driver
// reports (the desktop less its panels). False when none is known: SDL cannot start, or the call
// comes from a thread other than the main one, which may not drive SDL.
bool UsableArea(RECT& rc) {
    int cx = s_nTestAreaWidth.load(), cy = s_nTestAreaHeight.load();
    if (cx > 0 && cy > 0) {
        rc = RECT{0, 0, cx, cy};
        return true;
    }
    if (SettingArea(cx, cy)) {
        rc = RECT{0, 0, cx, cy};
        return true;
    }
    if (!platform::sdl::IsMainThread() || !platform::sdl::EnsureStarted()) return false;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return false;
    rc = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    return true;
}

// A size the desktop's usable area holds whole; any size while that area is unknown.
bool FitsDesktop(DWORD cx, DWORD cy) {
    RECT rc{};
    if (!UsableArea(rc)) return true;
    return cx <= static_cast<DWORD>(rc.right - rc.left) && cy <= static_cast<DWORD>(rc.bottom - rc.top);
}

struct ModeSize {
    DWORD cx;
    DWORD cy;
};
// Common monitor sizes; the modes SDL lists for the first display count as known too.
constexpr ModeSize kKnownSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 768},
    {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},  {1400, 1050},
    {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
    {2560, 1080}, {2560, 1440}, {2560, 1600}, {3440, 1440}, {3840, 2160},
};

bool IsKnownSize(DWORD cx, DWORD cy) {
    if (cx == 0 || cy == 0 || !FitsDesktop(cx, cy)) return false;
    for (const ModeSize& m : kKnownSizes)
        if (m.cx == cx && m.cy == cy) return true;
    if (platform::sdl::IsMainThread() && SDL_WasInit(SDL_INIT_VIDEO)) {
        const int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(0, i, &mode) == 0 && static_cast<DWORD>(mode.w) == cx &&
                static_cast<DWORD>(mode.h) == cy)
                return true;
        }
    }
    return false;
}

constexpr DWORD kStickyDefault = SKF_AVAILABLE | SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY | SKF_HOTKEYSOUND |
                                 SKF_INDICATOR | SKF_AUDIBLEFEEDBACK | SKF_TRISTATE | SKF_TWOKEYSOFF;
std::atomic<DWORD> s_stickyFlags{kStickyDefault};

}  // namespace

LONG ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags) {
    if (!lpDevMode) return DISP_CHANGE_SUCCESSFUL;  // back to the start mode, which never changed
    if ((dwFlags & ~(CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN)) != 0) return DISP_CHANGE_BADFLAGS;
    const bool hasSize = (lpDevMode->dmFields & DM_PELSWIDTH) && (lpDevMode->dmFields & DM_PELSHEIGHT);
    const DWORD bits = (lpDevMode->dmFields & DM_BITSPERPEL) ? lpDevMode->dmBitsPerPel : 0;
    if (bits != 0 && bits != 16 && bits != 32) return DISP_CHANGE_BADMODE;
    if (!hasSize) return DISP_CHANGE_SUCCESSFUL;  // only the depth, which the layer always has
    if (!IsKnownSize(lpDevMode->dmPelsWidth, lpDevMode->dmPelsHeight)) return DISP_CHANGE_BADMODE;
    if (dwFlags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    HWND main = nullptr;
    {
        platform::wm::WindowSystem& sys = platform::wm::WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        if (platform::wm::Window* w = sys.MainWindowLocked()) main = w->hwnd;
    }
    if (main && platform::sdl::IsMainThread())
        SetWindowPos(main, nullptr, 0, 0, static_cast<int>(lpDevMode->dmPelsWidth),
                     static_cast<int>(lpDevMode->dmPelsHeight), SWP_NOMOVE | SWP_NOZORDER);
    return DISP_CHANGE_SUCCESSFUL;
}

void platform::SetDesktopAreaForTests(int nWidth, int nHeight) {
    const bool bGiven = nWidth > 0 && nHeight > 0;
    s_nTestAreaWidth.store(bGiven ? nWidth : 0);
    s_nTestAreaHeight.store(bGiven ? nHeight : 0);
}

BOOL SystemParametersInfoA(UINT uiAction, UINT, void* pvParam, UINT) {
    if (uiAction == SPI_GETWORKAREA) {
        auto* pRect = static_cast<RECT*>(pvParam);
        if (pRect == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        RECT rc{};
        if (!UsableArea(rc)) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        *pRect = rc;
        return TRUE;
    }
    if (uiAction != SPI_GETSTICKYKEYS && uiAction != SPI_SETSTICKYKEYS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* sk = static_cast<STICKYKEYS*>(pvParam);
    if (!sk || sk->cbSize != sizeof(STICKYKEYS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (uiAction == SPI_GETSTICKYKEYS)
        sk->dwFlags = s_stickyFlags.load();
    else
        s_stickyFlags.store(sk->dwFlags);
    return TRUE;
}
