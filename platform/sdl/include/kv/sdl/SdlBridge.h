#pragma once
// Seams between the window layer and the other platform areas (DirectInput, the event injector
// of the tests, kvwm). Game code does not include this header.
#include <kv/base/Win32Types.h>

#include <vector>

namespace platform::sdl {
// Starts SDL's video and events if they are not running; main thread only. False when SDL
// cannot start (no video driver) or on another thread.
[[nodiscard]] bool EnsureStarted();
// Whether the calling thread is the process's first thread, the only one that may drive SDL.
[[nodiscard]] bool IsMainThread();
// SDL's id of a window's SDL window; 0 for child windows and invalid handles.
[[nodiscard]] uint32_t GetWindowId(HWND hWnd);
// What SDL shows of a software window (its window surface after the last EndPaint or ReleaseDC),
// as 0xFFRRGGBB top row first. False for other windows. Main thread.
[[nodiscard]] bool ReadWindowSurface(HWND hWnd, int& cx, int& cy, std::vector<uint32_t>& argb);
// Whether the SDL window carries OpenGL (the device's windows do, software windows do not).
[[nodiscard]] bool HasOpenGl(HWND hWnd);
// The display counter of ShowCursor and the relative mouse mode it asked for. SDL may not be
// able to grant that mode (the offscreen driver cannot); the request still stands.
[[nodiscard]] int GetCursorDisplayCount();
[[nodiscard]] bool IsRelativeMouseModeRequested();
// Runs fn(ctx) on the main thread and waits for it: at once on the main thread, else as a sent
// message that the main thread runs when it next reads its queue (the real message box goes
// this way). False, with fn not run, when the main thread has no queue yet, has ended or has
// left its message loop.
[[nodiscard]] bool RunOnMainThread(void (*fn)(void*), void* ctx);
// The message box handler of KV_MESSAGEBOX=sdl (installed by EnsureStarted).
int ShowSdlMessageBox(HWND hWnd, const char* szText, const char* szCaption, UINT uType);
// How many threads wait in SendMessageA on this window (for tests of the queue).
[[nodiscard]] int CountPendingSends(HWND hWnd);
// The SDL scancode of a key (side-specific for Shift, Ctrl and Alt), 0 when it has none.
[[nodiscard]] int ScancodeForVk(int vk);
}  // namespace platform::sdl

namespace platform::input {
// Running sums of relative mouse motion and wheel since start (wheel in units of 120 per notch,
// positive away from the user), so each reader takes the difference to its last read.
struct MouseTotals {
    int64_t x;
    int64_t y;
    int64_t wheel;
};
[[nodiscard]] MouseTotals ReadMouseTotals();
// Button 0 left, 1 right, 2 middle, 3 the first extra button.
[[nodiscard]] bool IsMouseButtonDown(int nButton);
// A key by its keyboard-device index (set-1 scan code, + 0x80 for the extended keys).
[[nodiscard]] bool IsScanKeyDown(int nIndex);
// Whether one of the layer's windows has the keyboard focus, and how often the focus was lost.
[[nodiscard]] bool HasFocus();
[[nodiscard]] uint32_t GetFocusLossCount();
}  // namespace platform::input
