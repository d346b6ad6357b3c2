#pragma once
// The prize notice (g_pNoticeWnd): when the server announces that a player has won a prize, the
// notice plays a short smoke animation near the bottom right of the screen, fades in a panel with
// the winner picture, the prize picture and three blinking lines of text, and stops drawing 20
// seconds after it was shown. It takes no mouse input: its rectangle's right and bottom lie left
// of and above its top-left corner, so it contains no point, and a move to a size is refused.
// Main thread only.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CNoticeWnd : public CGUIWindow {
public:
    static constexpr int kId = 109;
    static constexpr int kTextBytes = 500;
    static constexpr DWORD kShowMs = 20000;   // the notice draws nothing from then on
    static constexpr int kSmokeFrameSide = 170;

    CNoticeWnd();
    ~CNoticeWnd() override;

    // The smoke animation, then the fading panel with its pictures and blinking texts, all while
    // fewer than 20 s have passed since the show and a session exists
    // (Panels::GetSessionNickname); 3 when hidden.
    int Render(CRenderer* pDevice) override;
    // For 5 starts the show (smoke from its current frame, panel hidden, timers 0, the show time
    // now) and looks the three text endings up; then the base's SetState.
    int SetState(int nState) override;

    // Creates the window (style 6, the rectangle (644, 600, 360, 170), no parent, id 109) and
    // loads both textures through the interface's texture manager. 0 when not created.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // Loads both textures again. 1 when both are loaded.
    int LoadTextures(CRenderer* pDevice);

    // The announcement of a prize: shown (state 5), the three texts and the prize kind set, and
    // focused.
    void ShowPrize(const char* szServer, const char* szWinner, const char* szPrize, int nKind);
    // Copies the winner's server name, nickname and prize name, each cut at 499 bytes on a
    // character boundary and terminated; null is the empty text.
    void SetPrizeTexts(const char* szServer, const char* szWinner, const char* szPrize);
    // Which prize picture is drawn: 0 to 3; any other kind draws none.
    void SetPrizeKind(int nKind) { m_nPrizeKind = nKind; }

    // What the show has reached, for the screens and tests.
    [[nodiscard]] int GetSmokeColumn() const { return m_nSmokeColumn; }
    [[nodiscard]] int GetSmokeRow() const { return m_nSmokeRow; }
    [[nodiscard]] bool IsSmokeRunning() const { return m_nSmokeRunning != 0; }
    [[nodiscard]] bool IsPanelShown() const { return m_nPanelShown != 0; }
    [[nodiscard]] float GetPanelAlpha() const { return m_fPanelAlpha; }
    [[nodiscard]] const char* GetServerName() const { return m_szServer; }
    [[nodiscard]] const char* GetWinner() const { return m_szWinner; }
    [[nodiscard]] const char* GetPrize() const { return m_szPrize; }

private:
    void DrawTexts(CRenderer* pDevice, int nX, int nY, float fScaleX, float fScaleY);

    int m_nSmokeTexture = -1;  // indices in the interface's texture manager
    int m_nPanelTexture = -1;
    int m_nSmokeColumn = 0;
    int m_nSmokeRow = 0;
    float m_fFrameTimer = 0.0f;
    int m_nSmokeRunning = 0;
    int m_nPanelShown = 0;
    float m_fBlinkTimer = 0.0f;
    char m_szServer[kTextBytes] = {};
    char m_szWinner[kTextBytes] = {};
    char m_szPrize[kTextBytes] = {};
    int m_nPrizeKind = 0;
    DWORD m_dwShownAt = 0;
    float m_fPanelAlpha = 0.0f;  // the panel's fade-in, 0 to 1
    // The endings of the three lines ("m942", "m942_1", "m942_2"), looked up when shown.
    char m_szEndings[3][128] = {};
};

// The one notice, made by the UI manager; null before.
extern CNoticeWnd* g_pNoticeWnd;
