#pragma once
// The button at the right end of a combo box that opens its list. Main thread only.
#include "ui/toolkit/GUIButton.h"

class CRenderer;

class CGUIDropButton : public CGUIButton {
public:
    CGUIDropButton();
    ~CGUIDropButton() override;

    // The frame with the drop-button borders and its normal picture, loaded with the device. 0 when
    // the frame is not created, else 1.
    using CGUIButton::Create;  // the base's overloads stay callable
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice) override;
    // 0 for the current state; otherwise stores it and shows the drop button's picture of the state
    // (0 to 3, found among the loaded textures), an empty picture for any other state. 1.
    int SetButtonState(int nState) override;
};
