// The cursor: display counter, shape, clipping and position.
#include "InputState.h"
#include "WindowSystem.h"

#include <kv/base/LastError.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Cursor.h>

#include <atomic>

namespace platform::wm {
namespace {

// The cursor counts as hidden only while this is below zero.
std::atomic<int> s_displayCount{0};
std::atomic<uintptr_t> s_cursor{32512};  // the arrow until SetCursor says otherwise
std::atomic<bool> s_relative{false};

// The predefined cursor numbers LoadCursorA accepts; it returns the number itself as the handle,
// so there is no object behind it to free.
bool IsSystemCursor(uintptr_t id) {
    switch (id) {
        case 32512:
        case 32513:
        case 32514:
        case 32515:
        case 32646:
        case 32648:
        case 32649:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Main thread with SDL running: shows or hides the cursor and switches relative mode as the
// counter and SetCursor ask. Elsewhere the state waits until SDL starts.
void ApplyCursorState() {
    if (!sdl::IsMainThread() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    const bool hidden = s_displayCount.load() < 0;
    // A null cursor hides the pointer too, but only a negative counter asks for relative mode.
    const bool shown = !hidden && s_cursor.load() != 0;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    if (SDL_GetRelativeMouseMode() != (hidden ? SDL_TRUE : SDL_FALSE))
        (void)SDL_SetRelativeMouseMode(hidden ? SDL_TRUE : SDL_FALSE);  // not every driver can
}

}  // namespace platform::wm

using namespace platform::wm;

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    const auto id = reinterpret_cast<uintptr_t>(lpCursorName);
    if (hInstance || !IsSystemCursor(id)) {
        constexpr DWORD kResourceNameNotFound = 1814;
        SetLastError(kResourceNameNotFound);
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(id);
}

int ShowCursor(BOOL bShow) {
    // fetch_add and fetch_sub return the value before the change, so the step is applied again to
    // get the new count. Calls have to balance: after two hides the count is -2, and one show
    // leaves it at -1, still hidden.
    const int count = bShow ? s_displayCount.fetch_add(1) + 1 : s_displayCount.fetch_sub(1) - 1;
    s_relative.store(count < 0);  // mouse look: deltas keep coming at the window's edge
    ApplyCursorState();
    return count;
}

HCURSOR SetCursor(HCURSOR hCursor) {
    const uintptr_t old = s_cursor.exchange(reinterpret_cast<uintptr_t>(hCursor));
    // Setting the same cursor again, as a program may do on every mouse move, skips the SDL calls.
    if (old != reinterpret_cast<uintptr_t>(hCursor)) ApplyCursorState();
    return reinterpret_cast<HCURSOR>(old);
}

BOOL ClipCursor(const RECT* lpRect) {
    if (!platform::sdl::IsMainThread()) return FALSE;
    WindowSystem& sys = WindowSystem::Get();
    SDL_Window* sdl = nullptr;
    RECT client{};
    {
        // The lock covers only the copying of the handle and the rectangle; the SDL calls below
        // run without it.
        std::lock_guard<std::mutex> lock(sys.m_lock);
        if (Window* w = sys.MainWindowLocked()) {
            sdl = w->sdl;
            client = w->rect;
        }
    }
    // Without a window there is nothing to release, so a null rectangle succeeds while a real one
    // fails.
    if (!sdl) return lpRect ? FALSE : TRUE;
    if (!lpRect) {
        SDL_SetWindowMouseRect(sdl, nullptr);
        SDL_SetWindowMouseGrab(sdl, SDL_FALSE);
        return TRUE;
    }
    // SDL wants the area relative to the window, the caller gives screen coordinates: a left edge
    // of 150 with the client area at 100 becomes 50.
    const SDL_Rect r{lpRect->left - client.left, lpRect->top - client.top, lpRect->right - lpRect->left,
                     lpRect->bottom - lpRect->top};
    SDL_SetWindowMouseRect(sdl, &r);
    SDL_SetWindowMouseGrab(sdl, SDL_TRUE);
    return TRUE;
}

BOOL GetCursorPos(POINT* lpPoint) {
    // The position comes from the stored input state; SDL is not asked, so any thread may call
    // this.
    if (!lpPoint) return FALSE;
    *lpPoint = GetCursorScreenPos();
    return TRUE;
}

namespace {
// The screen position of a window's client origin, through its parents.
bool ClientOrigin(HWND hWnd, POINT& origin) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    const Window* w = sys.FindLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    origin = POINT{0, 0};
    // Each rectangle is relative to its parent, so the offsets add up: a child at (10, 20) in a
    // main window at (100, 50) gives (110, 70). The walk ends when no parent is found.
    for (; w; w = sys.FindLocked(w->parent)) {
        origin.x += w->rect.left;
        origin.y += w->rect.top;
    }
    return true;
}
}  // namespace

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint) {
    POINT o{};
    // On failure the caller's point stays unchanged.
    if (!lpPoint || !ClientOrigin(hWnd, o)) return FALSE;
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint) {
    POINT o{};
    if (!lpPoint || !ClientOrigin(hWnd, o)) return FALSE;
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

int platform::sdl::GetCursorDisplayCount() {
    return s_displayCount.load();
}
// Tells what ShowCursor last asked for, even where the driver refused the mode.
bool platform::sdl::IsRelativeMouseModeRequested() {
    return s_relative.load();
}
