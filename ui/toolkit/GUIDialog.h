#pragma once
// The toolkit's dialog window: a framed window with a title bar (base of the debug console).
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CGUIDialog : public CGUIWindow {
public:
    static constexpr DWORD kStyleCloseButton = 0x40;  // a close button in the title bar

    CGUIDialog();
    ~CGUIDialog() override;

    // Non-zero on success. The renderer loads the dialog's skin.
    int Create(const char* szCaption, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pRenderer);
    // The title-bar drag, its buttons, then its children; 0, 1 or 2 as CGUIWindow::MsgProc.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
