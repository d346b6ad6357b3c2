#pragma once
// The toolkit's movable dialog: a frame window with a title bar that drags it, a caption in the
// headline font and up to three caption buttons (close, maximise, minimise). The skin follows the
// focus. The debug console derives from it. Main thread only.
#include "ui/toolkit/GUICaptionButton.h"
#include "ui/toolkit/GUIFrameWindow.h"

class CRenderer;

class CGUIDialog : public CGUIFrameWindow {
public:
    static constexpr DWORD kStyleMinimiseButton = 0x10;
    static constexpr DWORD kStyleMaximiseButton = 0x20;
    static constexpr DWORD kStyleCloseButton = 0x40;  // a close button in the title bar
    static constexpr DWORD kStyleNoDrag = 0x80;
    static constexpr int kCloseButtonId = 10;
    static constexpr int kMaximiseButtonId = 20;
    static constexpr int kMinimiseButtonId = 30;

    CGUIDialog();
    // Ends a drag in progress (the shared drag state keeps no window, so it is simply cleared).
    ~CGUIDialog() override;

    // The caption buttons and the children first; then a left press in the title bar of a focused
    // dialog without 0x80 starts the drag (2), every other left press and every left release ends
    // it, and a move during the drag moves the dialog by the mouse's motion (2). A message inside
    // the dialog that nothing consumed is consumed (2). Disabled or hidden: 1.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The frame and the children, then the caption; 3 when hidden.
    int Render(CRenderer* pDevice) override;
    // The base's, then the focused or unfocused picture (found among the loaded textures).
    int SetFocus(bool bFocus) override;
    // A click of the close button hides the dialog; maximise and minimise do nothing. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The frame with the skin's dialog borders and unfocused picture (loaded with the device), then
    // the caption buttons the style asks for, right to left from 6 pixels inside the top right
    // corner, 2 pixels apart. 0 when the frame is not created (nothing else is), else 1.
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szCaption, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pRenderer);

    [[nodiscard]] CGUICaptionButton& GetMinimiseButton() { return m_MinimiseButton; }
    [[nodiscard]] CGUICaptionButton& GetMaximiseButton() { return m_MaximiseButton; }
    [[nodiscard]] CGUICaptionButton& GetCloseButton() { return m_CloseButton; }

private:
    CGUICaptionButton m_MinimiseButton;
    CGUICaptionButton m_MaximiseButton;
    CGUICaptionButton m_CloseButton;
};

// The drag state all dialogs share (one dialog is dragged at a time). Main thread only.
struct CDialogDrag {
    bool bDragging = false;
    int x = 0;
    int y = 0;
};
namespace GUI {
// The toolkit's one drag record.
CDialogDrag& GetDialogDrag();
// Ends any drag.
void ClearDialogDrag();
}  // namespace GUI
