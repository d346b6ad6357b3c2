// What the frame and the name tags draw with the skin's headline font: the system message band (a
// translucent black band across the width and the first message line centred in it, white with a
// black shadow, both faded with the line; held while the round result window is up), the glue's
// headline texts and the name tags' measure.
#include "game/app/AppOwners.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/GameRenderer.h"
#include "physics/services/GlueFrame.h"
#include "screens/ingame/GameResultWnd.h"
#include "soldier/services/NameTagServices.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUIText.h"

#include <algorithm>

namespace {
constexpr float kBandAlpha = 76.0f;  // 0x4C
constexpr DWORD kMessageFormat = kTextCentre | kTextVCentre | kTextShadow;
}  // namespace

bool Owners::HasMessageFont() {
    return g_GUISkin.GetHeadlineFont() != nullptr;
}

bool Owners::IsResultWindowShown() {
    // The result window covers the screen with its rows and earnings: a band across it would
    // write over them, so a line that comes meanwhile shows once the window has closed.
    return g_GameResultWnd.IsVisible() != 0;
}

void Owners::DrawSystemMessage(float fTop, float fBottom, float fWidth, float fAlpha, const char* szText) {
    CGUIFont* pFont = g_GUISkin.GetHeadlineFont();
    CRenderer* pDevice = GetGameRenderer();
    if (!pFont || !pDevice || !szText) return;
    const float fLineAlpha = std::clamp(fAlpha, 0.0f, 1.0f);
    CRectangle band(0, static_cast<int>(fTop), static_cast<int>(fWidth), static_cast<int>(fBottom));
    // Inside the frame's text bracket when there is one; a bracket of its own otherwise.
    const bool bOpen = g_pGUITextDevice != nullptr;
    if (!bOpen) (void)GUI::BeginText(pDevice);
    (void)GUI::FillRect(pDevice, band, static_cast<DWORD>(kBandAlpha * fLineAlpha) << 24);
    const float fSavedAlpha = g_fUIAlpha;
    g_fUIAlpha = fLineAlpha;
    GUI::DrawText(&band, szText, pFont, 255, 255, 255, kMessageFormat, 0, 0, 0);
    g_fUIAlpha = fSavedAlpha;
    if (!bOpen) GUI::EndText(pDevice);
}

void GameGlue::DrawHeadlineText(float x, float y, const char* szText, std::uint32_t nFlags, float fScale,
                                std::uint32_t nColour) {
    CGUIFont* pFont = g_GUISkin.GetHeadlineFont();
    if (!pFont) return;
    pFont->SetColor(nColour);
    (void)pFont->DrawTextAt(x, y, szText, nFlags, fScale, 0.0f);
}

float GameGlue::GetHeadlineFontHeight() {
    const CGUIFont* pFont = g_GUISkin.GetHeadlineFont();
    return pFont ? static_cast<float>(pFont->GetHeight()) : 0.0f;
}

void GameGlue::FlushHeadlineFont() {
    if (CGUIFont* pFont = g_GUISkin.GetHeadlineFont()) (void)pFont->Flush();
}

float SoldierApp::GetHeadlineTextWidth(const char* szText, float fScale) {
    return static_cast<float>(GUI::GetTextWidth(g_GUISkin.GetHeadlineFont(), szText)) * fScale;
}
