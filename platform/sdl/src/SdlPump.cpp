// SDL's events become Windows messages here. SDL runs on the process's first thread only; the
// other threads never call SDL.
#include "InputState.h"
#include "Scancodes.h"
#include "TextCodePage.h"
#include "WindowSystem.h"

#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Input.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>

namespace platform::wm {
void ApplyCursorState();      // Cursor.cpp: brings SDL in line with ShowCursor/SetCursor
void InstallSdlMessageBox();  // SdlMessageBox.cpp
}  // namespace platform::wm

namespace platform::wm {
namespace {

std::atomic<bool> s_started{false};
std::atomic<bool> s_quitOnSignals{false};  // QuitOnTerminateSignals, read once at start

LPARAM PackPoint(int x, int y) {
    // Signed 16-bit each, so GET_X_LPARAM gives back positions left of or above the window.
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

WPARAM MouseKeyFlags() {
    WPARAM mk = 0;
    if (GetAsyncKeyState(VK_LBUTTON)) mk |= MK_LBUTTON;
    if (GetAsyncKeyState(VK_RBUTTON)) mk |= MK_RBUTTON;
    if (GetAsyncKeyState(VK_MBUTTON)) mk |= MK_MBUTTON;
    if (GetAsyncKeyState(VK_SHIFT)) mk |= MK_SHIFT;
    if (GetAsyncKeyState(VK_CONTROL)) mk |= MK_CONTROL;
    return mk;
}

// Lock held. The window an event belongs to: its own, else the focused one, else the main one.
Window* TargetLocked(WindowSystem& sys, uint32_t windowId) {
    if (Window* w = sys.FindBySdlIdLocked(windowId)) return w;
    if (Window* w = sys.FindLocked(sys.m_focus)) return w;
    return sys.MainWindowLocked();
}

void Post(Window& w, UINT msg, WPARAM wp, LPARAM lp, DWORD time) {
    POINT pt = GetCursorScreenPos();
    PostLocked(*w.queue, MSG{w.hwnd, msg, wp, lp, time, pt});
}

void OnWindowEvent(WindowSystem& sys, const SDL_WindowEvent& e, DWORD time) {
    Window* w = sys.FindBySdlIdLocked(e.windowID);
    if (!w) return;
    const LONG cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Post(*w, WM_CLOSE, 0, 0, time);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            const HWND previous = sys.m_focus;
            sys.m_focus = w->hwnd;
            SetInputFocus(true);
            Post(*w, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0, time);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (sys.m_focus == w->hwnd) sys.m_focus = nullptr;
            SetInputFocus(sys.m_focus != nullptr);
            Post(*w, WM_KILLFOCUS, 0, 0, time);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            if (e.data1 == cx && e.data2 == cy) break;  // SDL reports one change twice
            w->rect.right = w->rect.left + e.data1;
            w->rect.bottom = w->rect.top + e.data2;
            if (w->software) {
                SizeSurfaceLocked(*w);
                InvalidateAllLocked(sys, *w);
            }
            Post(*w, WM_SIZE, SIZE_RESTORED, PackPoint(e.data1, e.data2), time);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            w->minimized = true;
            Post(*w, WM_SIZE, SIZE_MINIMIZED, 0, time);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            Post(*w, WM_SIZE, SIZE_MAXIMIZED, PackPoint(cx, cy), time);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            w->minimized = false;
            Post(*w, WM_SIZE, SIZE_RESTORED, PackPoint(cx, cy), time);
            break;
        case SDL_WINDOWEVENT_MOVED:
            w->rect = RECT{e.data1, e.data2, e.data1 + cx, e.data2 + cy};
            Post(*w, WM_MOVE, 0, PackPoint(e.data1, e.data2), time);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (w->software)
                InvalidateAllLocked(sys, *w);  // the surface is shown again: repaint it and its children
            else
                w->paintPending = true;
            break;
        default:
            break;
    }
}

void OnKey(WindowSystem& sys, const SDL_KeyboardEvent& e, DWORD time) {
    KeyCode key{};
    if (!LookupScancode(e.keysym.scancode, key)) return;
    const bool down = e.type == SDL_KEYDOWN;
    SetAsyncKey(key.vk, down);
    SetScanKey(static_cast<BYTE>((key.scan & 0x7F) | (key.extended ? 0x80 : 0)), down);
    Window* w = TargetLocked(sys, e.windowID);
    if (!w) return;
    const BYTE vk = GenericVk(key.vk);
    const bool alt = (e.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    const bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0 && vk != VK_MENU;
    // Alt combinations and F10 go to the system-key messages, unless Ctrl is held (AltGr).
    const bool sys_key = (alt && !ctrl) || vk == VK_F10;
    uint32_t lp = 1u | (static_cast<uint32_t>(key.scan) << 16);
    if (key.extended) lp |= 1u << 24;
    if (alt && !ctrl) lp |= 1u << 29;
    if (!down || e.repeat) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    const UINT msg = down ? (sys_key ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys_key ? WM_SYSKEYUP : WM_KEYUP);
    Post(*w, msg, vk, static_cast<LPARAM>(lp), time);
}

// The composition flags of WM_IME_COMPOSITION's lParam (GCS_COMPSTR, GCS_RESULTSTR of kv/imm).
constexpr LPARAM kImeCompositionString = 0x0008;
constexpr LPARAM kImeResultString = 0x0800;

// An input-method message that makes these strings current when the window reads it: every
// event keeps its own text, however many wait in the queue before the window reads the first.
void PostIme(Window& w, UINT msg, LPARAM lp, DWORD time, std::u16string composition, std::u16string result) {
    PostImeLocked(*w.queue, MSG{w.hwnd, msg, 0, lp, time, GetCursorScreenPos()}, std::move(composition),
                  std::move(result));
}

void OnText(WindowSystem& sys, const SDL_TextInputEvent& e, DWORD time) {
    Window* w = TargetLocked(sys, e.windowID);
    if (!w) return;
    if (sys.m_imeComposing) {  // the input method commits its composition
        std::u16string result;
        if (!Utf8ToUtf16(e.text, result)) return;  // invalid UTF-8: the composition stays open
        sys.m_imeComposing = false;
        PostIme(*w, WM_IME_COMPOSITION, kImeResultString, time, {}, result);
        PostIme(*w, WM_IME_ENDCOMPOSITION, 0, time, {}, std::move(result));
        return;
    }
    std::string bytes;
    if (!Utf8ToCodePage(e.text, platform::CodePageOfLayout(GetKeyboardLayout(0)), bytes))
        return;                 // invalid UTF-8: the whole event is dropped
    for (const char c : bytes)  // a double-byte character arrives as lead byte, then trail byte
        Post(*w, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1, time);
}

// The input method's composition in progress: the first text opens it, an empty one without a
// result closes it.
void OnEditing(WindowSystem& sys, const SDL_TextEditingEvent& e, DWORD time) {
    Window* w = TargetLocked(sys, e.windowID);
    if (!w) return;
    std::u16string text;
    if (!Utf8ToUtf16(e.text, text)) return;  // invalid UTF-8: dropped
    if (text.empty()) {
        if (!sys.m_imeComposing) return;
        sys.m_imeComposing = false;
        PostIme(*w, WM_IME_ENDCOMPOSITION, 0, time, {}, {});
        return;
    }
    if (!sys.m_imeComposing) {
        sys.m_imeComposing = true;
        PostIme(*w, WM_IME_STARTCOMPOSITION, 0, time, {}, {});
    }
    PostIme(*w, WM_IME_COMPOSITION, kImeCompositionString, time, std::move(text), {});
}

void OnMotion(WindowSystem& sys, const SDL_MouseMotionEvent& e, DWORD time) {
    AddMouseMotion(e.xrel, e.yrel);
    Window* w = sys.FindBySdlIdLocked(e.windowID);
    if (!w) w = sys.MainWindowLocked();
    if (!w) return;
    SetCursorScreenPos(w->rect.left + e.x, w->rect.top + e.y);
    if (sys.m_drag.hwnd) {  // the window follows the mouse; the motion is the move's own
        sys.m_drag.target = POINT{sys.m_drag.windowStart.x + w->rect.left + e.x - sys.m_drag.cursorStart.x,
                                  sys.m_drag.windowStart.y + w->rect.top + e.y - sys.m_drag.cursorStart.y};
        sys.m_drag.movePending = true;
        return;
    }
    POINT pt{e.x, e.y};
    Window* target = MouseTargetLocked(sys, *w, pt);
    Post(*target, WM_MOUSEMOVE, MouseKeyFlags(), PackPoint(pt.x, pt.y), time);
}

// Sends a button-up held back by OnButton (for a tap) once the button counts as released: a move by
// the mouse ends instead, and a window gone since gets nothing. Lock held.
void SendHeldReleaseLocked(WindowSystem& sys, int index) {
    static constexpr WPARAM kButtonFlag[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    WindowSystem::HeldRelease& held = sys.m_heldReleases[static_cast<std::size_t>(index)];
    if (!held.held) return;
    const WindowSystem::HeldRelease r = held;
    held = WindowSystem::HeldRelease{};
    if (index == 0 && sys.m_drag.hwnd) {
        sys.m_drag.hwnd = nullptr;
        return;
    }
    if (Window* target = sys.FindLocked(r.hwnd))
        Post(*target, r.msg, MouseKeyFlags() & ~kButtonFlag[index], r.lp, r.time);
}

void OnButton(WindowSystem& sys, const SDL_MouseButtonEvent& e, DWORD time) {
    int index = -1;
    UINT downMsg = 0;
    switch (e.button) {
        case SDL_BUTTON_LEFT:
            index = 0;
            downMsg = WM_LBUTTONDOWN;
            break;
        case SDL_BUTTON_RIGHT:
            index = 1;
            downMsg = WM_RBUTTONDOWN;
            break;
        case SDL_BUTTON_MIDDLE:
            index = 2;
            downMsg = WM_MBUTTONDOWN;
            break;
        case SDL_BUTTON_X1:
            index = 3;
            break;
        default:
            return;
    }
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    if (down && index < 3) SendHeldReleaseLocked(sys, index);  // DOWN, UP, DOWN: the order stays
    const bool bReleasedNow = SetMouseButton(index, down);
    Window* w = sys.FindBySdlIdLocked(e.windowID);
    if (!w || downMsg == 0) return;
    SetCursorScreenPos(w->rect.left + e.x, w->rect.top + e.y);
    if (sys.m_drag.hwnd) {
        if (!down && index == 0) {
            if (bReleasedNow)
                sys.m_drag.hwnd = nullptr;  // the release ends the move
            else
                sys.m_heldReleases[0] = WindowSystem::HeldRelease{true, nullptr, 0, 0, time};
        }
        return;
    }
    POINT pt{e.x, e.y};
    Window* target = MouseTargetLocked(sys, *w, pt);
    if (!down && !bReleasedNow) {  // a tap: the button reads as held for the next frame, and so
        sys.m_heldReleases[static_cast<std::size_t>(index)] =
            WindowSystem::HeldRelease{true, target->hwnd, downMsg + 1, PackPoint(pt.x, pt.y), time};
        return;
    }
    // DOWN, UP, DOWN+1, UP: the second press of a double click is ..DBLCLK for CS_DBLCLKS classes.
    UINT msg = down ? downMsg : downMsg + 1;
    if (down && e.clicks >= 2 && e.clicks % 2 == 0 && (target->classStyle & CS_DBLCLKS)) msg = downMsg + 2;
    Post(*target, msg, MouseKeyFlags(), PackPoint(pt.x, pt.y), time);
}

void OnWheel(WindowSystem& sys, const SDL_MouseWheelEvent& e, DWORD time) {
    int notches = e.y;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    if (notches == 0) return;
    const int delta = notches * WHEEL_DELTA;
    AddMouseWheel(delta);
    Window* w = TargetLocked(sys, e.windowID);
    if (!w) return;
    const POINT pt = GetCursorScreenPos();
    const WPARAM wp =
        MAKEWPARAM(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(static_cast<SHORT>(delta)));
    Post(*w, WM_MOUSEWHEEL, wp, PackPoint(pt.x, pt.y), time);
}

// Moves the dragged window to where the last motion asked, outside the lock (SetWindowPos calls SDL
// and the window's WndProc).
void ApplyDragMove(WindowSystem& sys) {
    HWND hwnd = nullptr;
    POINT to{};
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        if (!sys.m_drag.movePending) return;
        sys.m_drag.movePending = false;
        hwnd = sys.m_drag.hwnd;
        to = sys.m_drag.target;
    }
    if (hwnd) SetWindowPos(hwnd, nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void PumpSdlEvents() {
    AnswerRaiseRequests();
    const unsigned nReleased = BeginInputPump();
    WindowSystem& sys = WindowSystem::Get();
    if (nReleased != 0) {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        for (int i = 0; i < 3; ++i)
            if ((nReleased & (1u << i)) != 0) SendHeldReleaseLocked(sys, i);
    }
    ApplyDragMove(sys);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const DWORD time = e.common.timestamp;
        std::lock_guard<std::mutex> lock(sys.m_lock);
        switch (e.type) {
            case SDL_QUIT:
                if (Window* w = sys.MainWindowLocked()) Post(*w, WM_CLOSE, 0, 0, time);
                break;
            case SDL_WINDOWEVENT:
                OnWindowEvent(sys, e.window, time);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                OnKey(sys, e.key, time);
                break;
            case SDL_TEXTINPUT:
                OnText(sys, e.text, time);
                break;
            case SDL_TEXTEDITING:
                OnEditing(sys, e.edit, time);
                break;
            case SDL_MOUSEMOTION:
                OnMotion(sys, e.motion, time);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                OnButton(sys, e.button, time);
                break;
            case SDL_MOUSEWHEEL:
                OnWheel(sys, e.wheel, time);
                break;
            default:
                break;
        }
    }
    ApplyDragMove(sys);
}

}  // namespace platform::wm

void platform::QuitOnTerminateSignals() {
    platform::wm::s_quitOnSignals.store(true);
}

namespace {

// The calling thread's answer, asked of the kernel once per thread (every PeekMessageA and message
// time asks it). A fork's child thread is the child's first thread: the handler forgets the answer
// the forking thread had.
enum class EMainThread : signed char { kUnknown, kYes, kNo };
thread_local EMainThread t_mainThread = EMainThread::kUnknown;

void ForgetMainThreadAfterFork() {
    t_mainThread = EMainThread::kUnknown;
}

}  // namespace

bool platform::sdl::IsMainThread() {
    if (t_mainThread == EMainThread::kUnknown) {
        static const int s_nForkHandler = pthread_atfork(nullptr, nullptr, &ForgetMainThreadAfterFork);
        (void)s_nForkHandler;
        t_mainThread =
            static_cast<pid_t>(syscall(SYS_gettid)) == getpid() ? EMainThread::kYes : EMainThread::kNo;
    }
    return t_mainThread == EMainThread::kYes;
}

bool platform::sdl::EnsureStarted() {
    if (platform::wm::s_started.load()) return true;
    if (!IsMainThread()) return false;
    // Ctrl+C and a closed last window keep their ordinary meaning unless the program asked for
    // them as a quit (SDL then posts SDL_QUIT, which becomes WM_CLOSE); the game sees WM_CLOSE itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, platform::wm::s_quitOnSignals.load() ? "0" : "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
    // Unasked, SDL falls back to its offscreen driver when no display answers, and a program
    // would then run without anyone seeing it. So only drivers that show a window are tried
    // unless SDL_VIDEODRIVER names one (SDL_VIDEODRIVER=offscreen is the headless run).
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL video could not start: %s\n", SDL_GetError());
        return false;
    }
    // Keeps the GL library loaded for the life of the process: every window carries OpenGL, and
    // unloading it with the last window would drop what the driver allocated.
    if (SDL_GL_LoadLibrary(nullptr) != 0)
        std::fprintf(stderr, "SDL could not load OpenGL: %s\n", SDL_GetError());
    platform::wm::s_started.store(true);
    platform::wm::InstallSdlMessageBox();
    platform::wm::ApplyCursorState();
    return true;
}
