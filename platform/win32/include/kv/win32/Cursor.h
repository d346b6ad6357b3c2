#pragma once
// The mouse cursor of the main window.
#include <kv/win32/Window.h>

// Cursor tokens of the system's cursors for LoadCursorA(NULL, ...).
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)))
#define IDC_IBEAM (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32513)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32514)))
#define IDC_CROSS (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32515)))
#define IDC_SIZEALL (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32646)))
#define IDC_NO (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32648)))
#define IDC_HAND (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32649)))

// Only the system cursors above (hInstance NULL); NULL for anything else.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
// Confines the mouse to a screen rectangle of the main window; NULL frees it.
BOOL ClipCursor(const RECT* lpRect);
// Moves the display counter (it starts at 0) and returns its new value. The cursor shows while
// the counter is 0 or more; below 0 it is hidden and the mouse runs in relative mode, so mouse
// look keeps its deltas at the window's edge.
int ShowCursor(BOOL bShow);
// NULL hides the cursor; returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
// Screen position of the mouse as of the last mouse event.
BOOL GetCursorPos(POINT* lpPoint);
BOOL ScreenToClient(HWND hWnd, POINT* lpPoint);
BOOL ClientToScreen(HWND hWnd, POINT* lpPoint);
