/*
 * Turns mouse messages into one of four button states, and each state into a frame picture.
 * MsgProc and Enable both change the look through SetButtonState, which is virtual, so a derived
 * button can swap the pictures and keep the mouse handling. The click goes to the parent from
 * inside MsgProc, on the release. Render lets the base draw the frame and then lays the text over
 * it.
 */
#include "ui/toolkit/GUIButton.h"

#include <kv/win32/Message.h>

#include <algorithm>

#include "game/services/GUISkin.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {
constexpr DWORD kButtonTextFormat = 0x260;  // centred both ways, single line
}  // namespace

CGUIButton::CGUIButton() = default;

CGUIButton::~CGUIButton() = default;

int CGUIButton::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice) {
    if (CreateFrame(g_GUISkin.m_nButtonBorderW, g_GUISkin.m_nButtonBorderH, szText, dwStyle, pRect, pParent, nId) == 0)
        return 0;
    (void)toolkit::SetFrameSkin(*this, pDevice, g_GUISkin.m_ButtonNormal);
    return 1;
}

int CGUIButton::SetTextColor(int nRed, int nGreen, int nBlue) {
    m_nTextRed = std::clamp(nRed, 0, 255);
    m_nTextGreen = std::clamp(nGreen, 0, 255);
    m_nTextBlue = std::clamp(nBlue, 0, 255);
    return 1;
}

int CGUIButton::SetButtonState(int nState) {
    // Mouse moves arrive far more often than the look changes; this return spares the texture
    // lookup when the state is the same.
    if (nState == m_nButtonState) return 0;
    m_nButtonState = nState;
    const CSkinElement* looks[4] = {&g_GUISkin.m_ButtonNormal, &g_GUISkin.m_ButtonHover, &g_GUISkin.m_ButtonPressed,
                                    &g_GUISkin.m_ButtonDisabled};
    if (nState >= 0 && nState < 4) (void)toolkit::SetFrameSkin(*this, nullptr, *looks[nState]);
    return 1;
}

int CGUIButton::Enable(int nEnable) {
    const int nResult = CGUIWindow::Enable(nEnable);
    (void)SetButtonState(nEnable != 0 ? kButtonNormal : kButtonDisabled);
    return nResult;
}

int CGUIButton::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    const bool bInside = IsPointInside(toolkit::MouseX(lParam), toolkit::MouseY(lParam));
    switch (msg) {
        case WM_MOUSEMOVE:
            // Leaving the button drops the pressed state as well, so a press dragged out and back
            // in ends as hover and its release reports no click. Moves inside leave pressed alone,
            // since only normal turns into hover.
            if (!bInside)
                (void)SetButtonState(kButtonNormal);
            else if (m_nButtonState == kButtonNormal)
                (void)SetButtonState(kButtonHover);
            break;
        case WM_LBUTTONDOWN:
            if (bInside) {
                (void)SetButtonState(kButtonPressed);
                return 2;
            }
            break;
        case WM_LBUTTONUP:
            // Must be tested before the state is set below, which overwrites kButtonPressed.
            if (m_nButtonState == kButtonPressed && m_pParent != nullptr)
                (void)m_pParent->OnCommand(kCommandClicked, m_nID, 0, 0);
            (void)SetButtonState(bInside ? kButtonHover : kButtonNormal);
            break;
        default:
            break;
    }
    return nResult;
}

int CGUIButton::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    toolkit::DrawControlText(pDevice, &m_rcWindow, m_szText, toolkit::ControlFont(*this), m_nTextRed, m_nTextGreen,
                             m_nTextBlue, kButtonTextFormat);
    return nResult;
}
