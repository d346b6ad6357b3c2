/*
 * Keeps the position of a vertical scroll bar in the place of its thumb: SetPos turns a position
 * into the thumb's top, GetPos turns the top back into a position, and a drag or wheel step moves
 * the thumb first and then reports GetPos to the parent. SetRange must come before SetPos, because
 * it stores the range both conversions use and gives the thumb the height that SetPos keeps inside
 * the bar. The drag record and the wheel steps are shared by all these bars; the hold flag of each
 * thumb tells whose drag it is.
 */
#include "ui/toolkit/SkinScrollBar.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/script/Script.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {

// The drag and the wheel of the skinned bars: where the drag began (the thumb's left and top),
// and the next wheel step up and down in pixels. Main thread only.
struct CSkinScrollState {
    // A press on a thumb fills this, and moves read it only while that bar's thumb is held, so it
    // needs no reset when a drag ends.
    toolkit::CThumbDrag drag;
    int nWheelUpStep = 0;
    int nWheelDownStep = 0;
};
CSkinScrollState g_SkinScrollState;

// In the 512 x 512 atlas of "tex36".
constexpr int kSkinBarAtlasSide = 512;
constexpr int kTrackX = 274, kTrackY = 341, kTrackW = 16, kTrackH = 21;
constexpr int kUpArrowX = 239, kDownArrowX = 256;
constexpr int kArrowRows[3] = {309, 327, 345};  // normal, hover, pressed

void SetArrowPictures(CImageButton& arrow, const char* szAtlas, int x) {
    for (int nState = 0; nState < 3; ++nState)
        arrow.SetPicture(nState, szAtlas, x, kArrowRows[nState], CSkinScrollBar::kArrowWidth,
                         CSkinScrollBar::kArrowHeight, kSkinBarAtlasSide, kSkinBarAtlasSide);
}

}  // namespace

CSkinScrollBar::CSkinScrollBar() = default;

CSkinScrollBar::~CSkinScrollBar() = default;

// The steps outlive the use of one bar: the next bar would go on at the speed the last one reached
// unless they are zeroed here. The drag record is left alone.
void CSkinScrollBar::ResetWheelSteps() {
    g_SkinScrollState.nWheelUpStep = 0;
    g_SkinScrollState.nWheelDownStep = 0;
}

int CSkinScrollBar::Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                           CRenderer* pDevice) {
    if (CGUIWindow::Create(szName, dwStyle, pRect, pParent, nId) == 0) return 0;
    if ((dwStyle & kStyleVertical) != 0) {
        const int nWidth = m_rcRect.right - m_rcRect.left, nHeight = m_rcRect.bottom - m_rcRect.top;
        const std::string strAtlas = GetScriptString("tex36");
        CRectangle rcThumb(0, 0, nWidth, nHeight);
        (void)m_Thumb.Create("", CSkinScrollThumb::kStyleVertical, &rcThumb, this, kThumbId, pDevice);
        (void)LoadTexture(
            pDevice, strAtlas.c_str(),
            CGUIUVRect(kTrackX, kTrackY, kTrackW, kTrackH, kSkinBarAtlasSide, kSkinBarAtlasSide));
        // The pictures are named before Create, because Create is the call that receives the
        // device.
        SetArrowPictures(m_UpArrow, strAtlas.c_str(), kUpArrowX);
        // Child rectangles count from the bar's top-left corner, so a negative top places the
        // arrow above the bar. For a bar 200 high the down arrow spans 200 to 217.
        CRectangle rcUp(0, -kArrowHeight, kArrowWidth, 0);
        (void)m_UpArrow.Create("", 0, &rcUp, this, kUpArrowId, pDevice);
        SetArrowPictures(m_DownArrow, strAtlas.c_str(), kDownArrowX);
        CRectangle rcDown(0, nHeight, kArrowWidth, nHeight + kArrowHeight);
        (void)m_DownArrow.Create("", 0, &rcDown, this, kDownArrowId, pDevice);
    }
    (void)SetRange(0, 0);
    return 1;
}

int CSkinScrollBar::SetRange(int nMinimum, int nMaximum) {
    const int nLength = BarLength();
    // In 64 bits: a reversed or huge range from a caller cannot overflow. A span of 0 is refused
    // too, so a bar of no height never divides by it.
    const std::int64_t nSpan = static_cast<std::int64_t>(nMaximum) - nMinimum;
    // A span equal to the bar's height is still accepted; the thumb then fills the whole bar.
    if (nSpan < nLength || nSpan <= 0) {
        (void)Enable(0);
        (void)m_Thumb.Enable(0);
        // The refused range is not kept: (0, 0) is what makes SetPos skip its division and GetPos
        // return 0.
        m_nMinimum = 0;
        m_nMaximum = 0;
        return 0;
    }
    if (m_nEnabled == 0) {
        (void)m_Thumb.Enable(1);
        (void)Enable(1);
    }
    m_nMinimum = nMinimum;
    m_nMaximum = nMaximum;
    CRectangle rc;
    (void)m_Thumb.GetRect(&rc);
    // The visible share of the content, applied to the bar: a bar of 200 over a range of 0 to 800
    // gives 200 / 800 x 200 = 50. Only the height changes; the top stays, so GetPos can give
    // another position than before until SetPos is called.
    const double fHeight = static_cast<double>(nLength) / static_cast<double>(nSpan) * nLength;
    (void)m_Thumb.MoveWindow(rc.left, rc.top, rc.right - rc.left, std::max(0, static_cast<int>(fHeight)));
    return 1;
}

// For a disabled bar this gives 0 and 0, not the range the caller last asked for.
int CSkinScrollBar::GetRange(int* pMinimum, int* pMaximum) {
    if (pMinimum != nullptr) *pMinimum = m_nMinimum;
    if (pMaximum != nullptr) *pMaximum = m_nMaximum;
    return 1;
}

// Does not limit nTop: each caller brings it inside the bar first.
void CSkinScrollBar::MoveThumbTop(int nTop) {
    CRectangle rc;
    (void)m_Thumb.GetRect(&rc);
    (void)m_Thumb.MoveWindow(rc.left, nTop, rc.right - rc.left, rc.bottom - rc.top);
}

int CSkinScrollBar::SetPos(int nPosition) {
    int nTop = 0;
    // A disabled bar stores the range (0, 0): the thumb goes to the top without dividing by it.
    if (m_nMaximum > m_nMinimum) {
        const int nLength = BarLength();
        const int nPos = std::clamp(nPosition, m_nMinimum, m_nMaximum);
        const double f =
            (static_cast<double>(nPos) - m_nMinimum) / (static_cast<double>(m_nMaximum) - m_nMinimum);
        // With a bar of 200 and a range of 0 to 800, position 400 gives a top of 100. Position 401
        // gives 100 as well, so GetPos can return slightly less than was set.
        nTop = std::max(0, static_cast<int>(f * nLength));
        CRectangle rc;
        (void)m_Thumb.GetRect(&rc);
        const int nThumb = rc.bottom - rc.top;
        // The thumb's bottom stops at the bar's end, which limits what GetPos can return. With the
        // same bar and a thumb of 50, position 700 asks for top 175 but gets 150, and GetPos then
        // gives 600, the range less the visible height.
        if (nTop + nThumb > nLength) nTop = nLength - nThumb;
    }
    MoveThumbTop(nTop);
    return 1;
}

int CSkinScrollBar::GetPos() {
    const int nLength = BarLength();
    if (nLength <= 0) return m_nMinimum;
    CRectangle rc;
    (void)m_Thumb.GetRect(&rc);
    // Subtracted as doubles, since the difference of two far-apart ints can overflow an int.
    const double fSpan = static_cast<double>(m_nMaximum) - m_nMinimum;
    const double fOffset = static_cast<double>(rc.top) / nLength * fSpan;
    // Within the range, and added in 64 bits: the widest range's offset does not fit an int.
    return static_cast<int>(m_nMinimum +
                            static_cast<std::int64_t>(std::clamp(std::trunc(fOffset), 0.0, fSpan)));
}

int CSkinScrollBar::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // Returns before the base's routing, so the thumb and the arrows get no message either.
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    CRectangle rcThumb;
    (void)m_Thumb.GetRect(&rcThumb);
    const int nThumbHeight = rcThumb.bottom - rcThumb.top;
    // The thumb where it lies now on screen (it may have moved since the last drawing).
    const CRectangle rcOnScreen = toolkit::PartOnScreen(m_rcWindow, rcThumb);
    const bool bOnThumb = toolkit::IsInRect(rcOnScreen, x, y);
    const CRectangle rcGrab(rcOnScreen.left - kGrabMargin, rcOnScreen.top, rcOnScreen.right + kGrabMargin,
                            rcOnScreen.bottom);
    const int nLength = BarLength();
    // Tested before the parts' result is looked at, so the press starts a drag even when a part
    // has already consumed it.
    if (msg == WM_LBUTTONDOWN && toolkit::IsInRect(rcGrab, x, y)) {
        m_Thumb.SetHold(true);
        g_SkinScrollState.drag = toolkit::CThumbDrag{x, y, rcThumb.left, rcThumb.top};
        return 2;
    }
    if (nResult == 2) return 2;
    if (msg == WM_MOUSEMOVE && m_Thumb.IsHeld()) {
        // Counted from where the drag began, not from the last move: a press at y 300 with the top
        // at 40 puts the top at 65 when the mouse is at 325. A mouse that runs past the end and
        // comes back therefore meets the thumb at the same grip point.
        int nNewTop = g_SkinScrollState.drag.nEdgeB + (y - g_SkinScrollState.drag.nMouseY);
        if (nNewTop < 0) nNewTop = 0;
        if (nNewTop + nThumbHeight > nLength) nNewTop = nLength - nThumbHeight;
        MoveThumbTop(nNewTop);
        // Sent after the thumb has moved, because GetPos reads the thumb.
        if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandVScroll, m_nID, GetPos(), 0);
        return 2;
    }
    if (msg == WM_LBUTTONUP && m_Thumb.IsHeld()) {
        // The hold must go first: a held thumb refuses to leave the pressed state, and the new
        // look would be lost.
        m_Thumb.SetHold(false);
        (void)m_Thumb.SetButtonState(bOnThumb ? CGUIButton::kButtonHover : CGUIButton::kButtonNormal);
        return nResult;
    }
    if (msg == WM_MOUSEWHEEL) {
        // Any delta counts as one step; its sign gives the direction.
        const auto nDelta = static_cast<std::int16_t>((static_cast<std::uint64_t>(wParam) >> 16) & 0xFFFFu);
        int nNewTop = rcThumb.top;
        if (nDelta > 0) {
            // A turn of direction clears the other step, so scrolling back starts slowly again.
            // From top 100, three downward messages give 100, 105 and 115.
            g_SkinScrollState.nWheelDownStep = 0;
            nNewTop -= g_SkinScrollState.nWheelUpStep;
            if (nNewTop < 0)
                nNewTop = 0;
            else
                g_SkinScrollState.nWheelUpStep += kWheelAcceleration;
        } else {
            g_SkinScrollState.nWheelUpStep = 0;
            nNewTop += g_SkinScrollState.nWheelDownStep;
            // At the end the thumb is set flush and the step keeps its size instead of growing.
            if (nNewTop + nThumbHeight > nLength)
                nNewTop = nLength - nThumbHeight;
            else
                g_SkinScrollState.nWheelDownStep += kWheelAcceleration;
        }
        MoveThumbTop(nNewTop);
        if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandVScroll, m_nID, GetPos(), 0);
        return 2;
    }
    return nResult;
}

// The arrows are children of the bar, so their clicks arrive here and are passed on under the
// bar's own id. How far to scroll is left to the parent.
int CSkinScrollBar::OnCommand(int nKind, int nId, int, int) {
    if (nKind != kCommandClicked || (nId != kUpArrowId && nId != kDownArrowId) || m_pParent == nullptr)
        return 0;
    // Only the vertical form has arrows.
    (void)m_pParent->OnCommand(kCommandVScrollArrow, m_nID, nId == kUpArrowId ? 1 : 0, 0);
    return 0;
}
