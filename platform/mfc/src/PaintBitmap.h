#pragma once
// Copies a whole bitmap to a DC's top-left corner (the picture controls' painting).
#include <kv/gdi/Gdi.h>

namespace platform::mfc {

inline void PaintBitmapAtOrigin(HDC dc, HBITMAP hBitmap) {
    BITMAP bm{};
    if (!dc || !hBitmap || !::GetObjectA(hBitmap, sizeof bm, &bm)) return;
    HDC picture = ::CreateCompatibleDC(dc);
    const HGDIOBJ old = ::SelectObject(picture, hBitmap);
    ::BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, picture, 0, 0, SRCCOPY);
    ::SelectObject(picture, old);
    ::DeleteDC(picture);
}

}  // namespace platform::mfc
