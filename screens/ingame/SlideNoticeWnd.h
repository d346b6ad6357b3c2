#pragma once
// A notice panel of 465 x 177 pixels, a picture and the window's text, that slides in from the
// right edge of a 1024-pixel screen to x 559, stays five seconds and slides out again, hiding
// itself past the edge. One static object, g_SlideNoticeWnd, created hidden and placed at (1024, 0)
// by the UI manager. Unscaled screen pixels. Main thread only.
#include "ui/toolkit/GUIFrameWindow.h"

class CRenderer;

class CSlideNoticeWnd : public CGUIWindow {
public:
    static constexpr int kId = 5200;
    static constexpr int kWidth = 465;
    static constexpr int kHeight = 177;
    // The left edge it rests at, and the one past which it has left the screen.
    static constexpr int kRestX = 559;
    static constexpr int kOutX = 1024;
    static constexpr float kHoldSeconds = 5.0f;
    static constexpr int kPhaseHolding = -1;
    static constexpr int kPhaseIn = 0;
    static constexpr int kPhaseOut = 1;

    CSlideNoticeWnd();
    ~CSlideNoticeWnd() override;

    // The window (style 7: mouse-transparent, topmost, no background; (0, 0, 465, 177); id 5200),
    // its textures and the border frame below the picture, skinned from "UI/Temp/Window04.dds".
    // 0 when the window is not created, else 1.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // Loads "UI/Temp/Window04.dds" and "tex38" again (and the border's skin); 1 when both loaded.
    int LoadTextures(CRenderer* pDevice);
    // 3 when hidden. The pictures and the text at the window's place, then one step of the slide
    // or of the hold on g_fFrameTime; the base result.
    int Render(CRenderer* pDevice) override;
    // 2 when the base consumed the notification, otherwise 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // Starts a notice: the text (cut at the window's text buffer), placed at (1024, 0), sliding
    // in, shown. A server notice that reaches a player in a battle comes here
    // (LobbyScreens::ShowBattleNotice).
    void ShowNotice(const char* szText);
    [[nodiscard]] int GetPhase() const { return m_nPhase; }

private:
    // Moves the window's left edge to x, keeping its top and size.
    void MoveLeftEdge(int x);

    int m_nPhase = kPhaseHolding;
    CGUIFrameWindow m_Border;
    int m_nPictureTexture = -1;  // "tex38"
    int m_nPanelTexture = -1;    // "UI/Temp/Window04.dds"
};

// The one notice, created by the UI manager.
extern CSlideNoticeWnd g_SlideNoticeWnd;
// Seconds the shown notice has held still; one timer for every notice.
extern float g_fSlideNoticeHold;
