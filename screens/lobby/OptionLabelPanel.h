#pragma once
// The options screen's captions: a mouse-transparent window without a background inside the
// options screen that draws, for the selected tab, the caption of each control of that page 20
// pixels above the control's top-left corner (white, the skin's normal font). It keeps nothing of
// its own: the screen that holds it (its parent, a COptionDlg) gives the tab, the controls and the
// texts. Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class COptionLabelPanel : public CGUIWindow {
public:
    static constexpr int kLabelLift = 20;  // pixels above the control's top
    static constexpr DWORD kLabelFormat = 0x248;

    COptionLabelPanel();
    ~COptionLabelPanel() override;

    // The base's; 3 when hidden. Otherwise, between GUI::BeginText and GUI::EndText, the selected
    // tab's captions at (control's screen left, control's screen top - 20); nothing more without an
    // options screen as the parent or without the skin's normal font. The base's result.
    int Render(CRenderer* pDevice) override;
};
