#include "ui/toolkit/GUICaptionButton.h"

#include "ui/toolkit/SkinLook.h"

namespace {

// The look's pictures (normal, hover, pressed, disabled): 0x100 first; null for neither.
const CSkinElement* CaptionLook(DWORD dwStyle) {
    if ((dwStyle & CGUICaptionButton::kStyleCloseLook) != 0) return g_GUISkin.m_CloseButton;
    if ((dwStyle & CGUICaptionButton::kStyleOtherLook) != 0) return g_GUISkin.m_CaptionButton;
    return nullptr;
}

}  // namespace

CGUICaptionButton::CGUICaptionButton() = default;

CGUICaptionButton::~CGUICaptionButton() = default;

int CGUICaptionButton::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                              CRenderer* pDevice) {
    if (CreateFrame(g_GUISkin.m_nButtonBorderW, g_GUISkin.m_nButtonBorderH, szText, dwStyle, pRect, pParent, nId) == 0)
        return 0;
    if (const CSkinElement* pLook = CaptionLook(dwStyle)) (void)toolkit::SetFrameSkin(*this, pDevice, pLook[0]);
    return 1;
}

int CGUICaptionButton::SetButtonState(int nState) {
    if (nState == m_nButtonState) return 0;
    m_nButtonState = nState;
    if (nState < 0 || nState > 3) return 0;
    const CSkinElement* pLook = CaptionLook(m_dwStyle);
    // A caption button always has one of the looks; without, its pieces get an empty picture.
    const CSkinElement empty;
    (void)toolkit::SetFrameSkin(*this, nullptr, pLook != nullptr ? pLook[nState] : empty);
    return 1;
}
