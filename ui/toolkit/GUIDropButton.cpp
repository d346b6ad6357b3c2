/*
 * Gives a button the drop-button frame and swaps its picture whenever its state changes.
 */
#include "ui/toolkit/GUIDropButton.h"

#include "ui/toolkit/SkinLook.h"

CGUIDropButton::CGUIDropButton() = default;

CGUIDropButton::~CGUIDropButton() = default;

int CGUIDropButton::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                           CRenderer* pDevice) {
    if (CreateFrame(g_GUISkin.m_nDropButtonBorderW, g_GUISkin.m_nDropButtonBorderH, szText, dwStyle, pRect, pParent,
                    nId) == 0)
        return 0;
    (void)toolkit::SetFrameSkin(*this, pDevice, g_GUISkin.m_DropButton[kButtonNormal]);
    return 1;
}

int CGUIDropButton::SetButtonState(int nState) {
    if (nState == m_nButtonState) return 0;
    m_nButtonState = nState;
    // The table's size is kButtonDisabled + 1, which makes the disabled picture the last one; the
    // state is stored even when it lies beyond that.
    toolkit::SetStateSkin(*this, g_GUISkin.m_DropButton, kButtonDisabled + 1, nState);
    return 1;
}
