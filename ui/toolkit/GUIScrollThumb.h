#pragma once
// The thumb of a scroll bar: a button with the vertical (style 0x100) or horizontal (0x200) thumb
// look, and a hold flag that the bar sets while it drags the thumb, so the thumb stays pressed
// whatever the mouse does meanwhile. A disabled thumb is not drawn. Main thread only.
#include "ui/toolkit/GUIButton.h"

class CRenderer;

class CGUIScrollThumb : public CGUIButton {
public:
    static constexpr DWORD kStyleVertical = 0x100;
    static constexpr DWORD kStyleHorizontal = 0x200;

    CGUIScrollThumb();
    ~CGUIScrollThumb() override;

    // The button while enabled; a disabled thumb draws nothing and returns 0 (3 when hidden).
    int Render(CRenderer* pDevice) override;
    // The frame with the thumb borders of the orientation (0x100 before 0x200) and its normal
    // picture, loaded with the device. 0 without an orientation (nothing is created) or when the
    // frame is not created, else 1.
    using CGUIButton::Create;  // the base's overloads stay callable
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice) override;
    // 0 for the current state, and while held in the pressed state. Otherwise stores it and shows
    // the orientation's picture of 0 normal, 1 hover or 2 pressed (found among the loaded
    // textures); any other state, 3 included, an empty picture. 1.
    int SetButtonState(int nState) override;

    void SetHold(bool bHold) { m_nHold = bHold ? 1 : 0; }
    [[nodiscard]] bool IsHeld() const { return m_nHold != 0; }

private:
    int m_nHold = 0;
};
