#pragma once
// Seams between the drawing layer and the other platform areas: the window layer lends its back
// surfaces, the resource layer makes bitmaps and icons from decoded pictures, and test helpers
// read pixels back. Game code does not include this header.
#include <kv/gdi/Gdi.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gdi {

// Pixels that a DC draws into without owning them: 0x00RRGGBB words, rows top-down, nPitch words
// apart. keepAlive holds the storage while a DC uses it.
struct SurfaceView {
    uint32_t* pPixels = nullptr;
    int nPitch = 0;
    int nWidth = 0;
    int nHeight = 0;
    std::shared_ptr<void> keepAlive;
};

// A window DC on view: DC (0, 0) is the surface's (origin.x, origin.y), the window's client area is
// client, and drawing stays inside clip (both DC coordinates). An empty view gives a DC that draws
// nothing. The DC belongs to the calling thread and is freed by FreeWindowDC, never by DeleteDC.
[[nodiscard]] HDC CreateWindowDC(HWND hWnd, const SurfaceView& view, POINT origin, const RECT& client,
                                 const RECT& clip);
void FreeWindowDC(HDC hdc);
// The window of a window DC; NULL for other DCs.
[[nodiscard]] HWND WindowOfDC(HDC hdc);

// How GetDC and ReleaseDC reach windows: set by the window layer before its first software window.
using WindowDcGetter = HDC (*)(HWND hWnd);
using WindowDcReleaser = int (*)(HWND hWnd, HDC hdc);
void SetWindowDcHooks(WindowDcGetter getter, WindowDcReleaser releaser);

// A bitmap of cx by cy from 0xAARRGGBB pixels, top row first (alpha dropped). NULL when the size
// is bad or argb is too short.
[[nodiscard]] HBITMAP CreateBitmapFromPixels(int cx, int cy, const uint32_t* argb, std::size_t nPixels);
// An icon keeps its alpha: DrawIcon blends by it.
[[nodiscard]] HICON CreateIconFromPixels(int cx, int cy, const uint32_t* argb, std::size_t nPixels);

// The pixels of a bitmap, or of the surface a DC draws into (a memory DC's bitmap, a window DC's
// client area), as 0xFFRRGGBB top row first. False for a wrong handle or an empty surface.
[[nodiscard]] bool ReadPixels(HGDIOBJ hdcOrBitmap, int& cx, int& cy, std::vector<uint32_t>& argb);
// The pixels of an icon of CreateIconFromPixels, 0xAARRGGBB top row first, alpha kept (the window
// layer's WM_SETICON). False for a wrong handle.
[[nodiscard]] bool ReadIconPixels(HICON hIcon, int& cx, int& cy, std::vector<uint32_t>& argb);

}  // namespace platform::gdi
