/*
 * Builds and draws text labels, framed or bare. The style given to Create decides whether a frame
 * picture is loaded, and Render reads the stored style again for the text's inset and format.
 */
#include "ui/toolkit/GUIStatic.h"

#include "ui/font/GUIFont.h"
#include "ui/toolkit/SkinLook.h"

namespace {
constexpr int kFramedTextInset = 10;
constexpr DWORD kStaticShadowColour = 0xFF4C5844u;
constexpr int kStaticRed = 216, kStaticGreen = 222, kStaticBlue = 211;
}  // namespace

DWORD StaticTextFormat(DWORD dwStyle) {
    const DWORD a = (dwStyle & CGUIStatic::kStyleCentre) != 0 ? 0x20u : 0x08u;
    // The framed branch is tested first, so kStyleNoVCentre has no effect with a frame: style
    // 0x500 gives 0x108, as 0x100 does.
    if ((dwStyle & CGUIStatic::kStyleFramed) != 0)
        return (dwStyle & CGUIStatic::kStyleFramedVCentre) != 0 ? (0x140u | a) : (0x100u | a);
    if ((dwStyle & CGUIStatic::kStyleNoVCentre) != 0) return 0x200u | a;
    return (dwStyle & CGUIStatic::kStyleCentre) != 0 ? 0x260u : 0x248u;
}

CGUIStatic::CGUIStatic() = default;

CGUIStatic::~CGUIStatic() = default;

int CGUIStatic::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice) {
    const bool bFramed = (dwStyle & kStyleFramed) != 0;
    const DWORD dwFrameStyle = dwStyle | kStyleMouseTransparent | (bFramed ? 0u : kStyleNoBackground);
    if (CreateFrame(g_GUISkin.m_nStaticBorderW, g_GUISkin.m_nStaticBorderH, szText, dwFrameStyle, pRect, pParent, nId) ==
        0)
        return 0;
    if (bFramed) (void)toolkit::SetFrameSkin(*this, pDevice, g_GUISkin.m_StaticFrame);
    return 1;
}

int CGUIStatic::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    // A copy, so that the inset does not move the window's own rectangle. Only the left edge moves
    // in: a frame from 0 to 100 leaves 10 to 100 for the text.
    CRectangle rc = m_rcWindow;
    if ((m_dwStyle & kStyleFramed) != 0) rc.left += kFramedTextInset;
    CGUIFont* pFont = toolkit::ControlFont(*this);
    // The font may be the skin's bold one, which other controls draw with too, so the colour is
    // set at every draw. It stays on the font afterwards.
    if (pFont != nullptr) pFont->SetShadowColor(kStaticShadowColour);
    toolkit::DrawControlText(pDevice, &rc, m_szText, pFont, kStaticRed, kStaticGreen, kStaticBlue,
                             StaticTextFormat(m_dwStyle));
    return nResult;
}
