#pragma once
// A memory DC on its own bitmap of w x h, filled with one colour: the surface the GDI tests draw
// on and read back.
#include <kv/gdi/Gdi.h>

namespace kvtest {

class GdiTestSurface {
public:
    GdiTestSurface(int w, int h, COLORREF paper) : m_w(w), m_h(h) {
        m_hdc = CreateCompatibleDC(nullptr);
        m_bmp = CreateCompatibleBitmap(m_hdc, w, h);
        m_old = SelectObject(m_hdc, m_bmp);
        HBRUSH brush = CreateSolidBrush(paper);
        const RECT all{0, 0, w, h};
        FillRect(m_hdc, &all, brush);
        DeleteObject(brush);
    }
    ~GdiTestSurface() {
        SelectObject(m_hdc, m_old);
        DeleteObject(m_bmp);
        DeleteDC(m_hdc);
    }
    GdiTestSurface(const GdiTestSurface&) = delete;
    GdiTestSurface& operator=(const GdiTestSurface&) = delete;

    HDC Dc() const { return m_hdc; }
    HBITMAP Bitmap() const { return m_bmp; }
    int Width() const { return m_w; }
    int Height() const { return m_h; }

private:
    int m_w, m_h;
    HDC m_hdc = nullptr;
    HBITMAP m_bmp = nullptr;
    HGDIOBJ m_old = nullptr;
};

}  // namespace kvtest
