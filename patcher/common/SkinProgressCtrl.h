#pragma once
// CSkinProgressCtrl: the patch dialogs' progress bar. A 64-bit range and position give a whole
// percentage (0 to 100) and its text ("42%"), which the dialog shows in its status line; the bar is
// painted through a back buffer from a bitmap resource, or with a pen and a brush without one.
//
// The dialog's thread only (checked in validating builds). Nothing repaints by itself: the dialog
// invalidates the control after it has fed it.
#include "patcher/common/SkinGdiObject.h"

#include <kv/gdi/Gdi.h>
#include <kv/mfc/String.h>
#include <kv/mfc/Wnd.h>

#include <cstdint>

class CSkinProgressCtrl : public CWnd {
public:
    CSkinProgressCtrl() = default;

    // A visible child of pParentWnd in rect on the skinned controls' class. False when the window
    // cannot be made.
    BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Stores the lower bound (kept, never used) and the total; the position and the percentage
    // become 0 and the text "0%".
    void SetRange(int nLower, int64_t nTotal);
    // Stores the position; a non-zero nNewTotal replaces the total first. The percentage is
    // position x 100 / total, truncated toward zero and kept within 0 to 100; a total of 0 or less
    // (an empty file) gives 0. The text becomes the percentage and "%". Returns 0.
    int SetPos(int64_t nPos, int64_t nNewTotal = 0);
    // The text becomes "100%"; the percentage, and with it the painted bar, stays where it was
    // (the dialogs call it for a finished transfer, also an empty one).
    void SetComplete();
    // Loads the BITMAP resource nID of the program for the bar, in place of the one before. False
    // when it is missing or bad; the bar is then painted with the pen and the brush.
    bool SetBitmap(UINT nID);
    // The background colour; each component is taken as 8 bits.
    void SetBkColor(int nRed, int nGreen, int nBlue);
    // A copy of the percentage text.
    [[nodiscard]] CString GetText() const;
    // The percentage the bar is painted at.
    [[nodiscard]] int GetPercent() const { return m_nPercent; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    int64_t m_nTotal = 100;
    int64_t m_nPos = 0;
    int m_nLower = 0;
    int m_nWidth = 0;  // client size, measured at the first paint and kept
    int m_nHeight = 0;
    int m_nPercent = 0;
    bool m_bSizeMeasured = false;
    bool m_bBitmap = false;
    RECT m_rcClient{0, 0, 0, 0};
    CString m_strPercent = "0%";
    patcher::CGdiHolder<HBITMAP> m_Bitmap;
    COLORREF m_crBk = 0xDADADA;
    // Only without a bitmap: a black frame and a mid-grey fill, visible on the default background.
    COLORREF m_crBarFrame = RGB(0, 0, 0);
    COLORREF m_crBarFill = RGB(128, 128, 128);
};
