/*
 * Draws a small message box with a bar and closes it on a key press or a click outside. Create
 * builds the window, then its texture and text, then the bar, which needs the window as its
 * parent. Messages pass through the base's routing before the box decides whether to hide, and
 * Render puts the text over what the base has painted. The text sits in a fixed buffer filled by
 * LoadTextures, so a Render without that call has an empty line to draw.
 */
#include "screens/ingame/ProgressWnd.h"

#include <kv/win32/Message.h>

#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowText.h"

CProgressWnd g_ProgressWnd;

namespace {

constexpr const char* kSkinFile = "ui/Dialog.dds";
constexpr int kSkinAtlas = 512;
constexpr int kFillU = 10, kFillV = 10, kFillSide = 2;
constexpr int kTextInset = 15;
constexpr int kTextHeight = 40;
constexpr DWORD kTextFormat = 0x260;

}  // namespace

CProgressWnd::CProgressWnd() = default;

CProgressWnd::~CProgressWnd() = default;

int CProgressWnd::LoadTextures(CRenderer* pDevice) {
    toolkit::CopyWindowText(m_szMessage, sizeof m_szMessage, GetScriptString("m358").c_str());
    return CGUIWindow::LoadTexture(pDevice, kSkinFile,
                                   CGUIUVRect(kFillU, kFillV, kFillSide, kFillSide, kSkinAtlas, kSkinAtlas));
}

int CProgressWnd::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kWidth, kHeight);
    if (CGUIWindow::Create("", kStyle, &rc, nullptr, 0) == 0) return 0;
    (void)LoadTextures(pDevice);
    // A set made again in the same process finds the bar of the last run as a child already.
    (void)m_Bar.Destroy();
    // The box is 350 x 100, so this leaves 25 pixels at the left, right and bottom.
    CRectangle rcBar(25, 50, 325, 75);
    (void)m_Bar.Create("", 0, &rcBar, this, 0, pDevice);
    m_Bar.SetRange(0, 100);
    return 1;
}

int CProgressWnd::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    bool bHide = msg == WM_KEYDOWN;
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        bHide = !IsPointInside(x, y);
    }
    // Hiding comes after the routing, and the result returned is the one from before it.
    if (bHide) (void)CGUIWindow::SetState(kStateHidden);
    return nResult;
}

int CProgressWnd::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    // Leaving here comes before BeginText, so no EndText is owed.
    if (nResult == 3) return nResult;
    (void)GUI::BeginText(pDevice);
    const int L = m_rcWindow.left, T = m_rcWindow.top, R = m_rcWindow.right;
    CRectangle rc(L + kTextInset, T + kTextInset, R - kTextInset, T + kTextInset + kTextHeight);
    GUI::DrawText(&rc, m_szMessage, g_GUISkin.GetNormalFont(), 255, 255, 255, kTextFormat, -1, -1, -1);
    GUI::EndText(pDevice);
    return nResult;
}
