/*
 * Gives the scroll bar's thumb its look and makes its pressed state stick during a drag. The
 * orientation bits pick a picture set and matching borders once in Create, and each state change
 * reads them again from the stored style. Drawing is left to the button base.
 */
#include "ui/toolkit/GUIScrollThumb.h"

#include "ui/toolkit/SkinLook.h"

namespace {

// The pictures of the thumb's orientation (normal, hover, pressed); null without one.
const CSkinElement* ThumbLook(DWORD dwStyle) {
    if ((dwStyle & CGUIScrollThumb::kStyleVertical) != 0) return g_GUISkin.m_VertThumb;
    if ((dwStyle & CGUIScrollThumb::kStyleHorizontal) != 0) return g_GUISkin.m_HorzThumb;
    return nullptr;
}

}  // namespace

CGUIScrollThumb::CGUIScrollThumb() = default;

CGUIScrollThumb::~CGUIScrollThumb() = default;

int CGUIScrollThumb::Render(CRenderer* pDevice) {
    if (m_nEnabled == 0) return 0;
    return CGUIButton::Render(pDevice);
}

int CGUIScrollThumb::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                            CRenderer* pDevice) {
    const CSkinElement* pLook = ThumbLook(dwStyle);
    if (pLook == nullptr) return 0;
    // The chosen picture set decides the borders, so both follow ThumbLook's precedence: style
    // 0x300 gets the vertical pictures and the vertical borders.
    const bool bVertical = pLook == g_GUISkin.m_VertThumb;
    const int nBorderW = bVertical ? g_GUISkin.m_nVertThumbBorderW : g_GUISkin.m_nHorzThumbBorderW;
    const int nBorderH = bVertical ? g_GUISkin.m_nVertThumbBorderH : g_GUISkin.m_nHorzThumbBorderH;
    if (CreateFrame(nBorderW, nBorderH, szText, dwStyle, pRect, pParent, nId) == 0) return 0;
    (void)toolkit::SetFrameSkin(*this, pDevice, pLook[0]);
    return 1;
}

int CGUIScrollThumb::SetButtonState(int nState) {
    if (nState == m_nButtonState) return 0;
    // The hold must be cleared before the state is set on release, or the thumb stays pressed.
    if (m_nHold != 0 && m_nButtonState == kButtonPressed) return 0;
    m_nButtonState = nState;
    toolkit::SetStateSkin(*this, ThumbLook(m_dwStyle), kButtonPressed + 1, nState);
    return 1;
}
