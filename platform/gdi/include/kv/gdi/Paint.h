#pragma once
// Painting of windows whose class has CS_KV_SOFTWARE (kv/win32/Window.h): each top-level window of
// such a class keeps a back surface that its window DCs draw into and EndPaint shows. Child
// windows are rectangles of their top-level window's surface. Defined by the window layer
// (kv_window); the owner thread of the window calls them.
//
// Every window and child keeps its own update rectangle. InvalidateRect adds to it (and to the
// children it overlaps, which lie on the same surface), ValidateRect and BeginPaint take from it.
// WM_PAINT comes out of the queue after every posted message, parents before their children and
// children in the order they were made (bottom to top).
#include <kv/gdi/Gdi.h>

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // TRUE when the background still needs erasing (WM_ERASEBKGND returned 0)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// Sends WM_ERASEBKGND when the update asked for erasing, validates the window and returns a DC
// clipped to the update rectangle (NULL for a wrong window or another thread). A window without
// a software surface gets a DC that draws nothing.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
// Frees the DC and shows the painted part of the back surface.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// lpRect NULL: the whole client area. bErase asks for WM_ERASEBKGND at the next BeginPaint.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// The update rectangle's bounds; FALSE (and an empty rectangle) when nothing waits.
BOOL GetUpdateRect(HWND hWnd, RECT* lpRect, BOOL bErase);
