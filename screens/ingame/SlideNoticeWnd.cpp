/*
 * Slides a notice panel in from the right edge of the screen, holds it still and slides it out
 * again. The motion runs inside Render, so the panel advances by one step for a rendered frame and
 * stands still while hidden. ShowNotice sets the text and starts the cycle; Render then goes from
 * sliding in to holding to sliding out, and hides the window at the end. The hold timer is a
 * global that both methods reset, and the phase value for holding also serves as the idle one.
 */
#include "screens/ingame/SlideNoticeWnd.h"

#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "screens/ingame/HudCells.h"
#include "ui/panels/PanelFolder.h"
#include "ui/toolkit/WindowManager.h"

CSlideNoticeWnd g_SlideNoticeWnd;
float g_fSlideNoticeHold = 0.0f;

namespace {

constexpr DWORD kStyle =
    CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleTopmost | CGUIWindow::kStyleNoBackground;
constexpr const char* kPanelFile = "UI/Temp/Window04.dds";
constexpr int kBorderSide = 5;
constexpr DWORD kBorderStyle = 8;
constexpr int kSkinX = 203, kSkinY = 212, kSkinSide = 11;
constexpr ingame::CCell kTitleCell = {113, 206, 89, 17};
constexpr ingame::CCell kPictureCell = {0, 0, 168, 170};
constexpr DWORD kTextFormat = 520;
constexpr int kWhite = 255;
constexpr int kNoShadow = -1;

}  // namespace

CSlideNoticeWnd::CSlideNoticeWnd() = default;

CSlideNoticeWnd::~CSlideNoticeWnd() = default;

int CSlideNoticeWnd::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kWidth, kHeight);
    if (CGUIWindow::Create("", kStyle, &rc, nullptr, kId) == 0) return 0;
    (void)m_Border.Destroy();
    // The frame covers the lower 106 of the 177 rows and stops 10 pixels short of the panel's
    // right edge.
    CRectangle rcBorder(0, 71, 455, 177);
    (void)m_Border.CreateFrame(kBorderSide, kBorderSide, "", kBorderStyle, &rcBorder, this, 0);
    (void)LoadTextures(pDevice);
    return 1;
}

int CSlideNoticeWnd::LoadTextures(CRenderer* pDevice) {
    const panels::CTextureFolderScope folder;
    (void)m_Border.SetSkin(pDevice, kPanelFile, kSkinX, kSkinY, kSkinSide, kSkinSide, ingame::kAtlasSide,
                           ingame::kAtlasSide);
    m_nPanelTexture = GUI::LoadTexture(pDevice, kPanelFile);
    m_nPictureTexture = GUI::LoadTexture(pDevice, GetScriptString("tex38").c_str());
    // Create ignores this result: a missing texture costs its picture, because Render tests both
    // handles before drawing, but the notice still works.
    return m_nPanelTexture != -1 && m_nPictureTexture != -1 ? 1 : 0;
}

int CSlideNoticeWnd::OnCommand(int nKind, int nId, int a, int b) {
    return CGUIWindow::OnCommand(nKind, nId, a, b) == 2 ? 2 : 0;
}

// A call during a running notice replaces it: the text changes at once, the panel jumps back to x
// 1024 and the full hold starts afresh.
void CSlideNoticeWnd::ShowNotice(const char* szText) {
    (void)SetText(szText != nullptr ? szText : "");
    MoveLeftEdge(kOutX);
    m_nPhase = kPhaseIn;
    g_fSlideNoticeHold = 0.0f;
    (void)SetState(kStateShown);
    // Over the display's radar, which shares its corner, and the other in-game windows; the keys
    // stay with the window that has them.
    (void)GUI::RaiseWindow(this);
}

void CSlideNoticeWnd::MoveLeftEdge(int x) {
    (void)MoveWindow(x, m_rcRect.top, kWidth, kHeight);
}

int CSlideNoticeWnd::Render(CRenderer* pDevice) {
    // Leaving before the phase switch keeps the slide and the hold timer still while the window is
    // hidden.
    if (m_nState == kStateHidden) return 3;
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    if (pDevice != nullptr) {
        const auto fLeft = static_cast<float>(m_rcWindow.left), fTop = static_cast<float>(m_rcWindow.top);
        if (GUI::GetTexture(m_nPanelTexture) != nullptr) {
            ingame::BindUiTexture(pDevice, m_nPanelTexture);
            (void)ingame::DrawCell(kTitleCell, fLeft + 366.0f, fTop + 54.0f, 1.0f, 1.0f);
        }
        if (GUI::GetTexture(m_nPictureTexture) != nullptr) {
            ingame::BindUiTexture(pDevice, m_nPictureTexture);
            (void)ingame::DrawCell(kPictureCell, fLeft + 10.0f, fTop + 6.0f, 1.0f, 1.0f);
        }
        (void)GUI::BeginText(pDevice);
        CRectangle rcText(m_rcWindow.left + 195, m_rcWindow.top + 84, m_rcWindow.left + 439, m_rcWindow.top + 165);
        GUI::DrawText(&rcText, m_szText, g_GUISkin.GetBoldFont(), kWhite, kWhite, kWhite, kTextFormat, kNoShadow,
                      kNoShadow, kNoShadow);
        GUI::EndText(pDevice);
    }

    // The speed is 465 pixels a second, so the way from 1024 to 559 takes about one second. The
    // fraction is dropped: a frame of 0.02 s gives 9.3, a step of 9.
    const int nStep = static_cast<int>(g_fFrameTime * static_cast<float>(kWidth));
    switch (m_nPhase) {
    case kPhaseHolding:
        g_fSlideNoticeHold += g_fFrameTime;
        if (g_fSlideNoticeHold > kHoldSeconds) {
            m_nPhase = kPhaseOut;
            g_fSlideNoticeHold = 0.0f;
        }
        break;
    case kPhaseIn:
        // Tested before moving so that the panel cannot overshoot: from 565 a step of 9 would
        // reach 556, so it is set to 559 and the hold begins.
        if (m_rcRect.left - nStep <= kRestX) {
            MoveLeftEdge(kRestX);
            m_nPhase = kPhaseHolding;
        } else {
            MoveLeftEdge(m_rcRect.left - nStep);
        }
        break;
    case kPhaseOut:
        // From 1020 a step of 9 would pass 1024, so the panel parks there, returns to the idle
        // phase and hides until the next ShowNotice.
        if (m_rcRect.left + nStep > kOutX) {
            MoveLeftEdge(kOutX);
            m_nPhase = kPhaseHolding;
            (void)SetState(kStateHidden);
        } else {
            MoveLeftEdge(m_rcRect.left + nStep);
        }
        break;
    default:
        break;
    }
    return nResult;
}
