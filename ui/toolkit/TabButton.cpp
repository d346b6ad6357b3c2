/*
 * Handles the mouse for a tab that is chosen on the press. Messages pass through the base's
 * routing first, and its result is returned unless the tab takes the press itself.
 */
#include "ui/toolkit/TabButton.h"

#include <kv/win32/Message.h>

#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

CTabButton::CTabButton() = default;

CTabButton::~CTabButton() = default;

int CTabButton::LoadTextures(CRenderer* pDevice) {
    m_nButtonState = kButtonNormal;
    return ShowPicture(pDevice, kButtonNormal);
}

int CTabButton::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nLocked != 0 || m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    const bool bInside = IsPointInside(x, y);
    switch (msg) {
        case WM_MOUSEMOVE:
            if (bInside) {
                if (m_szToolTip[0] != '\0') ShowToolTip(x, y);
            } else {
                // The pressed state doubles as the selected mark, so leaving the tab must not
                // clear it.
                if (m_nButtonState != kButtonPressed && m_nButtonState != kButtonDisabled)
                    (void)SetButtonState(kButtonNormal);
                HideOwnToolTip();
            }
            return nResult;
        case WM_LBUTTONDOWN:
            if (!bInside || m_nButtonState == kButtonDisabled) return nResult;
            (void)SetButtonState(kButtonPressed);
            // Sent after the state is set, so a parent that sets its tabs' states in OnCommand has
            // the last word. Pressing a selected tab that is not locked sends it again.
            if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandClicked, m_nID, 0, 0);
            return 2;
        default:
            return nResult;
    }
}
