// Window classes and windows on SDL.
#include "WindowSystem.h"

#include <kv/base/LastError.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Cursor.h>

#include "TextCodePage.h"

#include <algorithm>

namespace platform::wm {
namespace {

// These stand in for CW_USEDEFAULT sizes in CreateWindowExA; a default position becomes 0 instead.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

Uint32 SdlFlags(DWORD style, DWORD exStyle, bool software) {
    // The device is made on a window later and SDL cannot add OpenGL afterwards; software windows
    // show their surface with SDL_UpdateWindowSurface instead.
    Uint32 flags = software ? 0 : SDL_WINDOW_OPENGL;
    // SetWindowLongA applies the same rule when the style changes later: WS_POPUP means no border.
    if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
    flags |= (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

// Queries SDL for the window's place after SDL may have moved it.
void RefreshRect(Window& w) {
    // Child windows have no SDL window, so their stored rect is the only record of their place and
    // stays as it is.
    if (!w.sdl) return;
    int x = 0, y = 0, cx = 0, cy = 0;
    SDL_GetWindowPosition(w.sdl, &x, &y);
    SDL_GetWindowSize(w.sdl, &cx, &cy);
    w.rect = RECT{x, y, x + cx, y + cy};
}

// A copy of what a caller needs after the lock is gone. When ok is false the last error is already
// set and the caller just returns.
struct CheckedWindow {
    SDL_Window* sdl = nullptr;
    bool ok = false;
    bool child = false;
};

// Looks the window up for a call on its owner thread.
CheckedWindow CheckOwner(HWND hWnd) {
    // The SDL pointer stays usable after the lock is dropped because DestroyWindow makes this same
    // check: no other thread can destroy the window between two steps of a call on its owner
    // thread. Running a window procedure in between ends that guarantee, since a handler may
    // destroy the window.
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    Window* w = sys.FindLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    if (!w->queue || w->queue->owner != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return {w->sdl, true, w->parent != nullptr};
}

}  // namespace
}  // namespace platform::wm

using namespace platform::wm;

// The lock covers the duplicate check, the insertion and the instance claim together. FindWindowA
// holds the same lock while it probes the lock file, so it cannot run between the steps. Returns 0
// on failure.
ATOM RegisterClassA(const WNDCLASSA* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        !*lpWndClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    if (sys.FindClassLocked(lpWndClass->lpszClassName)) {
        constexpr DWORD kClassAlreadyExists = 1410;
        SetLastError(kClassAlreadyExists);
        return 0;
    }
    WindowClass c;
    c.name = lpWndClass->lpszClassName;
    c.atom = sys.m_nNextAtom++;
    c.wc = *lpWndClass;
    c.wc.lpszClassName = nullptr;  // the caller's string need not outlive the call
    c.wc.lpszMenuName = nullptr;
    sys.m_classes.push_back(std::move(c));
    // The claim comes after the insertion because it writes its descriptors into the stored class.
    // It reports nothing back: a class that could not be claimed is still registered and its atom
    // returned.
    ClaimInstanceLocked(sys.m_classes.back());
    return sys.m_classes.back().atom;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    WindowClass* c = sys.FindClassLocked(lpClassName);
    if (!c) {
        constexpr DWORD kClassDoesNotExist = 1411;
        SetLastError(kClassDoesNotExist);
        return FALSE;
    }
    // CreateWindowExA raises this count when it shares a window and DestroyWindow lowers it, so a
    // class cannot go while its windows remain.
    if (c->nWindows > 0) {
        constexpr DWORD kClassHasWindows = 1412;
        SetLastError(kClassHasWindows);
        return FALSE;
    }
    // Must come before the erase: it needs the class name to find the socket file and waiting
    // peers, and the stored descriptors to close them.
    ReleaseInstanceLocked(*c);
    // The pointer difference is the element's index. Erasing moves the later classes down, so a
    // WindowClass pointer must not be kept once the lock is released.
    sys.m_classes.erase(sys.m_classes.begin() + (c - sys.m_classes.data()));
    return TRUE;
}

// Works in four steps: copy the class data under the lock, make the SDL window for a top-level
// window, enter the window in m_windows under a new handle, then send the creation messages
// without the lock. Until the third step nothing is shared, so an early return has no class count
// or handle to undo.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam) {
    // SDL expects its window calls on the main thread, so creation elsewhere is refused before
    // anything is made.
    if (!platform::sdl::IsMainThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const bool child = (dwStyle & WS_CHILD) != 0;
    WindowSystem& sys = WindowSystem::Get();
    auto w = std::make_unique<Window>();
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        const WindowClass* c = sys.FindClassLocked(lpClassName);
        if (!c) {
            constexpr DWORD kCannotFindWndClass = 1407;
            SetLastError(kCannotFindWndClass);
            return nullptr;
        }
        if (child && !sys.FindLocked(hWndParent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Copied rather than referenced, because the class pointer is good only while the lock is
        // held.
        w->proc = c->wc.lpfnWndProc;
        w->classStyle = c->wc.style;
        w->background = c->wc.hbrBackground;
        w->cursor = c->wc.hCursor;
        w->className = c->name;
    }
    if (nWidth == CW_USEDEFAULT) nWidth = kDefaultWidth;
    if (nHeight == CW_USEDEFAULT) nHeight = kDefaultHeight;
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    // Zero and negative sizes become 1, the same floor SetWindowPos applies.
    nWidth = nWidth < 1 ? 1 : nWidth;
    nHeight = nHeight < 1 ? 1 : nHeight;
    // CheckOwner compares this queue's owner with the calling thread, which ties later calls to
    // the thread that made the window.
    w->queue = CurrentQueue();
    w->style = dwStyle;
    w->exStyle = dwExStyle;
    w->parent = child ? hWndParent : nullptr;
    // As in Win32, the menu argument carries the control id when the window is a child.
    w->id = child ? static_cast<int>(reinterpret_cast<intptr_t>(hMenu)) : 0;
    w->visible = (dwStyle & WS_VISIBLE) != 0;
    // For a child these are coordinates within the parent; GetWindowRect adds the parents'
    // origins.
    w->rect = RECT{x, y, x + nWidth, y + nHeight};
    w->software = !child && (w->classStyle & CS_KV_SOFTWARE) != 0;
    if (w->software) InstallWindowDcHooks();
    if (!child) {
        if (!platform::sdl::EnsureStarted()) {
            constexpr DWORD kCannotCreateWindow = 1400;
            SetLastError(kCannotCreateWindow);
            return nullptr;
        }
        // The title is kept in the caller's own bytes, which FindWindowA compares directly; SDL
        // gets a UTF-8 copy.
        w->title = lpWindowName ? lpWindowName : "";
        std::string title;
        AnsiToUtf8(lpWindowName ? lpWindowName : "", title);
        w->sdl =
            SDL_CreateWindow(title.c_str(), x, y, nWidth, nHeight, SdlFlags(dwStyle, dwExStyle, w->software));
        if (!w->sdl) {
            std::fprintf(stderr, "CreateWindowExA: SDL_CreateWindow failed: %s\n", SDL_GetError());
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        w->sdlId = SDL_GetWindowID(w->sdl);
        // SDL may have chosen another place or size than asked for, so the stored rect is read
        // back.
        RefreshRect(*w);
        SizeSurfaceLocked(*w);  // not shared yet: no lock needed
    }
    HWND hwnd = nullptr;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        hwnd = reinterpret_cast<HWND>(sys.m_nNextHandle);
        sys.m_nNextHandle += 2;  // handles are never reused, so a stale one stays invalid
        w->hwnd = hwnd;
        // Looked up again because the lock was released since the first lookup and the class may
        // have moved or gone.
        if (WindowClass* c = sys.FindClassLocked(lpClassName)) ++c->nWindows;
        // Taken before the move empties w. The Window object itself stays where it is; only its
        // ownership passes to the map.
        Window& made = *w;
        sys.m_windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(w));
        if (made.visible) InvalidateAllLocked(sys, made);  // a new window paints itself once shown
    }
    // CREATESTRUCTA lists height before width and y before x, so the order here is deliberate.
    CREATESTRUCTA cs{
        lpParam,      hInstance,   hMenu,    hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    const LPARAM lpCs = reinterpret_cast<LPARAM>(&cs);
    // Sent without the lock, since a handler may call functions here that take it. A zero from
    // WM_NCCREATE or -1 from WM_CREATE cancels creation, and after a refused WM_NCCREATE no
    // WM_CREATE is sent. DestroyWindow then takes back the map entry and the class count.
    if (!CallWindowProc(hwnd, WM_NCCREATE, 0, lpCs) || CallWindowProc(hwnd, WM_CREATE, 0, lpCs) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (dwStyle & WS_VISIBLE) CallWindowProc(hwnd, WM_SHOWWINDOW, TRUE, 0);
    // Width goes in the low word and height in the high word: 640 by 480 gives 0x01E00280.
    CallWindowProc(hwnd, WM_SIZE, SIZE_RESTORED,
                   MAKELPARAM(static_cast<WORD>(nWidth), static_cast<WORD>(nHeight)));
    CallWindowProc(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    return hwnd;
}

// The lock is taken in short stretches and released whenever a window procedure runs. The window
// stays in the map through WM_DESTROY and WM_NCDESTROY, so handlers can still query it, and only
// then is it removed.
BOOL DestroyWindow(HWND hWnd) {
    if (!CheckOwner(hWnd).ok) return FALSE;
    WindowSystem& sys = WindowSystem::Get();
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        if (w->destroying) return FALSE;  // called again from its own WM_DESTROY
        // From here IsWindow says no, UpdateWindow skips the window, and a second DestroyWindow
        // returns FALSE.
        w->destroying = true;
    }
    // Children go first; each gets WM_DESTROY while it still exists.
    std::vector<HWND> children;
    {
        // Handles are gathered first because each recursive call takes the lock and erases from
        // the map being walked here. Each call gathers its own children, so deeper descendants go
        // too.
        std::lock_guard<std::mutex> lock(sys.m_lock);
        for (auto& [id, w] : sys.m_windows)
            if (w->parent == hWnd && !w->destroying) children.push_back(w->hwnd);
    }
    for (HWND c : children) DestroyWindow(c);
    CallWindowProc(hWnd, WM_DESTROY, 0, 0);
    CallWindowProc(hWnd, WM_NCDESTROY, 0, 0);
    std::unique_ptr<Window> gone;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        const auto it = sys.m_windows.find(reinterpret_cast<uintptr_t>(hWnd));
        if (it == sys.m_windows.end()) return FALSE;  // destroyed by its own WM_DESTROY handler
        // Ownership moves out of the map so the object outlives its entry; the cleanup below still
        // needs its class name, rect, queue and SDL window.
        gone = std::move(it->second);
        sys.m_windows.erase(it);
        if (WindowClass* c = sys.FindClassLocked(gone->className.c_str())) --c->nWindows;
        if (sys.m_focus == hWnd) sys.m_focus = nullptr;
        ForgetWindowLocked(sys, hWnd);
        // The child's rect is already in the parent's coordinates, so it serves directly as the
        // area to repaint.
        if (Window* p = sys.FindLocked(gone->parent); p && gone->visible)
            InvalidateLocked(sys, *p, gone->rect, true);  // what the child covered shows its parent again
        Queue& q = *gone->queue;
        ReleaseSendersLocked(q, hWnd);
        // Messages still queued for this handle are dropped, so none is delivered after the window
        // is gone.
        for (auto it2 = q.posted.begin(); it2 != q.posted.end();)
            it2 = it2->msg.hwnd == hWnd ? q.posted.erase(it2) : it2 + 1;
    }
    // Comes after the handlers, which may still use the SDL window, and outside the lock.
    if (gone->sdl) SDL_DestroyWindow(gone->sdl);
    return TRUE;
}

// A window being destroyed no longer counts, though GetWindowRect and the like still answer for it
// until it leaves the map.
BOOL IsWindow(HWND hWnd) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    return w && !w->destroying;
}

// Returns whether the window was visible before, not whether the call worked. For a proxy handle
// any command, even SW_HIDE, only sends the raise request and returns TRUE.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    if (platform::wm::SendRaiseToProxy(hWnd)) return TRUE;
    const CheckedWindow cw = CheckOwner(hWnd);
    if (!cw.ok) return FALSE;
    WindowSystem& sys = WindowSystem::Get();
    bool wasVisible = false;
    const bool show = nCmdShow != SW_HIDE;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        wasVisible = w->visible;
        w->visible = show;
        // Other commands leave the flag alone: a minimized window hidden with SW_HIDE is still
        // marked minimized.
        if (nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINNOACTIVE)
            w->minimized = true;
        else if (nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOWMAXIMIZED)
            w->minimized = false;
        // The style bits follow the two flags, so GetWindowLongA reports the current state.
        w->style = w->minimized ? (w->style | WS_MINIMIZE) : (w->style & ~WS_MINIMIZE);
        w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
        if (show && !wasVisible) InvalidateAllLocked(sys, *w);
        if (!show) {  // nothing waits to be painted while hidden; showing it again paints it whole
            w->paintPending = false;
            w->update = RECT{};
            w->updateErase = false;
        }
        if (!show && wasVisible && w->parent)  // what the child covered shows its parent again
            if (Window* p = sys.FindLocked(w->parent)) InvalidateLocked(sys, *p, w->rect, true);
    }
    // A child has no SDL window; for it the stored state and the repainting above are all that
    // changes.
    if (cw.sdl) {
        switch (nCmdShow) {
            case SW_HIDE:
                SDL_HideWindow(cw.sdl);
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE:
                SDL_MinimizeWindow(cw.sdl);
                break;
            case SW_SHOWMAXIMIZED:
                SDL_MaximizeWindow(cw.sdl);
                break;
            case SW_RESTORE:
                SDL_RestoreWindow(cw.sdl);
                break;
            default:
                SDL_ShowWindow(cw.sdl);
                break;
        }
    }
    // Sent only on a real change, so showing a visible window again sends nothing.
    if (wasVisible != show) CallWindowProc(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
    if (!CheckOwner(hWnd).ok) return FALSE;
    WindowSystem& sys = WindowSystem::Get();
    // The window first, then its children (and theirs) in the order they were made.
    std::vector<HWND> due;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        std::vector<HWND> family{hWnd};
        // One pass finds all descendants only if parents come first. Handles grow with each
        // window, so with parent 10, child 12 and grandchild 14, each finds its parent already in
        // family.
        for (auto& [id, w] : sys.m_windows)  // a child is always made after its parent
            if (w->parent && std::find(family.begin(), family.end(), w->parent) != family.end())
                family.push_back(w->hwnd);
        for (HWND f : family) {
            Window* w = sys.FindLocked(f);
            if (w && w->paintPending && w->visible && !w->destroying) {
                // Cleared before WM_PAINT is sent, so an invalidation made inside the handler sets
                // it anew and is not lost.
                w->paintPending = false;
                due.push_back(f);
            }
        }
    }
    for (HWND f : due) CallWindowProc(f, WM_PAINT, 0, 0);
    return TRUE;
}

// The new rect is worked out and stored under the lock, then SDL is told, then the window
// procedure hears of it. A proxy handle only sends the raise request.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    if (platform::wm::SendRaiseToProxy(hWnd)) return TRUE;
    const CheckedWindow cw = CheckOwner(hWnd);
    if (!cw.ok) return FALSE;
    WindowSystem& sys = WindowSystem::Get();
    RECT before{}, after{};
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        before = w->rect;
        after = before;
        // The move keeps the old size, and the sizing below starts from the moved corner, so this
        // order matters. Moving (10,10,110,60) to 20,30 gives (20,30,120,80); a size of 200 by 100
        // then gives (20,30,220,130).
        if (!(uFlags & SWP_NOMOVE)) {
            after.right = X + (before.right - before.left);
            after.bottom = Y + (before.bottom - before.top);
            after.left = X;
            after.top = Y;
        }
        if (!(uFlags & SWP_NOSIZE)) {
            after.right = after.left + (cx < 1 ? 1 : cx);
            after.bottom = after.top + (cy < 1 ? 1 : cy);
        }
        w->rect = after;
        // Compares the sizes rather than the flags, so asking for the current size counts as no
        // change.
        const bool resized = after.right - after.left != before.right - before.left ||
                             after.bottom - after.top != before.bottom - before.top;
        if (resized && w->software) SizeSurfaceLocked(*w);
        // A moved child is repainted along with the place it left in its parent. A top-level
        // window that only moved is not invalidated.
        if (resized || ((after.left != before.left || after.top != before.top) && w->parent)) {
            InvalidateAllLocked(sys, *w);
            if (Window* p = sys.FindLocked(w->parent)) InvalidateLocked(sys, *p, before, true);
        }
        // Only the two topmost values have an effect; any other insert-after handle leaves the
        // order as it is.
        if (!(uFlags & SWP_NOZORDER) && hWndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        if (!(uFlags & SWP_NOZORDER) && hWndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    }
    if (cw.sdl) {
        if (!(uFlags & SWP_NOMOVE)) SDL_SetWindowPosition(cw.sdl, after.left, after.top);
        if (!(uFlags & SWP_NOSIZE))
            SDL_SetWindowSize(cw.sdl, after.right - after.left, after.bottom - after.top);
        if (!(uFlags & SWP_NOZORDER) && hWndInsertAfter == HWND_TOPMOST)
            SDL_SetWindowAlwaysOnTop(cw.sdl, SDL_TRUE);
        if (!(uFlags & SWP_NOZORDER) && hWndInsertAfter == HWND_NOTOPMOST)
            SDL_SetWindowAlwaysOnTop(cw.sdl, SDL_FALSE);
    }
    // Runs after the new rect is stored, so a handler of WM_SHOWWINDOW already sees it. That
    // message comes before the WM_SIZE and WM_MOVE below.
    if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    const LONG w = after.right - after.left, h = after.bottom - after.top;
    if (w != before.right - before.left || h != before.bottom - before.top)
        CallWindowProc(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(w), static_cast<WORD>(h)));
    // Each coordinate is cut to 16 bits, so -5 travels as 0xFFFB and the receiver must read it as
    // signed.
    if (after.left != before.left || after.top != before.top)
        CallWindowProc(hWnd, WM_MOVE, 0,
                       MAKELPARAM(static_cast<WORD>(after.left), static_cast<WORD>(after.top)));
    return TRUE;
}

// Any thread may read these values, while SetWindowLongA insists on the owner. A stored value can
// itself be 0, so the result alone does not show failure.
LONG GetWindowLongA(HWND hWnd, int nIndex) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (nIndex) {
        case GWL_STYLE:
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWL_USERDATA:
            return w->userData;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

// Returns the previous value. Only GWL_STYLE leaves the switch by break and reaches the SDL call;
// the other cases return from inside it.
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    const CheckedWindow cw = CheckOwner(hWnd);
    if (!cw.ok) return 0;
    WindowSystem& sys = WindowSystem::Get();
    LONG old = 0;
    DWORD newStyle = 0;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        Window* w = sys.FindLocked(hWnd);
        switch (nIndex) {
            case GWL_STYLE:
                old = static_cast<LONG>(w->style);
                // Stores the bits without touching w->visible, so setting WS_VISIBLE here does not
                // show the window; ShowWindow does that.
                w->style = static_cast<DWORD>(dwNewLong);
                newStyle = w->style;
                break;
            case GWL_EXSTYLE:
                old = static_cast<LONG>(w->exStyle);
                w->exStyle = static_cast<DWORD>(dwNewLong);
                return old;
            case GWL_USERDATA:
                old = w->userData;
                w->userData = dwNewLong;
                return old;
            default:
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
        }
    }
    if (cw.sdl) SDL_SetWindowBordered(cw.sdl, (newStyle & WS_POPUP) ? SDL_FALSE : SDL_TRUE);
    // The old style may be 0, which is also the failure result; a cleared last error lets the
    // caller tell them apart.
    SetLastError(ERROR_SUCCESS);
    return old;
}

// The menu is ignored; the result only tells whether the window exists.
BOOL SetMenu(HWND hWnd, HMENU) {
    return IsWindow(hWnd);
}

// Answers from the copy the window took at creation, without looking up the class.
DWORD GetClassLongA(HWND hWnd, int nIndex) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (nIndex) {
        case GCL_HCURSOR:
            return static_cast<DWORD>(reinterpret_cast<uintptr_t>(w->cursor));
        case GCL_STYLE:
            return w->classStyle;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

// No frame is counted, so the client area is the whole window moved to the origin: (10,20,650,500)
// gives (0,0,640,480).
BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    if (!w || !lpRect) {
        // When the window was found, the missing piece must be the caller's rect.
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    if (!w || !lpRect) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT r = w->rect;
    // Adds each ancestor's origin until no parent is found. A child at 5,5 in a window at 100,50
    // ends up at 105,55. Both edges shift by the same amount, so the size is kept.
    for (const Window* p = sys.FindLocked(w->parent); p; p = sys.FindLocked(p->parent)) {
        r.left += p->rect.left;
        r.right += p->rect.left;
        r.top += p->rect.top;
        r.bottom += p->rect.top;
    }
    *lpRect = r;
    return TRUE;
}

// Client and window sizes are equal in this layer, so there is no frame to add and the rect stays
// as given.
BOOL AdjustWindowRect(RECT* lpRect, DWORD, BOOL) {
    return lpRect ? TRUE : FALSE;
}
BOOL AdjustWindowRectEx(RECT* lpRect, DWORD, BOOL, DWORD) {
    return lpRect ? TRUE : FALSE;
}

// An unknown handle gives 0, which is also SDL's own answer for no window.
uint32_t platform::sdl::GetWindowId(HWND hWnd) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    return w ? w->sdlId : 0;
}
