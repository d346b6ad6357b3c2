#pragma once
// A top-level software window for the skinned controls' tests, with a background colour none of
// the controls paints, and the pixels of a window's client area as COLORREF values.
#include <kv/gdi/GdiSurface.h>
#include <kv/gdi/Paint.h>
#include <kv/mfc/Wnd.h>

#include <cstdint>
#include <vector>

constexpr COLORREF kSkinParentColor = RGB(10, 90, 10);

class CSkinTestParent {
public:
    CSkinTestParent(int nWidth, int nHeight) : m_brush(::CreateSolidBrush(kSkinParentColor)) {
        const LPCSTR szClass = AfxRegisterWndClass(0, nullptr, m_brush, nullptr);
        m_bCreated = szClass && m_wnd.Create(szClass, "skin test", WS_POPUP | WS_VISIBLE,
                                             RECT{0, 0, nWidth, nHeight}, nullptr, 0);
    }
    ~CSkinTestParent() {
        m_wnd.DestroyWindow();
        ::DeleteObject(m_brush);
    }
    CSkinTestParent(const CSkinTestParent&) = delete;
    CSkinTestParent& operator=(const CSkinTestParent&) = delete;

    [[nodiscard]] bool IsCreated() const { return m_bCreated; }
    CWnd* Wnd() { return &m_wnd; }

private:
    HBRUSH m_brush;
    CWnd m_wnd;
    bool m_bCreated = false;
};

// The client area of hWnd as its window DC reads it, row by row.
class CSkinPixels {
public:
    explicit CSkinPixels(HWND hWnd) {
        const HDC dc = ::GetDC(hWnd);
        std::vector<uint32_t> argb;
        if (dc && platform::gdi::ReadPixels(dc, m_nWidth, m_nHeight, argb)) {
            m_pixels.reserve(argb.size());
            for (uint32_t p : argb)
                m_pixels.push_back(
                    RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p)));
        }
        if (dc) ::ReleaseDC(hWnd, dc);
    }
    [[nodiscard]] int Width() const { return m_nWidth; }
    [[nodiscard]] int Height() const { return m_nHeight; }
    [[nodiscard]] COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return CLR_INVALID;
        return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) +
                        static_cast<std::size_t>(x)];
    }
    friend bool operator==(const CSkinPixels& a, const CSkinPixels& b) {
        return a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight && a.m_pixels == b.m_pixels;
    }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<COLORREF> m_pixels;
};

// Repaints wnd (and its children) now, as the dialog's invalidation and the next WM_PAINT would.
inline void SkinRepaint(CWnd& wnd) {
    wnd.Invalidate(FALSE);
    wnd.UpdateWindow();
}
