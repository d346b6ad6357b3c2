#pragma once
// A check box: a small skinned box and a label beside it. A click on the box toggles it and tells
// the parent (32, id, 1 checked or 0 unchecked, 0); the label does not react. Check states 0 to 3
// are checked (normal, hover, pressed, disabled), 10 to 13 unchecked. Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CGUICheckBox : public CGUIWindow {
public:
    enum : int {
        kCheckedNormal = 0,
        kCheckedHover = 1,
        kCheckedPressed = 2,
        kCheckedDisabled = 3,
        kUncheckedNormal = 10,
        kUncheckedHover = 11,
        kUncheckedPressed = 12,
        kUncheckedDisabled = 13,
    };

    CGUICheckBox();
    ~CGUICheckBox() override;

    // The mouse over the box alone (bounds included): hover, press, and a release after a press
    // toggles and notifies; a move or release outside returns to the normal state of its half.
    // Disabled or hidden: 1.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The background and the box, then the label right of the box in (216, 222, 211); 3 when hidden.
    int Render(CRenderer* pDevice) override;
    // The base's, then the normal (enabling) or disabled state of the current half. 1.
    int Enable(int nEnable) override;

    // The window (no background) and the box (the caller's style, (0, 2) to the skin's box size,
    // the check box's id) with the unchecked-normal picture loaded with the device. 0 when either
    // is not created.
    using CGUIWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice);
    // 0 on a disabled box; otherwise moves to the other half when the check differs (no
    // notification) and returns 1.
    virtual int SetCheck(int nCheck);
    // 1 when checked (state below 10).
    virtual int IsChecked();
    // 0 for the current state; otherwise stores it; one of the eight states shows its picture in
    // the box (found among the loaded textures) and returns 1, another returns 0.
    virtual int SetCheckState(int nState);

    [[nodiscard]] int GetCheckState() const { return m_nCheckState; }
    [[nodiscard]] CGUIWindow& GetBox() { return m_Box; }

private:
    CGUIWindow m_Box;
    int m_nCheckState = kUncheckedNormal;
};
