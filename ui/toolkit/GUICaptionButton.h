#pragma once
// A button of a dialog's title bar: the close look (style 0x100) or the look of maximise and
// minimise (0x200), with the mouse handling of CGUIButton. Main thread only.
#include "ui/toolkit/GUIButton.h"

class CGUICaptionButton : public CGUIButton {
public:
    static constexpr DWORD kStyleCloseLook = 0x100;
    static constexpr DWORD kStyleOtherLook = 0x200;

    CGUICaptionButton();
    ~CGUICaptionButton() override;

    // The frame with the skin's button borders and the normal picture of the style's look; 0 when
    // not created.
    using CGUIButton::Create;  // the base's overloads stay callable
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice) override;
    // 0 for the current state; otherwise stores it; 0 to 3 show the look's picture of the state (a
    // style with neither look an empty picture) and return 1; another state returns 0.
    int SetButtonState(int nState) override;
};
