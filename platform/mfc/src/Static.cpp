// CStatic: a picture control.
#include <kv/gdi/Paint.h>
#include <kv/mfc/Static.h>

#include "PaintBitmap.h"

BEGIN_MESSAGE_MAP(CStatic, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    KV_ASSERT_THREAD(m_threadRole);
    const HBITMAP before = m_hBitmap;
    m_hBitmap = hBitmap;
    // Without a window there is nothing to repaint; the first WM_PAINT will use the handle.
    if (m_hWnd) Invalidate(FALSE);
    // The old bitmap is handed back, not deleted.
    return before;
}

void CStatic::OnPaint() {
    PAINTSTRUCT ps{};
    // BeginPaint runs even without a bitmap, because it is what ends the request to paint.
    platform::mfc::PaintBitmapAtOrigin(::BeginPaint(m_hWnd, &ps), m_hBitmap);
    ::EndPaint(m_hWnd, &ps);
}
