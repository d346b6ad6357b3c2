#pragma once
// The one tooltip window of the program (g_ToolTipWnd): a small skinned frame with a text. An
// image or tab button puts its text in with SetToolTip, places the window next to the pointer and
// shows it; the button hides it again when the pointer leaves, when the button is pressed or
// hidden, and the tooltip hides itself at its next frame once the button or one of the button's
// ancestors is no longer visible. It never takes the mouse. Main thread only.
#include "ui/toolkit/GUIFrameWindow.h"

class CRenderer;

class CToolTipWnd : public CGUIFrameWindow {
public:
    static constexpr int kId = 50000;
    static constexpr int kBorder = 5;       // the frame's border, also the text's inset
    static constexpr int kWrapWidth = 200;  // texts at least this wide wrap into lines of it
    static constexpr int kTextBufferSize = 512;

    CToolTipWnd();
    // Lets the owner go: its mark no longer says it owns a tooltip that is gone.
    ~CToolTipWnd() override;

    // Disabled or hidden: 1; otherwise the base's routing (the window is mouse-transparent).
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The frame; 3 when hidden. Hides itself (SetState(0), nothing more drawn) when the owner or
    // any ancestor of the owner is not visible; otherwise draws the text 5 pixels inside the
    // window in black, format 0x200, with the window's font or else the skin's normal font.
    int Render(CRenderer* pDevice) override;
    // State 0 empties the text and lets the owner go; then the base's SetState. 1.
    int SetState(int nState) override;

    // Creates the frame (borders 5, style 3: mouse-transparent and topmost, the rectangle
    // (0, 0, 1, 1), no parent, id 50000) and gives it its skin, the 11 x 11 picture at (82, 461)
    // of the interface atlas (the file of texture id "tex1", 512 x 512). 0 when the frame could
    // not be created, else 1 (also when the atlas did not load: the frame is then untextured).
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // The skin again, after the interface's textures were made anew. 1 when the atlas is loaded.
    int LoadTextures(CRenderer* pDevice);

    // Nothing for a null pControl. Otherwise the last owner is let go (below) and pControl becomes
    // the owner, with pOwnerMark (may be null) set to true: the control's own record of owning
    // the tooltip, which the tooltip sets back to false whenever it lets the control go (hidden,
    // another owner, or the tooltip destroyed). A control that reads only its mark never touches
    // the tooltip after the tooltip is gone, whatever order the program's statics die in. The
    // window is sized for
    // szText measured with the skin's normal font (keeping its top-left corner): w + 10 by h + 10
    // for a text w pixels wide below 200, else 210 by h * ceil(w / 200) + 10, h the font's line
    // height; and the text is copied (cut at 511 bytes on a character boundary; null is empty).
    // The caller places and shows the window: MoveWindow to (pointer x, pointer y + 16), then
    // SetState(5) and SetFocus(true).
    void SetToolTip(CGUIWindow* pControl, const char* szText, bool* pOwnerMark = nullptr);

    // The control that showed the tooltip; null while hidden.
    [[nodiscard]] CGUIWindow* GetOwner() const { return m_pOwner; }
    [[nodiscard]] const char* GetToolTipText() const { return m_szToolTip; }

private:
    // Forgets the owner and clears its mark.
    void ReleaseOwner();

    char m_szToolTip[kTextBufferSize] = {};
    CGUIWindow* m_pOwner = nullptr;
    bool* m_pOwnerMark = nullptr;  // the owner's record of owning the tooltip, while it does
};

// The window size SetToolTip gives a text nTextWidth pixels wide with lines nLineHeight high.
struct CToolTipSize {
    int nWidth, nHeight;
};
[[nodiscard]] CToolTipSize ToolTipSizeFor(int nTextWidth, int nLineHeight);

// The program's tooltip, created by the UI manager at start.
extern CToolTipWnd g_ToolTipWnd;
