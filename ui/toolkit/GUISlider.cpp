#include "ui/toolkit/GUISlider.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/services/GUI.h"
#include "ui/font/GUIText.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {

// The drag of the sliders: the mouse position and the thumb's parent-relative left and right at
// the press. Main thread only.
toolkit::CThumbDrag g_SliderDragState;

constexpr int kSliderTrackHeight = 4;
constexpr int kSliderThumbAbove = 6;  // the thumb's top above the track's
constexpr int kSliderThumbHeight = 16;
constexpr int kSliderTickTop = 10;  // the marks' span below the track's top
constexpr int kSliderTickBottom = 14;

int SliderTrackTop(int nHeight) {
    return (nHeight - kSliderTrackHeight) / 2;
}

}  // namespace

CGUISlider::CGUISlider() = default;

CGUISlider::~CGUISlider() = default;

int CGUISlider::Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice) {
    if (CGUIWindow::Create(szName, dwStyle | kStyleNoBackground, pRect, pParent, nId) == 0) return 0;
    const int nWidth = m_rcRect.right - m_rcRect.left;
    const int g = SliderTrackTop(m_rcRect.bottom - m_rcRect.top);
    CRectangle rcTrack(0, g, nWidth, g + kSliderTrackHeight);
    if (m_Track.CreateFrame(g_GUISkin.m_nSliderTrackBorderW, g_GUISkin.m_nSliderTrackBorderH, "",
                            kStyleMouseTransparent, &rcTrack, this, kTrackId) == 0)
        return 0;
    (void)toolkit::SetFrameSkin(m_Track, pDevice, g_GUISkin.m_SliderTrack);
    CRectangle rcThumb(-kThumbHalf, g - kSliderThumbAbove, kThumbHalf,
                       g - kSliderThumbAbove + kSliderThumbHeight);
    return m_Thumb.Create("", 0, &rcThumb, this, kThumbId, pDevice) != 0 ? 1 : 0;
}

void CGUISlider::SetRange(int nMinimum, int nMaximum) {
    m_nMinimum = nMinimum;
    m_nMaximum = nMaximum;
}

double CGUISlider::PlaceOf(int nValue) const {
    // An empty range has no scale: every value sits at the left end, without dividing by zero.
    if (m_nMaximum == m_nMinimum) return 0.0;
    const double fSpan = static_cast<double>(m_nMaximum) - m_nMinimum;
    return (static_cast<double>(nValue) - m_nMinimum) / fSpan * (m_rcRect.right - m_rcRect.left);
}

int CGUISlider::GetPos() {
    const int nWidth = m_rcRect.right - m_rcRect.left;
    if (nWidth == 0 || m_nMaximum == m_nMinimum) return m_nMinimum;
    CRectangle rc;
    (void)m_Thumb.GetRect(&rc);
    const double fSpan = static_cast<double>(m_nMaximum) - m_nMinimum;
    const double fValue = static_cast<double>(rc.left + kThumbHalf) / nWidth * fSpan + m_nMinimum;
    // Kept within the range: the int conversion of a value past it would be undefined.
    const double fLow = std::min<double>(m_nMinimum, m_nMaximum),
                 fHigh = std::max<double>(m_nMinimum, m_nMaximum);
    return static_cast<int>(std::trunc(std::clamp(fValue, fLow, fHigh)));
}

int CGUISlider::SetPos(int nValue) {
    if (nValue < m_nMinimum || nValue > m_nMaximum) return 0;
    CRectangle rc;
    (void)m_Thumb.GetRect(&rc);
    const int nCentre = static_cast<int>(std::trunc(PlaceOf(nValue)));
    (void)m_Thumb.MoveWindow(nCentre - kThumbHalf, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    return 1;
}

int CGUISlider::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    CRectangle rcThumb;
    (void)m_Thumb.GetRect(&rcThumb);
    const int nThumbWidth = rcThumb.right - rcThumb.left, nThumbHeight = rcThumb.bottom - rcThumb.top;
    // The thumb where it lies now on screen (it may have moved since the last drawing).
    const bool bOnThumb = toolkit::IsInRect(toolkit::PartOnScreen(m_rcWindow, rcThumb), x, y);
    if (msg == WM_LBUTTONDOWN && bOnThumb) {
        m_Thumb.SetHold(true);
        g_SliderDragState = toolkit::CThumbDrag{x, y, rcThumb.left, rcThumb.right};
        return 2;
    }
    if (nResult == 2) return 2;
    if (msg == WM_MOUSEMOVE && m_Thumb.IsHeld()) {
        const int nWidth = m_rcRect.right - m_rcRect.left;
        // The centre stays within 0 to W; written without std::clamp, whose bounds may cross for a
        // slider narrower than its thumb.
        const std::int64_t nWanted =
            static_cast<std::int64_t>(g_SliderDragState.nEdgeA) + (x - g_SliderDragState.nMouseX);
        const std::int64_t nHighest = static_cast<std::int64_t>(nWidth) + kThumbHalf - nThumbWidth;
        const auto nNewLeft =
            static_cast<int>(std::max<std::int64_t>(-kThumbHalf, std::min(nWanted, nHighest)));
        (void)m_Thumb.MoveWindow(nNewLeft, rcThumb.top, nThumbWidth, nThumbHeight);
        if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandSliderDrag, m_nID, GetPos(), 0);
        return 2;
    }
    if (msg == WM_LBUTTONUP && m_Thumb.IsHeld()) {
        m_Thumb.SetHold(false);
        (void)m_Thumb.SetButtonState(bOnThumb ? CGUIButton::kButtonHover : CGUIButton::kButtonNormal);
        if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandSliderReleased, m_nID, GetPos(), 0);
    }
    return nResult;
}

int CGUISlider::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    if (m_TickValues.empty()) return nResult;
    const int g = SliderTrackTop(m_rcWindow.bottom - m_rcWindow.top);
    (void)GUI::BeginText(pDevice);
    for (const int nValue : m_TickValues) {
        // Ticks of values outside the range fall outside the slider; kept within int's range.
        const double fX = std::clamp(std::trunc(PlaceOf(nValue) + m_rcWindow.left), -1.0e9, 1.0e9);
        const int x = static_cast<int>(fX);
        (void)GUI::MoveTo(pDevice, x, m_rcWindow.top + g + kSliderTickTop);
        (void)GUI::LineTo(pDevice, x, m_rcWindow.top + g + kSliderTickBottom, kTickColour);
    }
    GUI::EndText(pDevice);
    return nResult;
}

int CGUISlider::OnCommand(int nKind, int nId, int a, int b) {
    return CGUIWindow::OnCommand(nKind, nId, a, b);
}
