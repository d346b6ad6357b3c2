#pragma once
// What the SDL pump writes into the layer's input state (the readers are in SdlBridge.h and
// GetAsyncKeyState). Written on the main thread, read from any thread.
#include <kv/base/Win32Types.h>

namespace platform::wm {
// vk is side-specific for Shift, Ctrl and Alt; the generic key follows both sides.
void SetAsyncKey(BYTE vk, bool down);
// The key by its keyboard-device index: set-1 scan code, plus 0x80 for the extended keys.
void SetScanKey(BYTE index, bool down);
// Button 0 left, 1 right, 2 middle, 3 the first extra. False when a release waits: the button went
// down since the loop last ran dry, so it reads as held until the next BeginInputPump lets go.
[[nodiscard]] bool SetMouseButton(int nButton, bool down);
// The main loop found its queue empty (it draws a frame next); the next pump lets go of keys and
// buttons that were tapped, pressed and released, before it.
void NoteLoopIdle();
// Called first by every pump. The mouse buttons (bit n for button n) whose waiting release it
// applied, so the pump sends their held button-up messages now.
[[nodiscard]] unsigned BeginInputPump();
void AddMouseMotion(int dx, int dy);
void AddMouseWheel(int delta);  // 120 per notch
void SetInputFocus(bool focused);
void SetCursorScreenPos(int x, int y);
[[nodiscard]] POINT GetCursorScreenPos();
}  // namespace platform::wm
