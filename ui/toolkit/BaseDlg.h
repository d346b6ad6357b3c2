#pragma once
// The base of every screen and box of the lobby, the shop and inventory, and the training screen:
// a frame window skinned from the interface atlas "tex1", with a title bar of three pieces, up to
// two 17 x 17 title buttons, the caption in the bold interface font, dragging by the title bar and
// a 0.3-second fade when the screen is shown or hidden. Main thread only; nothing is locked.
//
// The screen pattern. Every screen derived from CBaseDlg follows these rules (nothing checks them
// at run time; each screen's own comment gives its names, ids, rectangles and controls):
//  1. Construction: the screen's constructor runs CBaseDlg's (the screen exists hidden, state 0),
//     then constructs its controls as members. The four pictures of each image button get the file
//     of "tex1" and their atlas rectangles before the button is created.
//  2. Textures: the screen's LoadTextures (device) is called only by the UI manager (at start and
//     after a language switch or a device reset). It calls CBaseDlg::LoadTextures first, then
//     reloads its own controls, resolving the texture ids again through GetScriptString. No other
//     path loads a screen's textures.
//  3. Creation: the screen's Create (device) is called once, by the UI manager, which then hides it
//     with SetState(0) and places it. It calls CBaseDlg::Create (name, style, rect, null, id,
//     device) with its own values, returns 0 when that fails, else creates its controls as children
//     with their ids and returns 1.
//  4. Standard ids: OK 9000 with the text of "m156", Cancel 9001 with the text of "m157", the title
//     bar's close button 10 (kOkId, kCancelId, kCloseButtonId).
//  5. MsgProc: a disabled or hidden screen returns 1 at once; otherwise CBaseDlg::MsgProc, and 2
//     at once when that consumed the message. A screen with an OK action runs it, exactly as a
//     click of OK would, on WM_KEYDOWN with VK_RETURN (most screens only while they have the
//     focus); then the base result. Escape is not handled by the screens.
//  6. OnCommand: CBaseDlg::OnCommand first; for kind 16 (clicked) ids 10 and 9001 close the screen,
//     as a rule with SetState(0) (a box with a result first sets it to 0, cancelled), and 9000 runs
//     the screen's action.
//  7. SetState: a screen that resets its own values (selection, scroll position, start time) does
//     so, then calls CBaseDlg::SetState.
//  8. Render: CBaseDlg::Render first; the screen draws its extras only when that did not return 3.
//     A box that stays centred moves itself to the middle of the back buffer every frame.
//  9. Switching: there is no screen stack. SetState(5) shows a screen; whoever leaves a screen
//     hides it with SetState(0), or with SetStateImmediate(0) when no fade is wanted.
// 10. Modal boxes: the box sets its result to -1, sets its text, centres itself, calls SetState(5)
//     and SetFocus(true), then GUI::WaitForResult (ModalWait.h), which runs MainLoop while the
//     result is below 0; the OK and Cancel handlers set the result. Frames, network handlers and
//     other boxes run during the wait while the box's caller is on the stack: the caller checks its
//     own state again after the wait.
#include "game/services/GUISkin.h"
#include "ui/toolkit/GUIFrameWindow.h"

#include <memory>

class CRenderer;
class CSkinButton;

class CBaseDlg : public CGUIFrameWindow {
public:
    static constexpr DWORD kStyleTitleButton = 0x10;  // the id-30 title button
    static constexpr DWORD kStyleCloseButton = 0x40;  // the close button (id 10)
    static constexpr DWORD kStyleNoDrag = 0x80;       // the title bar does not drag the screen
    static constexpr int kTitleButtonId = 30;
    static constexpr int kCloseButtonId = 10;
    static constexpr int kOkId = 9000;
    static constexpr int kCancelId = 9001;
    // The title bar's height for dragging and the caption (the skin's, not the pieces' 26).
    static constexpr int kTitleBarHeight = 29;
    static constexpr float kFadeSeconds = 0.3f;
    enum : int { kFadeNone = -1, kFadeOut = 0, kFadeIn = 1 };
    enum : int { kTitleLeft = 0, kTitleMiddle = 1, kTitleRight = 2 };

    // Hidden (state 0), no fade, fade time 1000 s (so the first show is opaque at once); the frame
    // skin is the file "tex1" names now, (271, 409, 25 x 25) of a 512 x 512 atlas.
    CBaseDlg();
    // The title pieces and the title buttons go, then the frame.
    ~CBaseDlg() override;

    // The title-bar drag and message consumption: a disabled or hidden screen returns 1; a message
    // the children or the base consumed returns 2; one that falls inside the screen is consumed
    // too (2). A left press in the title bar (29 pixels) of a focused screen without kStyleNoDrag
    // starts a drag (2); every later move drags the screen, also outside it (2), until the release.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The fade step, the frame and children, then the caption. 3 when hidden, also when a fade-out
    // ends in this frame (nothing is drawn then). g_fUIAlpha is 1.0 afterwards on every path.
    int Render(CRenderer* pDevice) override;
    int SetFocus(bool bFocus) override;
    // 5: fades in and shows at once (1). 0: fades out, the screen stays shown until the fade ends in
    // Render (0); the window manager offers it no new input meanwhile (IsFadingOut). Any other value
    // changes nothing (0).
    int SetState(int nState) override;
    // The base's; 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The frame (borders 12 x 12) with its skin, the three title pieces by the style, then the
    // title button for kStyleTitleButton and the close button for kStyleCloseButton. 0 when the
    // frame cannot be created (nothing else is then), else 1.
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    int Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice);
    // Loads everything the screen draws again with the file "tex1" names now: the frame skin, the
    // title buttons' pictures and the title pieces. A missing id gives the missing-text as the file,
    // which does not load: the pieces are then drawn in their colour alone.
    void LoadTextures(CRenderer* pDevice);
    // Shows (5, opaque) or hides (0) at once: no fade, fade time 0, and the derived classes' SetState is
    // not run.
    void SetStateImmediate(int nState);

    // The title buttons; null when the style did not ask for them.
    [[nodiscard]] CSkinButton* GetTitleButton() const { return m_pTitleButton.get(); }
    [[nodiscard]] CSkinButton* GetCloseButton() const { return m_pCloseButton.get(); }
    // The title piece kTitleLeft, kTitleMiddle or kTitleRight; null for another index.
    [[nodiscard]] CGUIWindow* GetTitlePiece(int nIndex);
    [[nodiscard]] int GetFadeMode() const { return m_nFadeMode; }
    // Hidden with its fade and still drawn until the fade ends.
    [[nodiscard]] bool IsFadingOut() const { return m_nState == kStateShown && m_nFadeMode == kFadeOut; }
    [[nodiscard]] float GetFadeTime() const { return m_fFadeTime; }
    [[nodiscard]] bool IsDragging() const { return m_nDragging != 0; }
    [[nodiscard]] const CSkinElement& GetFrameSkin() const { return m_FrameSkin; }

private:
    // Gives the pieces their rectangles and pictures: the narrow right piece when a title button
    // exists (or the style asks for one), else the wide one.
    void LayoutTitlePieces(CRenderer* pDevice, bool bWithButton, bool bCreate);
    // SetColor with the fade's alpha (clamped to 0..1) and the text alpha set to it.
    void ApplyFadeAlpha(float fAlpha);

    std::unique_ptr<CSkinButton> m_pTitleButton;
    std::unique_ptr<CSkinButton> m_pCloseButton;
    CGUIWindow m_TitleLeft, m_TitleMiddle, m_TitleRight;
    CSkinElement m_FrameSkin;
    int m_nDragging = 0;
    int m_nDragX = 0;
    int m_nDragY = 0;
    int m_nFadeMode = kFadeNone;
    float m_fFadeTime = 1000.0f;
};
