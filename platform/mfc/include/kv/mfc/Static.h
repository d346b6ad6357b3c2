#pragma once
// CStatic: a picture control; it paints its bitmap at its top-left corner.
#include <kv/gdi/Gdi.h>
#include <kv/mfc/Wnd.h>

class CStatic : public CWnd {
public:
    // Returns the previous bitmap. The caller keeps owning the bitmap.
    HBITMAP SetBitmap(HBITMAP hBitmap);
    [[nodiscard]] HBITMAP GetBitmap() const { return m_hBitmap; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    HBITMAP m_hBitmap = nullptr;
};
