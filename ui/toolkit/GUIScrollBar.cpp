/*
 * Runs a scroll bar that stores its range but not its position: the thumb's place on the track is
 * the position. SetPos turns a value into a thumb place and GetPos turns the place back into a
 * value, both with the lengths that Axis derives afresh from the bar's style and rectangle.
 * SetRange sizes the thumb by the visible share of the content and disables the bar when
 * everything fits. MsgProc carries a drag from press to release and reports each move to the
 * parent, while arrow clicks arrive in OnCommand and are passed on for the parent to act on.
 */
#include "ui/toolkit/GUIScrollBar.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <cstdint>

#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {

// The drag of the scroll bars: the mouse position and the thumb's parent-relative left and top at
// the press. One thumb is dragged at a time; the thumb's own hold flag says which. Main thread only.
struct CScrollDragState {
    int nMouseX = 0;
    int nMouseY = 0;
    int nThumbLeft = 0;
    int nThumbTop = 0;
};
CScrollDragState g_ScrollDragState;

int AxisStart(const CRectangle& rc, bool bVertical) {
    return bVertical ? rc.top : rc.left;
}

int AxisSize(const CRectangle& rc, bool bVertical) {
    return bVertical ? rc.bottom - rc.top : rc.right - rc.left;
}

}  // namespace

CGUIScrollBar::CGUIScrollBar() = default;

CGUIScrollBar::~CGUIScrollBar() = default;

// Reads the style and rectangle on each call, so nothing has to be updated when the bar is
// resized. Vertical wins when both bits are set; with neither, callers must test the two flags
// before they use the lengths.
CGUIScrollBar::CScrollAxis CGUIScrollBar::Axis() const {
    CScrollAxis axis;
    axis.bVertical = (m_dwStyle & kStyleVertical) != 0;
    axis.bHorizontal = !axis.bVertical && (m_dwStyle & kStyleHorizontal) != 0;
    if (!axis.bVertical && !axis.bHorizontal) return axis;
    axis.nLength = AxisSize(m_rcRect, axis.bVertical);
    const int nBorder = axis.bVertical ? g_GUISkin.m_nScrollArrowBorderH : g_GUISkin.m_nScrollArrowBorderW;
    // An arrow is its two borders and one pixel of centre. With a border of 8 it takes 17 pixels,
    // and a bar of 98 keeps a track of 98 - 34 = 64.
    axis.nArrow = 2 * nBorder + 1;
    axis.nTrack = axis.nLength - 2 * axis.nArrow;
    return axis;
}

// Changes only the coordinate along the axis. nStart is relative to the bar and includes the first
// arrow; it is not limited here, so SetPos and MsgProc keep it on the track themselves.
void CGUIScrollBar::MoveThumbTo(const CScrollAxis& axis, int nStart) {
    CRectangle rc;
    (void)m_Thumb.GetRect(&rc);
    const int nWidth = rc.right - rc.left, nHeight = rc.bottom - rc.top;
    if (axis.bVertical)
        (void)m_Thumb.MoveWindow(rc.left, nStart, nWidth, nHeight);
    else
        (void)m_Thumb.MoveWindow(nStart, rc.top, nWidth, nHeight);
}

int CGUIScrollBar::Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                          CRenderer* pDevice) {
    // Must come before Axis, which reads the style and rectangle stored here. The closing
    // SetRange(0, 0) leaves the new bar disabled until a range at least as long as the bar is set.
    if (CGUIWindow::Create(szName, dwStyle, pRect, pParent, nId) == 0) return 0;
    const int nWidth = m_rcRect.right - m_rcRect.left, nHeight = m_rcRect.bottom - m_rcRect.top;
    const CScrollAxis axis = Axis();
    const int a = axis.nArrow;
    // The thumb fills the track; a bar not longer than its two arrows gets no thumb (a thumb of
    // negative length would lie over the arrows).
    const int nTrackEnd = a + std::max(axis.nTrack, 0);
    if (axis.bVertical) {
        CRectangle rcFirst(0, 0, nWidth, a), rcSecond(0, nHeight - a, nWidth, nHeight);
        CRectangle rcThumb(1, a, nWidth - 1, nTrackEnd);
        (void)m_FirstArrow.Create("", CGUIScrollArrow::kStyleUp, &rcFirst, this, kFirstArrowId, pDevice);
        (void)m_SecondArrow.Create("", CGUIScrollArrow::kStyleDown, &rcSecond, this, kSecondArrowId, pDevice);
        (void)m_Thumb.Create("", CGUIScrollThumb::kStyleVertical, &rcThumb, this, kThumbId, pDevice);
        (void)LoadTexture(pDevice, g_GUISkin.m_VertTrack.file, toolkit::ElementUV(g_GUISkin.m_VertTrack));
    } else if (axis.bHorizontal) {
        CRectangle rcFirst(0, 0, a, nHeight), rcSecond(nWidth - a, 0, nWidth, nHeight);
        CRectangle rcThumb(a, 1, nTrackEnd, nHeight - 1);
        (void)m_FirstArrow.Create("", CGUIScrollArrow::kStyleLeft, &rcFirst, this, kFirstArrowId, pDevice);
        (void)m_SecondArrow.Create("", CGUIScrollArrow::kStyleRight, &rcSecond, this, kSecondArrowId, pDevice);
        (void)m_Thumb.Create("", CGUIScrollThumb::kStyleHorizontal, &rcThumb, this, kThumbId, pDevice);
        (void)LoadTexture(pDevice, g_GUISkin.m_HorzTrack.file, toolkit::ElementUV(g_GUISkin.m_HorzTrack));
    }
    (void)SetRange(0, 0);
    return 1;
}

int CGUIScrollBar::SetRange(int nMinimum, int nMaximum) {
    const CScrollAxis axis = Axis();
    // In 64 bits: a reversed or huge range from a caller cannot overflow.
    const std::int64_t nSpan = static_cast<std::int64_t>(nMaximum) - nMinimum;
    // The content fits, so there is nothing to scroll. The second test catches an empty range on a
    // bar of length 0, which the first lets through. With the range put back to (0, 0), GetPos
    // gives 0 wherever the thumb stands.
    if (nSpan < axis.nLength || nSpan <= 0) {
        (void)Enable(0);
        (void)m_FirstArrow.Enable(0);
        (void)m_SecondArrow.Enable(0);
        (void)m_Thumb.Enable(0);
        m_nMinimum = 0;
        m_nMaximum = 0;
        return 0;
    }
    // Only when coming from disabled, because a list box calls this for every line it adds.
    if (m_nEnabled == 0) {
        (void)m_FirstArrow.Enable(1);
        (void)m_SecondArrow.Enable(1);
        (void)m_Thumb.Enable(1);
        (void)Enable(1);
    }
    m_nMinimum = nMinimum;
    m_nMaximum = nMaximum;
    if (axis.bVertical || axis.bHorizontal) {
        // The thumb takes the same share of the track as the bar's length takes of the range:
        // length 98, range 0 to 300 and track 64 give 98 / 300 * 64 = 20.9, cut to 20.
        const double fLength = static_cast<double>(axis.nLength) / static_cast<double>(nSpan) * axis.nTrack;
        const int nThumb = std::max(0, static_cast<int>(fLength));
        CRectangle rc;
        (void)m_Thumb.GetRect(&rc);
        // Only the length changes. The thumb keeps its start, so GetPos then reads that place
        // against the new range.
        if (axis.bVertical)
            (void)m_Thumb.MoveWindow(rc.left, rc.top, rc.right - rc.left, nThumb);
        else
            (void)m_Thumb.MoveWindow(rc.left, rc.top, nThumb, rc.bottom - rc.top);
    }
    return 1;
}

int CGUIScrollBar::GetRange(int* pMinimum, int* pMaximum) {
    if (pMinimum != nullptr) *pMinimum = m_nMinimum;
    if (pMaximum != nullptr) *pMaximum = m_nMaximum;
    return 1;
}

int CGUIScrollBar::SetPos(int nPosition) {
    const CScrollAxis axis = Axis();
    if (!axis.bVertical && !axis.bHorizontal) return 1;
    // SetRange stores no reversed range, which std::clamp relies on.
    const int nPos = std::clamp(nPosition, m_nMinimum, m_nMaximum);
    int t = 0;
    // An empty range or a track without room leaves the thumb at the start, without dividing.
    if (m_nMaximum != m_nMinimum && axis.nTrack > 0) {
        const float f = static_cast<float>(static_cast<std::int64_t>(nPos) - m_nMinimum) /
                        static_cast<float>(static_cast<std::int64_t>(m_nMaximum) - m_nMinimum);
        // Cut to whole pixels, so GetPos may return a little less than was set: on a 64-pixel
        // track with range 0 to 300, position 15 gives t = 3, which reads back as 14.
        t = static_cast<int>(static_cast<float>(axis.nTrack) * f);
        CRectangle rc;
        (void)m_Thumb.GetRect(&rc);
        const int nThumb = AxisSize(rc, axis.bVertical);
        t = std::max(t, 0);
        // Keeps the thumb's far end on the track. In the same example a 20-pixel thumb set to 300
        // stops at t = 44, and GetPos then gives 44 / 64 * 300 = 206.
        if (t + nThumb > axis.nTrack) t = axis.nTrack - nThumb;
    }
    MoveThumbTo(axis, axis.nArrow + t);
    return 1;
}

int CGUIScrollBar::GetPos() {
    const CScrollAxis axis = Axis();
    if (!axis.bVertical && !axis.bHorizontal) return 0;
    // Without a track there is nothing to divide by, and the position counts as the start of the
    // range.
    if (axis.nTrack <= 0) return m_nMinimum;
    CRectangle rc;
    (void)m_Thumb.GetRect(&rc);
    const double fSpan = static_cast<double>(m_nMaximum) - m_nMinimum;
    const double fOffset = static_cast<double>(AxisStart(rc, axis.bVertical) - axis.nArrow) / axis.nTrack * fSpan;
    // Within the range, and added in 64 bits: the widest range's offset does not fit an int.
    return static_cast<int>(m_nMinimum + static_cast<std::int64_t>(std::clamp(fOffset, 0.0, fSpan)));
}

int CGUIScrollBar::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    // The arrows and the thumb handle the message first; their result is weighed only after the
    // test for a press on the thumb.
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    const CScrollAxis axis = Axis();
    if (!axis.bVertical && !axis.bHorizontal) return nResult;
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    CRectangle rcThumb;
    (void)m_Thumb.GetRect(&rcThumb);
    // The thumb where it lies now on screen (it may have moved since the last drawing).
    const int nLeft = m_rcWindow.left + rcThumb.left, nTop = m_rcWindow.top + rcThumb.top;
    const bool bOnThumb = nLeft <= x && x <= nLeft + (rcThumb.right - rcThumb.left) && nTop <= y &&
                          y <= nTop + (rcThumb.bottom - rcThumb.top);
    // A bar without a track (not longer than its arrows) has nothing to drag.
    if (msg == WM_LBUTTONDOWN && bOnThumb && axis.nTrack > 0) {
        m_Thumb.SetHold(true);
        // Later moves are measured from this point, so the mouse and the thumb's place must be
        // taken together, before the thumb moves.
        g_ScrollDragState = CScrollDragState{x, y, rcThumb.left, rcThumb.top};
        return 2;
    }
    // Stands after the press test, so a press on the thumb starts a drag even when a child has
    // already consumed it.
    if (nResult == 2) return 2;
    if (msg == WM_MOUSEMOVE && m_Thumb.IsHeld()) {
        const CScrollDragState& drag = g_ScrollDragState;
        const int nThumb = AxisSize(rcThumb, axis.bVertical);
        // Start at the press plus the whole mouse travel, not a step from the last move, so
        // limiting the thumb adds no drift. Pressed at y = 200 with the thumb at 17, y = 230 gives
        // 47. With arrow 17, track 64 and thumb 20, y = 260 gives 77, limited to 61; moving back
        // to 230 gives 47 again.
        int nStart = axis.bVertical ? drag.nThumbTop + (y - drag.nMouseY) : drag.nThumbLeft + (x - drag.nMouseX);
        if (nStart < axis.nArrow) nStart = axis.nArrow;
        if (nStart + nThumb > axis.nArrow + axis.nTrack) nStart = axis.nArrow + axis.nTrack - nThumb;
        MoveThumbTo(axis, nStart);
        // Told after the thumb has moved, so GetPos already gives the new position.
        if (m_pParent != nullptr)
            (void)m_pParent->OnCommand(axis.bVertical ? kCommandVScroll : kCommandHScroll, m_nID, GetPos(), 0);
        return 2;
    }
    if (msg == WM_LBUTTONUP && m_Thumb.IsHeld()) {
        // Ends the drag wherever the mouse is; its place only decides whether the thumb is left in
        // the hover or the normal state.
        m_Thumb.SetHold(false);
        (void)m_Thumb.SetButtonState(bOnThumb ? CGUIButton::kButtonHover : CGUIButton::kButtonNormal);
    }
    return nResult;
}

// The bar does not move its own thumb for an arrow click: the size of a step is the parent's
// choice, made by calling SetPos. The parent receives 1 for the first arrow (up or left) and 0 for
// the second; clicks from other ids are ignored.
int CGUIScrollBar::OnCommand(int nKind, int nId, int, int) {
    if (nKind != kCommandClicked || (nId != kFirstArrowId && nId != kSecondArrowId) || m_pParent == nullptr) return 0;
    const int nNotify = (m_dwStyle & kStyleVertical) != 0 ? kCommandVScrollArrow : kCommandHScrollArrow;
    (void)m_pParent->OnCommand(nNotify, m_nID, nId == kFirstArrowId ? 1 : 0, 0);
    return 0;
}
