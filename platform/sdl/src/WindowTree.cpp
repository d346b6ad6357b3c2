// Child windows and the mouse: control ids, hit-testing, capture, window texts, moving a window
// by the mouse and the desktop icon.
#include "InputState.h"
#include "TextCodePage.h"
#include "WindowSystem.h"

#include <kv/base/LastError.h>
#include <kv/gdi/GdiSurface.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Input.h>

#include <algorithm>
#include <cstring>

namespace platform::wm {
namespace {

// Resolves mouse points to windows and answers the Win32 calls that read or change a window's
// record. A child's rectangle is relative to its parent, so hit-testing goes down the tree
// subtracting corners while ScreenOriginLocked goes up adding them; the two must stay inverse.
// Capture and drag live in WindowSystem, where starting a drag clears the capture. Helpers ending
// in Locked need m_lock held by the caller. The others that touch the window map lock it
// themselves, and the mutex is not recursive, so they must not be called with it held.
bool ContainsPoint(const RECT& r, POINT pt) {
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// The last made (topmost) visible child of parent under pt (parent's client coordinates).
Window* ChildAtLocked(WindowSystem& sys, HWND parent, POINT pt) {
    // The map is sorted by handle, so walking it backwards lets the highest handle win where
    // siblings overlap.
    for (auto it = sys.m_windows.rbegin(); it != sys.m_windows.rend(); ++it) {
        Window& c = *it->second;
        // Children with WS_EX_TRANSPARENT are passed over, so the point falls through to a sibling
        // below or to the parent.
        if (c.parent == parent && c.visible && !c.destroying && !(c.exStyle & WS_EX_TRANSPARENT) &&
            ContainsPoint(c.rect, pt))
            return &c;
    }
    return nullptr;
}

// A window without a queue belongs to no thread, so this is false for it.
bool OwnedByCaller(const Window& w) {
    return w.queue && w.queue->owner == std::this_thread::get_id();
}

}  // namespace

POINT ScreenOriginLocked(WindowSystem& sys, const Window& w) {
    POINT o{w.rect.left, w.rect.top};
    // The climb ends at a null parent, which finds no window. A child at (10,20) in a top-level
    // window at (100,50) gives (110,70).
    for (const Window* p = sys.FindLocked(w.parent); p; p = sys.FindLocked(p->parent)) {
        o.x += p->rect.left;
        o.y += p->rect.top;
    }
    return o;
}

Window* MouseTargetLocked(WindowSystem& sys, Window& top, POINT& pt) {
    if (Window* cap = sys.FindLocked(sys.m_capture); cap && !cap->destroying) {
        const POINT o = ScreenOriginLocked(sys, *cap);
        // Goes from top's client area to the screen, then into the capture window's. With top at
        // (100,50), pt (30,40) and a capture origin of (110,70), pt becomes (20,20). It may be
        // negative or past the window's edge.
        pt = POINT{top.rect.left + pt.x - o.x, top.rect.top + pt.y - o.y};
        return cap;
    }
    Window* at = &top;
    // pt must be in the child's coordinates before the next turn looks among that child's own
    // children. When none is hit, top itself is the answer, even for a point outside it.
    while (Window* c = ChildAtLocked(sys, at->hwnd, pt)) {
        pt.x -= c->rect.left;
        pt.y -= c->rect.top;
        at = c;
    }
    return at;
}

void ForgetWindowLocked(WindowSystem& sys, HWND hWnd) {
    if (sys.m_capture == hWnd) sys.m_capture = nullptr;
    if (sys.m_drag.hwnd == hWnd) sys.m_drag = WindowSystem::Drag{};
}

void BeginCaptionDrag(HWND hWnd) {
    if (!GetAsyncKeyState(VK_LBUTTON)) return;  // released before the request was read: no move
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    // A request made on a child moves the top-level window above it.
    Window* w = sys.FindLocked(hWnd);
    while (w && w->parent) w = sys.FindLocked(w->parent);
    if (!w || w->destroying || !OwnedByCaller(*w)) return;
    // Starting from an empty Drag drops a pending move and target left by an earlier one.
    sys.m_drag = WindowSystem::Drag{};
    sys.m_drag.hwnd = w->hwnd;
    sys.m_drag.cursorStart = GetCursorScreenPos();
    sys.m_drag.windowStart = POINT{w->rect.left, w->rect.top};
    sys.m_capture = nullptr;  // the move takes the mouse
}

void SetDesktopIcon(HWND hWnd, HICON hIcon) {
    SDL_Window* sdl = nullptr;
    {
        WindowSystem& sys = WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        if (!w || !OwnedByCaller(*w)) return;
        sdl = w->sdl;
    }
    int cx = 0, cy = 0;
    std::vector<uint32_t> argb;
    if (!sdl || !platform::gdi::ReadIconPixels(hIcon, cx, cy, argb)) return;
    // The surface borrows argb's memory, so argb must outlive it. The pitch is in bytes: a
    // 32-pixel row takes 128.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), cx, cy, 32, cx * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(sdl, s);  // SDL copies the pixels
    SDL_FreeSurface(s);
}

}  // namespace platform::wm

using namespace platform::wm;

int GetDlgCtrlID(HWND hWnd) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    // 0 can also be a window's real id, so the last error is what marks a bad handle.
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w ? w->id : 0;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    if (!sys.FindLocked(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Looks at direct children only; if two share an id, the lower handle is returned.
    for (auto& [id, w] : sys.m_windows)
        if (w->parent == hDlg && w->id == nIDDlgItem && !w->destroying) return w->hwnd;
    constexpr DWORD kControlIdNotFound = 1421;
    SetLastError(kControlIdNotFound);
    return nullptr;
}

HWND GetParent(HWND hWnd) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    return w ? w->parent : nullptr;
}

BOOL IsWindowVisible(HWND hWnd) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    return w && w->visible && !w->destroying;
}

BOOL IsIconic(HWND hWnd) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    return w && w->minimized;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    SDL_Window* sdl = nullptr;
    {
        WindowSystem& sys = WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        if (!w || !OwnedByCaller(*w)) {
            SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The title keeps the caller's ANSI bytes, which GetWindowTextA hands back; only SDL gets
        // the UTF-8 form.
        w->title = lpString ? lpString : "";
        sdl = w->sdl;
    }
    if (sdl) {
        std::string utf8;
        AnsiToUtf8(lpString ? lpString : "", utf8);
        SDL_SetWindowTitle(sdl, utf8.c_str());
    }
    return TRUE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount < 1) return 0;
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    const std::string text = w ? w->title : std::string();
    // One byte is kept for the terminator: "Window" with nMaxCount 5 copies "Wind" and returns 4.
    // An unknown handle gives an empty string and 0.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(nMaxCount - 1));
    std::memcpy(lpString, text.data(), n);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

HWND SetCapture(HWND hWnd) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const HWND before = sys.m_capture;
    const Window* w = sys.FindLocked(hWnd);
    // A window that is unknown, being destroyed or owned by another thread leaves the capture as
    // it was; the return value is the earlier capture either way.
    if (w && !w->destroying && OwnedByCaller(*w)) sys.m_capture = hWnd;
    return before;
}

BOOL ReleaseCapture() {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    sys.m_capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    return sys.m_capture;
}
