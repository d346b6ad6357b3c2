#pragma once
// CSkinStatic: a text panel of the patch dialogs with up to ten lines, each with its own font,
// colour, rectangle and DrawText format, painted straight into the paint DC on a dark background.
//
// The dialog's thread only (checked in validating builds). SetLineText does not repaint: the
// dialog invalidates the panel after it has set the texts.
#include "patcher/common/SkinGdiObject.h"

#include <kv/gdi/Gdi.h>
#include <kv/mfc/Wnd.h>

#include <array>

class CSkinStatic : public CWnd {
public:
    static constexpr int kMaxLines = 10;
    static constexpr int kLineTextSize = 1024;  // with the terminator

    CSkinStatic() = default;

    // A visible child of pParentWnd in rect on the skinned controls' class. False when the window
    // cannot be made.
    BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Fills the next line slot: a font of szFace, nHeight and nWeight for Hangul text (antialiased),
    // the text colour, the line's rectangle in client coordinates and its DrawText format; the
    // text starts empty. False, and nothing changes, once ten lines are there.
    bool AddLine(const char* szFace, int nHeight, int nWeight, COLORREF crText, const RECT& rcLine,
                 UINT nFormat);
    // Copies szText (null: "") into the line, cut at 1023 bytes before a two-byte character that
    // does not fit whole. An index outside the lines added is ignored.
    void SetLineText(int nIndex, const char* szText);
    // The line's text; "" for an index outside the lines added.
    [[nodiscard]] const char* GetLineText(int nIndex) const;
    [[nodiscard]] int GetLineCount() const { return m_nLineCount; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    struct CSkinLine {
        patcher::CGdiHolder<HFONT> font;
        COLORREF crText = 0;
        RECT rc{0, 0, 0, 0};
        char szText[kLineTextSize] = {};
        UINT nFormat = 0;
    };

    std::array<CSkinLine, kMaxLines> m_Lines;
    COLORREF m_crBk = 0x1B1B1B;
    int m_nWidth = 0;  // client size, measured at the first paint and kept
    int m_nHeight = 0;
    int m_nLineCount = 0;
    bool m_bSizeMeasured = false;
    RECT m_rcClient{0, 0, 0, 0};
};
