#pragma once
// The banner between the rounds of a side-swapping game: the round number in big digits slides in
// from the right while the won or lost picture slides in from the left. One static object,
// g_GameReadyWnd, created hidden by the UI manager; the round handlers fill and show it and hide it
// at the next round start. Its digit drawer also draws the heads-up display's big countdown.
// Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CGameReadyWnd : public CGUIWindow {
public:
    static constexpr int kId = 5400;
    static constexpr int kOutcomeLost = 0;
    static constexpr int kOutcomeWon = 1;
    // The big digits: 47 x 75 cells of the digits texture, the units digit 49 pixels right of the tens.
    static constexpr int kDigitWidth = 47;
    static constexpr int kDigitHeight = 75;
    static constexpr int kDigitPitch = 49;

    CGameReadyWnd();
    ~CGameReadyWnd() override;

    // The full-screen window (style 5, (0, 0, 1024, 768), no parent, id 5400) and its two textures
    // ("tex6" and "tex18"). 0 when the window is not created, else 1.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // Loads the two textures again; 1 when both loaded.
    int LoadTextures(CRenderer* pDevice);
    // The base's; hiding (0) also restarts the slides. Returns 1.
    int SetState(int nState) override;
    // 3 when hidden. On the half-time round nothing is drawn (0). Otherwise the outcome picture and
    // the round number slide in over a quarter second on g_fFrameTime; the base result.
    int Render(CRenderer* pDevice) override;
    // The base's.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The big number at layout (x, y) times (scaleX, scaleY) from the digits texture, which it
    // binds: one digit for 0..9, two (the units digit 49 layout pixels right) for 10..99; nothing
    // for a value outside 0..99 or without the texture.
    void DrawNumber(CRenderer* pDevice, int nValue, float x, float y, float fScaleX, float fScaleY) const;

    // What the round handler fills before showing: the outcome (1 won, 0 lost, any other value
    // draws no picture), whether this is the half-time round (nothing drawn) and the round number.
    void SetRound(int nOutcome, bool bHalfTime, int nRound);
    [[nodiscard]] int GetOutcome() const { return m_nOutcome; }
    [[nodiscard]] bool IsHalfTime() const { return m_nHalfTime != 0; }
    [[nodiscard]] int GetRound() const { return m_nRound; }
    [[nodiscard]] float GetElapsed() const { return m_fElapsed; }

private:
    int m_nPanelTexture = -1;   // "tex6": the won and lost pictures
    int m_nDigitsTexture = -1;  // "tex18": the big digits and the round label
    float m_fElapsed = 0.0f;    // seconds since shown
    int m_nOutcome = kOutcomeLost;
    int m_nHalfTime = 0;
    int m_nRound = 1;
};

// The one banner, created by the UI manager.
extern CGameReadyWnd g_GameReadyWnd;

namespace ingame {

// The rounds of a game by the room's round choice (0..4): 1, 5, 9, 13 or 17; 1 for another choice.
[[nodiscard]] int RoundsOfChoice(int nChoice);
// Whether the round is the one after which the sides swap: rounds / 2 + 1.
[[nodiscard]] bool IsHalfTimeRound(int nRound, int nRounds);

}  // namespace ingame
