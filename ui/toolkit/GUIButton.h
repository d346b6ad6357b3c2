#pragma once
// A skinned push button with a centred text: normal, hover, pressed and disabled looks, and a
// click (16, id, 0, 0) told to the parent. The base of every button-like part of the other
// controls. Main thread only.
#include "ui/toolkit/GUIFrameWindow.h"

class CRenderer;

class CGUIButton : public CGUIFrameWindow {
public:
    enum : int { kButtonNormal = 0, kButtonHover = 1, kButtonPressed = 2, kButtonDisabled = 3 };

    CGUIButton();
    ~CGUIButton() override;

    // The mouse: a move inside hovers, outside returns to normal (also from pressed); a press
    // inside presses (2); a release after a press tells the parent (16, id, 0, 0) and hovers when
    // inside, else returns to normal. Disabled or hidden: 1.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The frame, then the text centred both ways in the text colour, in the window's font or the
    // skin's bold one; 3 when hidden.
    int Render(CRenderer* pDevice) override;
    // The base's, then the normal (enabling) or disabled state.
    int Enable(int nEnable) override;

    // The frame with the skin's button borders and the normal picture; 0 when not created.
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice);
    // Each component clamped to 0..255; 1.
    virtual int SetTextColor(int nRed, int nGreen, int nBlue);
    // 0 for the current state; otherwise stores it, shows the state's picture for 0 to 3 (found
    // among the loaded textures, no device) and returns 1.
    virtual int SetButtonState(int nState);

    [[nodiscard]] int GetButtonState() const { return m_nButtonState; }
    [[nodiscard]] int GetTextRed() const { return m_nTextRed; }
    [[nodiscard]] int GetTextGreen() const { return m_nTextGreen; }
    [[nodiscard]] int GetTextBlue() const { return m_nTextBlue; }

protected:
    int m_nButtonState = kButtonNormal;
    int m_nTextRed = 255;
    int m_nTextGreen = 255;
    int m_nTextBlue = 255;
};
