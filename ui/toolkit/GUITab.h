#pragma once
// One header of a tab control: a skinned frame with its text, normal (0), hover (1) or selected
// (2). The selected tab is grown by 2 pixels to the left, the right and the top, its bottom kept,
// so it stands out of the row. A press selects it and tells the parent (1024, the tab's id, 0, 0);
// the release is not looked at. Main thread only.
#include "ui/toolkit/GUIFrameWindow.h"

class CRenderer;

class CGUITab : public CGUIFrameWindow {
public:
    enum : int { kTabNormal = 0, kTabHover = 1, kTabSelected = 2 };
    static constexpr int kGrowth = 2;

    CGUITab();
    ~CGUITab() override;

    // Disabled or hidden: 1. The base's routing (r), then: a move outside returns a tab that is
    // not selected to normal, a move inside hovers a normal tab (r); a left press inside selects
    // it, tells the parent and is consumed (2). Otherwise r.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The frame, then the text centred in white in the window's font or the skin's bold one; 3
    // when hidden.
    int Render(CRenderer* pDevice) override;

    // The frame with the skin's tab borders and the normal picture, loaded with the device. 0 when
    // the frame is not created, else 1.
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice);

    // 0 for the current state. Entering state 2 grows the tab, leaving it shrinks it back; then the
    // state is stored and, for 0 to 2, its picture shown (found among the loaded textures). 1.
    int SetTabState(int nState);
    [[nodiscard]] int GetTabState() const { return m_nTabState; }

private:
    int m_nTabState = kTabNormal;
};
