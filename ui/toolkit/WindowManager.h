#pragma once
// The window manager of the toolkit, as far as the client's entry and window procedure use it. The
// toolkit defines these; until it lands the client links the absent definitions (game/absent).
// Main thread only.
#include <kv/base/Win32Types.h>

class CRenderer;

namespace GUI {

// Starts the window manager on the renderer and the main window.
void Initialize(CRenderer* pRenderer, HWND hWnd);
// Deletes what Initialize made.
void Shutdown();
// 2 when a window or the input method consumed the message, else 0.
int MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace GUI
