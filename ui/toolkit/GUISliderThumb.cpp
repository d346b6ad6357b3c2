/*
 * Dresses the slider's thumb in the skin's pictures, one for each button state. The held-thumb
 * base decides whether a state change goes through, and only then is the picture swapped.
 */
#include "ui/toolkit/GUISliderThumb.h"

#include "ui/toolkit/SkinLook.h"

CGUISliderThumb::CGUISliderThumb() = default;

CGUISliderThumb::~CGUISliderThumb() = default;

int CGUISliderThumb::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent,
                            int nId, CRenderer* pDevice) {
    if (CreateFrame(g_GUISkin.m_nSliderThumbBorderW, g_GUISkin.m_nSliderThumbBorderH, szText, dwStyle, pRect,
                    pParent, nId) == 0)
        return 0;
    (void)toolkit::SetFrameSkin(*this, pDevice, g_GUISkin.m_SliderThumb[0]);
    return 1;
}

int CGUISliderThumb::SetButtonState(int nState) {
    if (KeepsState(nState)) return 0;
    m_nButtonState = nState;
    // kButtonPressed + 1 is 3, the number of pictures for states 0 to 2.
    toolkit::SetStateSkin(*this, g_GUISkin.m_SliderThumb, kButtonPressed + 1, nState);
    return 1;
}
