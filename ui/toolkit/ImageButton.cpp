/*
 * Turns mouse messages into button states, sounds, tooltip changes and commands to the parent. A
 * normal click runs from normal to hover on a move, to pressed on the button press, and sends its
 * command on the release, which acts only if the state is still pressed. The base's routing runs
 * first, and its result is returned in every case but a press inside.
 */
#include "ui/toolkit/ImageButton.h"

#include <kv/win32/Message.h>

#include "engine/sound/SoundManager.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

CImageButton::CImageButton() = default;

CImageButton::~CImageButton() = default;

int CImageButton::LoadTextures(CRenderer* pDevice) {
    return ShowPicture(pDevice, kButtonNormal);
}

int CImageButton::SetState(int nState) {
    // The tooltip is separate from the button's own picture, so it is taken down here when the
    // button disappears without a mouse move.
    if (nState == kStateHidden) HideOwnToolTip();
    return CGUIWindow::SetState(nState);
}

int CImageButton::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    const bool bInside = IsPointInside(x, y);
    switch (msg) {
        case WM_MOUSEMOVE:
            if (!bInside) {
                HideOwnToolTip();
                (void)SetButtonState(kButtonNormal);
            } else if (m_nButtonState == kButtonNormal) {
                (void)PlaySound2D(kSoundList, kHoverSound, false);
                (void)SetButtonState(kButtonHover);
                // The hover state is set on entry, so later moves inside take the last branch and
                // neither replay the sound nor show the tooltip again.
                if (m_szToolTip[0] != '\0') ShowToolTip(x, y);
            } else {
                FollowToolTip(x, y);
            }
            return nResult;
        case WM_LBUTTONDOWN:
            // A press elsewhere leaves the state alone, so its release over this button sends no
            // click.
            if (!bInside) return nResult;
            (void)SetButtonState(kButtonPressed);
            HideOwnToolTip();
            (void)PlaySound2D(kSoundList, kPressSound, false);
            return 2;
        case WM_LBUTTONUP:
            // The parent's handler may run a modal wait; the button is its member and outlives it.
            if (m_nButtonState == kButtonPressed && m_pParent != nullptr)
                (void)m_pParent->OnCommand(kCommandClicked, m_nID, 0, 0);
            (void)SetButtonState(bInside ? kButtonHover : kButtonNormal);
            HideOwnToolTip();
            return nResult;
        // Windows sends this message in place of the second press. The state becomes hover, not
        // pressed, so the release that follows sends no second click.
        case WM_LBUTTONDBLCLK:
            if (bInside) {
                if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandDoubleClicked, m_nID, 0, 0);
                (void)SetButtonState(kButtonHover);
            }
            HideOwnToolTip();
            return nResult;
        default:
            return nResult;
    }
}
