#pragma once
// The thumb of a slider: a button with the skin's slider-thumb look and a hold flag that the
// slider sets while it drags the thumb, so the thumb stays pressed whatever the mouse does
// meanwhile. A disabled thumb is not drawn. Main thread only.
#include "ui/toolkit/GUIButton.h"

class CRenderer;

class CGUISliderThumb : public CGUIButton {
public:
    CGUISliderThumb();
    ~CGUISliderThumb() override;

    // The button while enabled; a disabled thumb draws nothing and returns 0 (3 when hidden).
    int Render(CRenderer* pDevice) override;
    // The frame with the skin's slider-thumb borders and its normal picture, loaded with the
    // device. 0 when the frame is not created, else 1.
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice) override;
    // 0 for the current state, and while held in the pressed state. Otherwise stores it and shows
    // the picture of 0 normal, 1 hover or 2 pressed (found among the loaded textures); any other
    // state, 3 included, an empty picture. 1.
    int SetButtonState(int nState) override;

    void SetHold(bool bHold) { m_nHold = bHold ? 1 : 0; }
    [[nodiscard]] bool IsHeld() const { return m_nHold != 0; }

private:
    int m_nHold = 0;
};
