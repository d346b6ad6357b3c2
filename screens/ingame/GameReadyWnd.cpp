/*
 * Draws the between-rounds banner from two textures: an outcome picture, a round number and a
 * fixed label. SetRound stores what to show, and Render advances the elapsed time that places the
 * two sliding parts. That time grows only on frames that get as far as drawing and returns to zero
 * when the window is hidden, so a hide must come between two banners for the second to slide.
 */
#include "screens/ingame/GameReadyWnd.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "screens/ingame/HudCells.h"
#include "ui/panels/PanelFolder.h"
#include "ui/toolkit/WindowManager.h"

CGameReadyWnd g_GameReadyWnd;

namespace {

constexpr DWORD kStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleNoBackground;
constexpr float kSlideSeconds = 0.25f;
constexpr int kDigitRow = 154;
constexpr ingame::CCell kWonPicture = {0, 170, 345, 67};
constexpr ingame::CCell kLostPicture = {0, 280, 345, 67};
constexpr ingame::CCell kRoundLabel = {0, 51, 303, 51};
constexpr float kPictureX = 337.0f, kPictureY = 338.0f;
constexpr float kNumberX = 630.0f, kNumberY = 262.0f;
constexpr float kLabelX = 300.0f, kLabelY = 272.0f;
constexpr int kRoundsByChoice[] = {1, 5, 9, 13, 17};

}  // namespace

namespace ingame {

int RoundsOfChoice(int nChoice) {
    if (nChoice < 0 || nChoice >= static_cast<int>(std::size(kRoundsByChoice))) return 1;
    return kRoundsByChoice[nChoice];
}

// Integer division: 9 rounds give round 5. A game of one round gives 0 + 1, so its only round
// counts as half time too.
bool IsHalfTimeRound(int nRound, int nRounds) {
    return nRound == nRounds / 2 + 1;
}

}  // namespace ingame

CGameReadyWnd::CGameReadyWnd() = default;

CGameReadyWnd::~CGameReadyWnd() = default;

int CGameReadyWnd::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, static_cast<int>(ingame::kLayoutWidth), static_cast<int>(ingame::kLayoutHeight));
    if (CGUIWindow::Create("", kStyle, &rc, nullptr, kId) == 0) return 0;
    (void)LoadTextures(pDevice);
    return 1;
}

// The second load is tried even when the first fails, and a failed texture keeps the index -1
// here. Create ignores the result, so the window can exist without its pictures; the drawing code
// checks each texture before use.
int CGameReadyWnd::LoadTextures(CRenderer* pDevice) {
    const panels::CTextureFolderScope folder;
    m_nPanelTexture = GUI::LoadTexture(pDevice, GetScriptString("tex6").c_str());
    m_nDigitsTexture = GUI::LoadTexture(pDevice, GetScriptString("tex18").c_str());
    return m_nPanelTexture != -1 && m_nDigitsTexture != -1 ? 1 : 0;
}

int CGameReadyWnd::SetState(int nState) {
    (void)CGUIWindow::SetState(nState);
    if (nState == kStateHidden) m_fElapsed = 0.0f;
    return 1;
}

int CGameReadyWnd::OnCommand(int nKind, int nId, int a, int b) {
    return CGUIWindow::OnCommand(nKind, nId, a, b);
}

// Leaves the elapsed time alone, so calling this on a shown banner swaps the contents without
// restarting the slides.
void CGameReadyWnd::SetRound(int nOutcome, bool bHalfTime, int nRound) {
    m_nOutcome = nOutcome;
    m_nHalfTime = bHalfTime ? 1 : 0;
    m_nRound = nRound;
}

void CGameReadyWnd::DrawNumber(CRenderer* pDevice, int nValue, float x, float y, float fScaleX,
                               float fScaleY) const {
    // The range check keeps both digits within 0 to 9, so the cell lookup stays in the digit row.
    if (pDevice == nullptr || nValue < 0 || nValue > 99 || GUI::GetTexture(m_nDigitsTexture) == nullptr) return;
    ingame::BindUiTexture(pDevice, m_nDigitsTexture);
    const auto Digit = [](int d) { return ingame::CCell{kDigitWidth * d, kDigitRow, kDigitWidth, kDigitHeight}; };
    // For 13 the tens cell starts at texture x 47 and the units cell at 141. A value below 10 has
    // no leading zero and takes the tens place at x.
    if (nValue / 10 > 0) {
        (void)ingame::DrawCell(Digit(nValue / 10), x, y, fScaleX, fScaleY);
        (void)ingame::DrawCell(Digit(nValue % 10), x + kDigitPitch, y, fScaleX, fScaleY);
    } else {
        (void)ingame::DrawCell(Digit(nValue % 10), x, y, fScaleX, fScaleY);
    }
}

int CGameReadyWnd::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    if (m_nHalfTime != 0) return 0;
    if (pDevice == nullptr) return nResult;
    float sx = 1.0f, sy = 1.0f;
    ingame::GetLayoutScale(pDevice, &sx, &sy);

    m_fElapsed += g_fFrameTime;
    // The slides ease in on a cosine and stop at their places after a quarter second.
    const float fShare =
        m_fElapsed < kSlideSeconds ? std::cos((1.0f - m_fElapsed / kSlideSeconds) * std::numbers::pi_v<float> / 2.0f)
                                   : 1.0f;
    if ((m_nOutcome == kOutcomeWon || m_nOutcome == kOutcomeLost) && GUI::GetTexture(m_nPanelTexture) != nullptr) {
        ingame::BindUiTexture(pDevice, m_nPanelTexture);
        (void)ingame::DrawCell(m_nOutcome == kOutcomeWon ? kWonPicture : kLostPicture, kPictureX * fShare, kPictureY,
                               sx, sy);
    }
    // At 0.125 s the share is about 0.707, which puts the number near 745 and the picture near
    // 238. At share 0 the number starts at the layout's right edge, 1024.
    const float fNumberX = m_fElapsed < kSlideSeconds ? (1.0f - fShare) * ingame::kLayoutWidth + kNumberX * fShare
                                                      : kNumberX;
    DrawNumber(pDevice, m_nRound, fNumberX, kNumberY, sx, sy);
    if (GUI::GetTexture(m_nDigitsTexture) != nullptr) {
        // Bound again because DrawNumber returns before binding for a round outside 0 to 99, which
        // would leave the panel texture set.
        ingame::BindUiTexture(pDevice, m_nDigitsTexture);
        (void)ingame::DrawCell(kRoundLabel, kLabelX, kLabelY, sx, sy);
    }
    return nResult;
}
