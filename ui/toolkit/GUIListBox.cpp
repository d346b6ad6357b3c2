/*
 * Keeps coloured text lines in a ring, draws those in view and turns mouse positions back into
 * line indexes. The scroll offset is not stored here: adding a line sets the scroll bar's range,
 * the arrows, the wheel and ScrollTo move its thumb, and Render and MsgProc read the offset back
 * through ScrollOffset. Both also share m_nItemHeight, which Create measures first so that lines
 * added before the first drawing already give a range in the font's height. PlaceLine holds the
 * drawing arithmetic on its own and touches no member.
 */
#include "ui/toolkit/GUIListBox.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <cstring>

#include "ui/font/GUIText.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {

constexpr int kListTextInset = 2;          // from the left, and from the top to the first line
constexpr int kListBarColumn = 18;         // the rightmost pixels that never select
constexpr int kListTextRightWithBar = 24;  // the text's right edge from the list's
constexpr int kListBarLeftInset = 22;      // the bar's left edge from the list's right
constexpr DWORD kListLineFormat = 0x208;
constexpr DWORD kListCutLineFormat = 0x288;  // bottom-aligned: a line cut at the top shows its lower part

// The list's font: its own, else the skin's normal one.
CGUIFont* ListFont(const CGUIWindow& list) {
    return list.GetFont() != nullptr ? list.GetFont() : g_GUISkin.GetNormalFont();
}

// The font's line height and 2 pixels between lines.
int ListItemHeight(CGUIFont* pFont) {
    // The 2 pixels are the gap above each line's text, which PlaceLine leaves free. Both callers
    // measure between BeginText and EndText.
    return GUI::GetFontHeight(pFont, "") + 2;
}

}  // namespace

CGUIListBox::CGUIListBox() = default;

CGUIListBox::~CGUIListBox() = default;

// Needs at least one line, because the count is the divisor; callers check the index or the count
// first. Until the list is full m_nFirst is 0 and the slot equals the index. In a full list with
// m_nFirst = 3, index 98 is slot (3 + 98) % 100 = 1.
const CGUIListLine& CGUIListBox::Line(int i) const {
    return m_Lines[static_cast<std::size_t>((m_nFirst + i) % static_cast<int>(m_Lines.size()))];
}

int CGUIListBox::ScrollOffset() {
    return HasScrollBar() ? m_ScrollBar.GetPos() : 0;
}

int CGUIListBox::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                        CRenderer* pRenderer) {
    // The frame comes first: the steps below read the style and the rectangle it has stored, and
    // the scroll bar becomes its child.
    if (CreateFrame(g_GUISkin.m_nListBorderW, g_GUISkin.m_nListBorderH, szText, dwStyle, pRect, pParent, nId) == 0)
        return 0;
    if (HasScrollBar()) {
        const int nWidth = m_rcRect.right - m_rcRect.left, nHeight = m_rcRect.bottom - m_rcRect.top;
        // In the list's own coordinates, one pixel inside its edges: a list of 200 x 100 gets the
        // bar (178, 1, 199, 99), 98 pixels long.
        CRectangle rcBar(nWidth - kListBarLeftInset, 1, nWidth - 1, nHeight - 1);
        (void)m_ScrollBar.Create("", CGUIScrollBar::kStyleVertical, &rcBar, this, kScrollBarId, pRenderer);
    }
    (void)toolkit::SetFrameSkin(*this, pRenderer, g_GUISkin.m_ListNormal);
    (void)GUI::BeginText(pRenderer);
    m_nItemHeight = ListItemHeight(ListFont(*this));
    GUI::EndText(pRenderer);
    return 1;
}

int CGUIListBox::Enable(int nEnable) {
    (void)CGUIWindow::Enable(nEnable);
    (void)toolkit::SetFrameSkin(*this, nullptr, nEnable != 0 ? g_GUISkin.m_ListNormal : g_GUISkin.m_ListDisabled);
    return 1;
}

const char* CGUIListBox::GetLineText(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
    return Line(nIndex).m_szText;
}

// Neither scrolls to the line nor tells the parent. An index of -1 is refused too, so only
// ResetContent clears a selection.
int CGUIListBox::SetCurSel(int nIndex) {
    if (nIndex < 0 || nIndex >= GetCount()) return 0;
    m_nSelection = nIndex;
    return 1;
}

int CGUIListBox::AddString(const char* szText) {
    return AddColorString(szText, 255, 255, 255);
}

int CGUIListBox::AddColorString(const char* szText, int nRed, int nGreen, int nBlue) {
    // A full list overwrites instead of growing: with m_nFirst = 0 the 101st line goes into slot 0
    // and m_nFirst becomes 1, so index 0 now reads slot 1 and index 99 reads slot (1 + 99) % 100 =
    // 0. A selected index therefore refers to the next younger line afterwards.
    if (GetCount() < kMaxLines) {
        m_Lines.emplace_back();
        m_Lines.back().Set(szText, nRed, nGreen, nBlue);
    } else {
        // The oldest slot takes the new line and the next one becomes the oldest.
        m_Lines[static_cast<std::size_t>(m_nFirst)].Set(szText, nRed, nGreen, nBlue);
        m_nFirst = (m_nFirst + 1) % kMaxLines;
    }
    // The range is the text's height in pixels, and SetRange disables the bar while that is less
    // than the bar's length. With 15-pixel lines and a 98-pixel bar, 6 lines (90) leave it
    // disabled and the seventh (105) enables it.
    if (HasScrollBar()) (void)m_ScrollBar.SetRange(0, GetCount() * m_nItemHeight);
    return GetCount() - 1;
}

// Searches from the oldest line, so of equal texts the oldest is selected. The comparison is by
// bytes, case included, against the stored text; a szText longer than 511 bytes therefore finds
// nothing, even if a line was added from it.
int CGUIListBox::FindString(const char* szText) {
    if (szText == nullptr) return -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (std::strcmp(Line(i).m_szText, szText) == 0) {
            m_nSelection = i;
            return i;
        }
    }
    return -1;
}

int CGUIListBox::ResetContent() {
    m_Lines.clear();
    // Has to go back with the lines, since new ones are appended from slot 0. With a leftover 7
    // and two lines, index 0 would read slot 7 % 2 = 1, the newer line.
    m_nFirst = 0;
    m_nSelection = -1;
    (void)m_ScrollBar.SetRange(0, 0);
    (void)m_ScrollBar.SetPos(0);
    return 0;
}

int CGUIListBox::ScrollTo(int nPosition) {
    if (!HasScrollBar()) return 0;
    int nPos = nPosition;
    if (nPosition == kScrollToFirst) nPos = 0;
    // This is the range's maximum; SetPos then stops the thumb at the end of its track, so the
    // offset read back is smaller, about the text's height less the bar's length, and the last
    // lines fill the list.
    if (nPosition == kScrollToLast) nPos = GetCount() * m_nItemHeight;
    (void)m_ScrollBar.SetPos(nPos);
    return 1;
}

// Only arrow clicks need work here. A dragged thumb has already moved when its notification
// arrives, and the next Render reads the new offset from it.
int CGUIListBox::OnCommand(int nKind, int nId, int a, int) {
    if (nKind == kCommandVScrollArrow && nId == kScrollBarId)
        (void)m_ScrollBar.SetPos(m_ScrollBar.GetPos() + (a == 1 ? -m_nItemHeight : m_nItemHeight));
    return 0;
}

int CGUIListBox::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    // The children see the message before the list does, so the scroll bar can start or continue a
    // drag even where the list then returns 2 for its column.
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    const bool bPointer = msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
    if (bPointer && (m_dwStyle & kStyleNoSelection) == 0) {
        const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
        if (!IsPointInside(x, y)) return nResult;
        if (HasScrollBar() && x > m_rcWindow.right - kListBarColumn) return 2;
        const int v = y - m_rcWindow.top + ScrollOffset() - kListTextInset;
        // At least 1, because it is the divisor below.
        const int nHeight = std::max(m_nItemHeight, 1);
        // n = ceil(v / height); the line is n - 1. A height above the first line (the top two
        // pixels) or below the last is no line: consumed, nothing selected, nobody told.
        const int n = v > 0 ? (v + nHeight - 1) / nHeight : 0;
        if (n < 1 || n > GetCount()) return 2;
        const int nLine = n - 1;
        int nKind = kCommandListHover;
        if (msg != WM_MOUSEMOVE) {
            m_nSelection = nLine;
            nKind = msg == WM_LBUTTONDBLCLK ? kCommandListDoubleClick : kCommandListClick;
        }
        // The selection is already stored, so the parent can read it with GetCurSel. No member is
        // used after the call, so the handler may change or clear the lines.
        if (m_pParent != nullptr) (void)m_pParent->OnCommand(nKind, m_nID, nLine, 0);
        return 2;
    }
    if (msg == WM_MOUSEWHEEL && m_nFocused != 0 && HasScrollBar()) {
        // The wheel's movement is the signed high word of wParam: 0xFF88 becomes -120, towards the
        // user, and scrolls down. Only the sign counts, and SetPos keeps the result within the
        // range.
        const auto nDelta = static_cast<short>((static_cast<unsigned long long>(wParam) >> 16) & 0xFFFFu);
        if (nDelta < 0) (void)m_ScrollBar.SetPos(m_ScrollBar.GetPos() + m_nItemHeight);
        if (nDelta > 0) (void)m_ScrollBar.SetPos(m_ScrollBar.GetPos() - m_nItemHeight);
    }
    return nResult;
}

CListLinePlace CGUIListBox::PlaceLine(int nLine, int nItemHeight, const CRectangle& rcList, int nScroll,
                                     bool bScrollBar) {
    CListLinePlace place;
    const int t = nLine * nItemHeight + rcList.top - nScroll + kListTextInset;
    if (rcList.bottom < t) {
        place.bBelow = true;
        return place;
    }
    const int b = std::min((nLine + 1) * nItemHeight + rcList.top - nScroll, rcList.bottom);
    // Wholly above the list: both flags stay false, so Render goes on to the next line instead of
    // stopping.
    if (b <= rcList.top) return place;
    place.bShown = true;
    place.rect = CRectangle(rcList.left + kListTextInset, std::max(t, rcList.top + 1),
                            rcList.right - (bScrollBar ? kListTextRightWithBar : kListTextInset), b);
    place.dwFormat = t < rcList.top ? kListCutLineFormat : kListLineFormat;
    return place;
}

int CGUIListBox::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3 || m_Lines.empty()) return nResult;
    (void)GUI::BeginText(pDevice);
    CGUIFont* pFont = ListFont(*this);
    // Measured at each drawing, so a changed font takes effect here and MsgProc then finds lines
    // by the height they were drawn with.
    m_nItemHeight = ListItemHeight(pFont);
    const int s = ScrollOffset();
    for (int i = 0; i < GetCount(); ++i) {
        CListLinePlace place = PlaceLine(i, m_nItemHeight, m_rcWindow, s, HasScrollBar());
        if (place.bBelow) break;
        if (!place.bShown) continue;
        const CGUIListLine& line = Line(i);
        if (i == m_nSelection) {
            (void)GUI::FillRect(g_pGUITextDevice, place.rect, kSelectionColour);
            // Each colour component is inverted, so a white line (255, 255, 255) becomes black on
            // the selection bar.
            GUI::DrawText(&place.rect, line.m_szText, pFont, 255 - line.m_nRed, 255 - line.m_nGreen,
                          255 - line.m_nBlue, place.dwFormat, -1, -1, -1);
        } else {
            GUI::DrawText(&place.rect, line.m_szText, pFont, line.m_nRed, line.m_nGreen, line.m_nBlue, place.dwFormat,
                          -1, -1, -1);
        }
    }
    GUI::EndText(pDevice);
    return nResult;
}
