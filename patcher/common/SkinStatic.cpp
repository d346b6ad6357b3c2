/*
 * Keeps a fixed array of text lines and paints them in a child window. AddLine fills the slots in
 * turn, and SetLineText and GetLineText reach a line by its slot index. OnPaint measures the
 * client area at the first paint, fills the background and then draws each added line from its
 * slot.
 */
#include "patcher/common/SkinStatic.h"

#include "patcher/common/PatchText.h"
#include "patcher/common/SkinControlClass.h"

#include <kv/gdi/Paint.h>

BEGIN_MESSAGE_MAP(CSkinStatic, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CSkinStatic::Create(const RECT& rect, CWnd* pParentWnd, UINT nID) {
    KV_ASSERT_THREAD(m_threadRole);
    return patcher::CreateSkinControl(*this, rect, pParentWnd, nID) ? TRUE : FALSE;
}

bool CSkinStatic::AddLine(const char* szFace, int nHeight, int nWeight, COLORREF crText, const RECT& rcLine,
                          UINT nFormat) {
    KV_ASSERT_THREAD(m_threadRole);
    // Slots are never given back, so a line's index is the number of lines added before it.
    if (m_nLineCount >= kMaxLines) return false;
    CSkinLine& line = m_Lines[static_cast<std::size_t>(m_nLineCount)];
    line.font.reset(::CreateFontA(nHeight, 0, 0, 0, nWeight, FALSE, FALSE, FALSE, HANGUL_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_CHARACTER_PRECIS, ANTIALIASED_QUALITY,
                                  DEFAULT_PITCH, szFace));
    line.crText = crText;
    line.rc = rcLine;
    line.szText[0] = '\0';
    line.nFormat = nFormat;
    ++m_nLineCount;
    return true;
}

void CSkinStatic::SetLineText(int nIndex, const char* szText) {
    KV_ASSERT_THREAD(m_threadRole);
    if (nIndex < 0 || nIndex >= m_nLineCount) return;
    patcher::CopyPatchTextWhole(m_Lines[static_cast<std::size_t>(nIndex)].szText, szText);
}

const char* CSkinStatic::GetLineText(int nIndex) const {
    KV_ASSERT_THREAD(m_threadRole);
    if (nIndex < 0 || nIndex >= m_nLineCount) return "";
    return m_Lines[static_cast<std::size_t>(nIndex)].szText;
}

void CSkinStatic::OnPaint() {
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    patcher::MeasureSkinClientOnce(*this, m_bSizeMeasured, m_rcClient, m_nWidth, m_nHeight);
    // A solid fill that leaves the background colour in the DC: the opaque text cells take it.
    const patcher::CGdiHolder<HBRUSH> bkBrush(::CreateSolidBrush(m_crBk));
    ::SetBkColor(dc, m_crBk);
    ::FillRect(dc, &m_rcClient, bkBrush.get());
    HGDIOBJ oldFont = nullptr;
    // Lines are painted in the order they were added, so where rectangles overlap, a later line's
    // fill covers earlier text.
    for (int i = 0; i < m_nLineCount; ++i) {
        CSkinLine& line = m_Lines[static_cast<std::size_t>(i)];
        ::FillRect(dc, &line.rc, bkBrush.get());
        // A line whose font could not be created is still drawn, in whatever font the DC holds at
        // that point.
        if (line.font) {
            const HGDIOBJ before = ::SelectObject(dc, line.font.get());
            // Only the first selection returns the DC's own font; later ones return the font of an
            // earlier line.
            if (!oldFont) oldFont = before;
        }
        ::SetTextColor(dc, line.crText);
        // DrawTextA may change the rectangle it is given, as with DT_CALCRECT, so it gets a copy
        // and the stored one stays.
        RECT rc = line.rc;
        ::DrawTextA(dc, line.szText, -1, &rc, line.nFormat);
    }
    // Puts the DC's own font back, so that no line's font is still selected when its holder
    // deletes it.
    if (oldFont) ::SelectObject(dc, oldFont);
    ::EndPaint(m_hWnd, &ps);
}
