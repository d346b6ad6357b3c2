/*
 * Announces a prize: a smoke animation plays, a panel fades in where it was, and then the winner's
 * picture, the prize and three blinking text lines appear. SetState(kStateShown) starts the
 * sequence, and ShowPrize calls it before storing the texts and the kind. Render also drives the
 * animation: each call adds g_fFrameTime to the running phase, while the total display time is
 * measured with GetTickCount. m_nSmokeRunning and m_nPanelShown mark the phase, the first handing
 * over to the second when the smoke ends.
 */
#include "ui/panels/NoticeWnd.h"

#include <kv/win32/Time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "ui/font/GUIText.h"
#include "ui/panels/services/PanelServices.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/WindowText.h"

CNoticeWnd* g_pNoticeWnd = nullptr;

namespace {

constexpr DWORD kNoticeStyle = CGUIWindow::kStyleTopmost | CGUIWindow::kStyleNoBackground;
// Left, top, right, bottom: right and bottom lie before the corner, so no point is inside.
constexpr int kNoticeLeft = 644, kNoticeTop = 600, kNoticeRight = 360, kNoticeBottom = 170;
constexpr const char* kSmokeFile = "UI/Temp/SmokeAni.dds";
constexpr float kSmokeStep = 0.1f;  // seconds a smoke frame stays at least
constexpr int kSmokeLastRow = 2;
constexpr int kAtlasSide = 512;
constexpr float kDesignWidth = 1024.0f, kDesignHeight = 768.0f;
constexpr int kOpaqueWhite = -1;

// Pictures of the panel texture: atlas x, y, width, height and the drawn width, height.
struct CNoticePicture {
    // The drawn size is kept apart from the atlas size because the prize cells are 147 pixels wide
    // but drawn 146 wide.
    int u, v, uWidth, vHeight, nWidth, nHeight;
};
constexpr CNoticePicture kPanel = {148, 205, 340, 107, 340, 107};
constexpr CNoticePicture kWinnerLocal = {0, 0, 198, 96, 198, 96};
constexpr CNoticePicture kWinnerOther = {205, 0, 198, 96, 198, 96};
constexpr CNoticePicture kPrizes[4] = {
    {0, 97, 147, 107, 146, 107}, {148, 97, 147, 107, 146, 107}, {296, 97, 147, 107, 146, 107},
    {0, 205, 147, 107, 146, 107}};

// The text lines: 512 x 30 rectangles.
constexpr int kLineWidth = 512, kLineHeight = 30;
// In the order DrawTexts uses them: the ending after the server, after the winner and after the
// prize.
constexpr const char* kEndingIds[3] = {"m942", "m942_1", "m942_2"};

void DrawPicture(const CNoticePicture& p, float x, float y, int nArgb) {
    UI::DrawSprite(x, y, static_cast<float>(p.nWidth), static_cast<float>(p.nHeight), static_cast<float>(p.u),
                   static_cast<float>(p.v), static_cast<float>(p.uWidth), static_cast<float>(p.vHeight), kAtlasSide,
                   kAtlasSide, nArgb);
}

}  // namespace

CNoticeWnd::CNoticeWnd() = default;

CNoticeWnd::~CNoticeWnd() = default;

int CNoticeWnd::Create(CRenderer* pDevice) {
    // Although the rectangle encloses nothing, its left and top, (644, 600), are the origin from
    // which Render places every picture and line.
    CRectangle rc(kNoticeLeft, kNoticeTop, kNoticeRight, kNoticeBottom);
    if (CGUIWindow::Create("", kNoticeStyle, &rc, nullptr, kId) == 0) return 0;
    (void)LoadTextures(pDevice);
    m_nSmokeColumn = m_nSmokeRow = 0;
    m_fFrameTimer = m_fBlinkTimer = 0.0f;
    m_nSmokeRunning = m_nPanelShown = 0;
    m_nPrizeKind = 0;
    return 1;
}

int CNoticeWnd::LoadTextures(CRenderer* pDevice) {
    m_nSmokeTexture = GUI::LoadTexture(pDevice, kSmokeFile);
    m_nPanelTexture = GUI::LoadTexture(pDevice, GetScriptString("tex37").c_str());
    return m_nSmokeTexture != -1 && m_nPanelTexture != -1 ? 1 : 0;
}

// The texts are copied, each cut to its buffer, so the caller's strings need not outlive the call.
void CNoticeWnd::SetPrizeTexts(const char* szServer, const char* szWinner, const char* szPrize) {
    toolkit::CopyWindowText(m_szServer, sizeof m_szServer, szServer);
    toolkit::CopyWindowText(m_szWinner, sizeof m_szWinner, szWinner);
    toolkit::CopyWindowText(m_szPrize, sizeof m_szPrize, szPrize);
}

void CNoticeWnd::ShowPrize(const char* szServer, const char* szWinner, const char* szPrize, int nKind) {
    (void)SetState(kStateShown);
    SetPrizeTexts(szServer, szWinner, szPrize);
    SetPrizeKind(nKind);
    (void)SetFocus(true);
}

int CNoticeWnd::SetState(int nState) {
    // Only showing restarts the sequence; any other state goes straight to the base. The panel
    // flag is cleared so that the panel waits for the smoke to end.
    if (nState == kStateShown) {
        m_nSmokeRunning = 1;
        m_nPanelShown = 0;
        m_fFrameTimer = 0.0f;
        m_dwShownAt = GetTickCount();
        // Looked up here, not per frame, so the drawing builds no strings.
        for (int i = 0; i < 3; ++i)
            toolkit::CopyWindowText(m_szEndings[i], sizeof m_szEndings[i], GetScriptString(kEndingIds[i]).c_str());
    }
    return CGUIWindow::SetState(nState);
}

int CNoticeWnd::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    if (pDevice == nullptr) return nResult;
    // The blink below changes this global, which other drawing shares, so the value is put back
    // before the final return. The early return further down comes before any change.
    const float fSavedAlpha = g_fUIAlpha;
    // Only positions are scaled; the sizes handed to DrawSprite are not. On a back buffer 1280
    // wide sx is 1.25, and the design x of 644 becomes 805.
    const float sx = static_cast<float>(pDevice->m_d3dsdBackBuffer.Width) / kDesignWidth;
    const float sy = static_cast<float>(pDevice->m_d3dsdBackBuffer.Height) / kDesignHeight;
    const int nX = m_rcWindow.left, nY = m_rcWindow.top;
    const char* szOwnNickname = Panels::GetSessionNickname();
    // The unsigned difference stays right when the tick counter wraps: shown at 0xFFFFFF00 and now
    // at 0x100 gives 512 ms. Once the time is up nothing is drawn, but the window's state is
    // unchanged. The nickname must not be null because strcmp reads it below.
    if (GetTickCount() - m_dwShownAt >= kShowMs || szOwnNickname == nullptr) return nResult;

    m_fFrameTimer += g_fFrameTime;
    if (m_fFrameTimer > kSmokeStep && m_nSmokeRunning != 0) {
        // Rows 0 and 1 have three frames each and the last row only its first: (0,0), (1,0),
        // (2,0), (0,1), (1,1), (2,1), (0,2) as column and row. The seventh step ends the smoke,
        // after at least 0.7 seconds. The column is already 0 then, so only the row is reset.
        if (m_nSmokeRow < kSmokeLastRow) {
            if (++m_nSmokeColumn > 2) {
                m_nSmokeColumn = 0;
                ++m_nSmokeRow;
            }
        } else {
            m_nSmokeRow = 0;
            m_nSmokeRunning = 0;
            m_nPanelShown = 1;
            m_fPanelAlpha = 0.0f;
        }
        // Set to 0 instead of reduced by the step, so a slow frame moves the smoke on by one
        // picture at most.
        m_fFrameTimer = 0.0f;
    }

    if (m_nPanelShown != 0) {
        (void)pDevice->SetTexture(0, GUI::GetTexture(m_nPanelTexture));
        const int nPanelArgb = static_cast<int>((static_cast<DWORD>(m_fPanelAlpha * 255.0f) << 24) | 0xFFFFFFu);
        DrawPicture(kPanel, nX * sx, (nY + 43) * sy, nPanelArgb);
        // Alpha grows by the frame time in seconds, so the fade takes about one second. The
        // winner, the prize and the texts wait for its end.
        if (m_fPanelAlpha < 1.0f) {
            m_fPanelAlpha += g_fFrameTime;
        } else {
            m_fPanelAlpha = 1.0f;
            const bool bLocal = std::strcmp(m_szWinner, szOwnNickname) == 0;
            DrawPicture(bLocal ? kWinnerLocal : kWinnerOther, (nX + 7) * sx, (nY + 6) * sy, kOpaqueWhite);
            // A kind outside 0 to 3 has no picture and must not index the table; the texts still
            // appear.
            if (m_nPrizeKind >= 0 && m_nPrizeKind <= 3)
                DrawPicture(kPrizes[m_nPrizeKind], (nX + 180) * sx, (nY - 5) * sy, kOpaqueWhite);
            // The timer runs at double speed, so each 0.4 span lasts 0.2 seconds: dim at 0.3, then
            // full, then over again. The alpha is set after the panel, winner and prize pictures
            // are drawn, just ahead of the texts.
            m_fBlinkTimer += 2.0f * g_fFrameTime;
            if (m_fBlinkTimer < 0.4f)
                g_fUIAlpha = 0.3f;
            else if (m_fBlinkTimer > 0.4f && m_fBlinkTimer < 0.8f)
                g_fUIAlpha = 1.0f;
            else if (m_fBlinkTimer > 0.8f)
                m_fBlinkTimer = 0.0f;
            DrawTexts(pDevice, nX, nY, sx, sy);
        }
    }

    // On the frame in which the smoke ends this is already skipped, and the panel takes over at
    // alpha 0.
    if (m_nSmokeRunning != 0) {
        (void)pDevice->SetTexture(0, GUI::GetTexture(m_nSmokeTexture));
        UI::DrawSprite((nX + 95) * sx, (nY - 5) * sy, kSmokeFrameSide, kSmokeFrameSide,
                       static_cast<float>(m_nSmokeColumn * kSmokeFrameSide),
                       static_cast<float>(m_nSmokeRow * kSmokeFrameSide), kSmokeFrameSide, kSmokeFrameSide,
                       kAtlasSide, kAtlasSide, kOpaqueWhite);
    }
    g_fUIAlpha = fSavedAlpha;
    return nResult;
}

void CNoticeWnd::DrawTexts(CRenderer* pDevice, int nX, int nY, float sx, float sy) {
    CGUIFont* pBold = g_GUISkin.GetBoldFont();
    // The line's rectangle at the scaled design position, truncated.
    const auto lineAt = [&](int dx, int dy) {
        // On a 1280 x 960 back buffer the server line, at design (659, 695), starts at (823, 868)
        // and ends at (1335, 898): the corner is scaled and truncated, the 512 x 30 size is not.
        const int l = static_cast<int>((nX + dx) * sx), t = static_cast<int>((nY + dy) * sy);
        return CRectangle(l, t, l + kLineWidth, t + kLineHeight);
    };
    char szLine[kTextBytes + sizeof m_szEndings[0]];
    (void)GUI::BeginText(pDevice);
    CRectangle rcServer = lineAt(15, 95);
    std::snprintf(szLine, sizeof szLine, "%s%s", m_szServer, m_szEndings[0]);
    GUI::DrawText(&rcServer, szLine, pBold, 0, 0, 0, 0x248, 0, 0, 0);
    CRectangle rcWinner = lineAt(170, 95);
    std::snprintf(szLine, sizeof szLine, "%s%s", m_szWinner, m_szEndings[1]);
    // A global scale, raised for the winner's name alone. It must return to 1.0 straight after, or
    // the prize line and later texts would be drawn larger too.
    g_fTextScale = 1.2f;
    GUI::DrawText(&rcWinner, szLine, pBold, 0, 0, 255, 0x24C, 0, 0, 0);
    g_fTextScale = 1.0f;
    CRectangle rcPrize = lineAt(15, 115);
    std::snprintf(szLine, sizeof szLine, "%s%s", m_szPrize, m_szEndings[2]);
    GUI::DrawText(&rcPrize, szLine, pBold, 0, 0, 0, 0x248, 0, 0, 0);
    GUI::EndText(pDevice);
}
