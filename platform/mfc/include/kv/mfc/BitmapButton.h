#pragma once
// CBitmapButton: a button drawn by its owner from bitmap resources: the normal picture, and the
// pressed one while the left button is held down over it. Controls take no keyboard focus here, so
// the focused picture is loaded but never drawn. A press captures the mouse; releasing it inside the button
// sends WM_COMMAND with BN_CLICKED and the button's id to the parent, once; releasing it outside sends
// nothing.
#include <kv/gdi/Gdi.h>
#include <kv/mfc/Wnd.h>

class CBitmapButton : public CWnd {
public:
    ~CBitmapButton() override;
    // Resource ids; 0 leaves that look out. FALSE when the normal bitmap is missing.
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0);
    // Resizes the button to its normal bitmap.
    void SizeToContent();
    [[nodiscard]] bool IsPressedLook() const { return m_bPressed && m_bInside; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void FreeBitmaps();
    [[nodiscard]] bool IsOver(CPoint point) const;  // client coordinates
    HBITMAP m_hNormal = nullptr;
    HBITMAP m_hPressed = nullptr;
    HBITMAP m_hFocused = nullptr;
    bool m_bPressed = false;  // the left button went down on it and is still held
    bool m_bInside = false;   // the cursor is over it while pressed
};
