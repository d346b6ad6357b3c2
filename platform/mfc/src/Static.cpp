// CStatic: a picture control.
#include <kv/gdi/Paint.h>
#include <kv/mfc/Static.h>

BEGIN_MESSAGE_MAP(CStatic, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    KV_ASSERT_THREAD(m_threadRole);
    const HBITMAP before = m_hBitmap;
    m_hBitmap = hBitmap;
    if (m_hWnd) Invalidate(FALSE);
    return before;
}

void CStatic::OnPaint() {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    BITMAP bm{};
    if (dc && m_hBitmap && ::GetObjectA(m_hBitmap, sizeof bm, &bm)) {
        HDC picture = ::CreateCompatibleDC(dc);
        const HGDIOBJ old = ::SelectObject(picture, m_hBitmap);
        ::BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, picture, 0, 0, SRCCOPY);
        ::SelectObject(picture, old);
        ::DeleteDC(picture);
    }
    ::EndPaint(m_hWnd, &ps);
}
