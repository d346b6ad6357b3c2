#pragma once
// What the SDL pump writes into the layer's input state (the readers are in SdlBridge.h and
// GetAsyncKeyState). Written on the main thread, read from any thread.
#include <kv/base/Win32Types.h>

namespace platform::wm {
// vk is side-specific for Shift, Ctrl and Alt; the generic key follows both sides.
void SetAsyncKey(BYTE vk, bool down);
// The key by its keyboard-device index: set-1 scan code, plus 0x80 for the extended keys.
void SetScanKey(BYTE index, bool down);
void SetMouseButton(int nButton, bool down);
// The main loop found its queue empty (it draws a frame next); the next pump lets go of keys that
// were tapped, pressed and released, before it.
void NoteLoopIdle();
// Called first by every pump.
void BeginInputPump();
void AddMouseMotion(int dx, int dy);
void AddMouseWheel(int delta);  // 120 per notch
void SetInputFocus(bool focused);
void SetCursorScreenPos(int x, int y);
[[nodiscard]] POINT GetCursorScreenPos();
}  // namespace platform::wm
