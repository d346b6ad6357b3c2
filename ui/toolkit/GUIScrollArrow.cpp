/*
 * Picks a scroll arrow's pictures from the skin by the direction bit in its style; Create shows
 * the first of them and SetButtonState changes the picture with the button's state.
 */
#include "ui/toolkit/GUIScrollArrow.h"

#include "ui/toolkit/SkinLook.h"

namespace {

// The direction's pictures (normal, hover, pressed, disabled); null when the style names none.
const CSkinElement* ArrowLook(DWORD dwStyle) {
    // The bits are tested in this order and the first match wins: 0x3000, down and up together,
    // shows down.
    if ((dwStyle & CGUIScrollArrow::kStyleDown) != 0) return g_GUISkin.m_DownArrow;
    if ((dwStyle & CGUIScrollArrow::kStyleUp) != 0) return g_GUISkin.m_UpArrow;
    if ((dwStyle & CGUIScrollArrow::kStyleLeft) != 0) return g_GUISkin.m_LeftArrow;
    if ((dwStyle & CGUIScrollArrow::kStyleRight) != 0) return g_GUISkin.m_RightArrow;
    return nullptr;
}

}  // namespace

CGUIScrollArrow::CGUIScrollArrow() = default;

CGUIScrollArrow::~CGUIScrollArrow() = default;

int CGUIScrollArrow::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                            CRenderer* pDevice) {
    if (CreateFrame(g_GUISkin.m_nScrollArrowBorderW, g_GUISkin.m_nScrollArrowBorderH, szText, dwStyle, pRect, pParent,
                    nId) == 0)
        return 0;
    const CSkinElement* pLook = ArrowLook(dwStyle);
    // Used when the style names no direction, since there is then no array to index.
    const CSkinElement empty;
    (void)toolkit::SetFrameSkin(*this, pDevice, pLook != nullptr ? pLook[0] : empty);
    return 1;
}

int CGUIScrollArrow::SetButtonState(int nState) {
    // An unchanged state skips the texture lookup below.
    if (nState == m_nButtonState) return 0;
    m_nButtonState = nState;
    toolkit::SetStateSkin(*this, ArrowLook(m_dwStyle), kButtonDisabled + 1, nState);
    return 1;
}
