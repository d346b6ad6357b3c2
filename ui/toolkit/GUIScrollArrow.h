#pragma once
// An arrow button at one end of a scroll bar; its style names the direction it shows: 0x1000 down,
// 0x2000 up, 0x4000 left, 0x8000 right. Main thread only.
#include "ui/toolkit/GUIButton.h"

class CRenderer;

class CGUIScrollArrow : public CGUIButton {
public:
    static constexpr DWORD kStyleDown = 0x1000;
    static constexpr DWORD kStyleUp = 0x2000;
    static constexpr DWORD kStyleLeft = 0x4000;
    static constexpr DWORD kStyleRight = 0x8000;

    CGUIScrollArrow();
    ~CGUIScrollArrow() override;

    // The frame with the scroll-arrow borders and the normal picture of the direction (an empty one
    // when the style names none), loaded with the device. 0 when the frame is not created, else 1.
    using CGUIButton::Create;  // the base's overloads stay callable
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice) override;
    // 0 for the current state; otherwise stores it and shows the direction's picture of the state
    // (0 to 3, found among the loaded textures), an empty picture for any other state. 1.
    int SetButtonState(int nState) override;
};
