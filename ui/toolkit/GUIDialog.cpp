/*
 * Builds a dialog from a skinned frame and a row of caption buttons, and lets the mouse move it by
 * its title bar. A left press there stores the mouse position in the shared drag record, a move
 * that gets past the children shifts the dialog by the distance from it, and a release clears the
 * flag. The close button's click arrives in OnCommand under the id Create gave it.
 */
#include "ui/toolkit/GUIDialog.h"

#include <kv/win32/Message.h>

#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {

// The drag of the dialogs: a flag and the last mouse position, no window (a dialog that goes away
// during a drag leaves nothing behind). Main thread only.
CDialogDrag g_DialogDragState;

constexpr int kCaptionButtonInset = 6;  // from the dialog's top and right edges
constexpr int kCaptionButtonGap = 2;
constexpr int kCaptionTextLeft = 10;
constexpr int kCaptionTextRaise = 4;
constexpr DWORD kCaptionFormat = 0x288;
constexpr int kCaptionButtonRed = 136, kCaptionButtonGreen = 145, kCaptionButtonBlue = 128;

}  // namespace

CDialogDrag& GUI::GetDialogDrag() {
    return g_DialogDragState;
}

// Only the flag is reset: MsgProc reads the position only while the flag is set, and a new press
// overwrites it.
void GUI::ClearDialogDrag() {
    g_DialogDragState.bDragging = false;
}

CGUIDialog::CGUIDialog() = default;

CGUIDialog::~CGUIDialog() {
    GUI::ClearDialogDrag();
}

int CGUIDialog::Create(const char* szCaption, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pRenderer) {
    // The frame comes first because it stores the borders, creates the pieces the pictures go into
    // and sets the rectangle measured below.
    if (CreateFrame(g_GUISkin.m_nDialogBorderW, g_GUISkin.m_nDialogBorderH, szCaption, dwStyle, pRect, pParent, nId) ==
        0)
        return 0;
    (void)toolkit::SetFrameSkin(*this, pRenderer, g_GUISkin.m_DialogUnfocused);

    const int nButtonWidth = 2 * g_GUISkin.m_nCaptionButtonHalfW + 1;
    const int nButtonHeight = 2 * g_GUISkin.m_nCaptionButtonHalfH + 1;
    const int nWidth = m_rcRect.right - m_rcRect.left;
    int nRight = nWidth - kCaptionButtonInset;
    struct CButtonRow {
        DWORD dwStyleBit;
        CGUICaptionButton* pButton;
        const char* szGlyph;
        DWORD dwButtonStyle;
        int nButtonId;
    };
    const CButtonRow rows[] = {
        {kStyleCloseButton, &m_CloseButton, "r", CGUICaptionButton::kStyleCloseLook | kStyleTopmost, kCloseButtonId},
        {kStyleMaximiseButton, &m_MaximiseButton, "1", CGUICaptionButton::kStyleOtherLook | kStyleTopmost,
         kMaximiseButtonId},
        {kStyleMinimiseButton, &m_MinimiseButton, "0", CGUICaptionButton::kStyleOtherLook | kStyleTopmost,
         kMinimiseButtonId},
    };
    // A button the style leaves out takes no slot, but one whose creation fails does. In a dialog
    // 300 wide with buttons 17 wide, the first spans 277 to 294 and the second 258 to 275.
    for (const CButtonRow& row : rows) {
        if ((dwStyle & row.dwStyleBit) == 0) continue;
        CRectangle rc(nRight - nButtonWidth, kCaptionButtonInset, nRight, kCaptionButtonInset + nButtonHeight);
        if (row.pButton->Create(row.szGlyph, row.dwButtonStyle, &rc, this, row.nButtonId, pRenderer) != 0) {
            (void)row.pButton->SetFont(g_GUISkin.m_pCaptionButtonFont);
            (void)row.pButton->SetTextColor(kCaptionButtonRed, kCaptionButtonGreen, kCaptionButtonBlue);
        }
        nRight -= nButtonWidth + kCaptionButtonGap;
    }
    return 1;
}

int CGUIDialog::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    CDialogDrag& drag = GUI::GetDialogDrag();
    const bool bButton = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP;
    const int nBase = CGUIWindow::MsgProc(msg, wParam, lParam);
    // A move consumed here leaves the stored position alone, so the next one that gets through
    // covers the whole distance.
    if (nBase == 2) {
        // A press or release that a child took (or that only focused the dialog) starts no drag.
        if (bButton) drag.bDragging = false;
        return 2;
    }
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    if (msg == WM_LBUTTONDOWN) {
        const bool bInTitle = m_rcWindow.left <= x && x <= m_rcWindow.right && m_rcWindow.top <= y &&
                              y <= m_rcWindow.top + g_GUISkin.m_nTitleBarHeight;
        if (bInTitle && m_nFocused != 0 && (m_dwStyle & kStyleNoDrag) == 0) {
            drag = CDialogDrag{true, x, y};
            return 2;
        }
        drag.bDragging = false;
    } else if (msg == WM_LBUTTONUP) {
        drag.bDragging = false;
    } else if (msg == WM_MOUSEMOVE && drag.bDragging) {
        // The motion counts from the last move, not from the press: with left at 100 and x going
        // from 50 to 57, left becomes 107. If x and y were not stored afterwards, the next move
        // would add those 7 pixels again.
        CRectangle rc;
        (void)GetRect(&rc);
        (void)MoveWindow(rc.left + (x - drag.x), rc.top + (y - drag.y), rc.right - rc.left, rc.bottom - rc.top);
        drag.x = x;
        drag.y = y;
        return 2;
    }
    return nBase == 1 ? 2 : nBase;
}

int CGUIDialog::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    CGUIFont* pFont = g_GUISkin.m_pCaptionFont != nullptr ? g_GUISkin.m_pCaptionFont : g_GUISkin.GetHeadlineFont();
    // Top and bottom are both raised by 4, so the height stays that of the title bar: a window top
    // of 100 and a bar of 24 give 96 to 120.
    CRectangle rc(m_rcWindow.left + kCaptionTextLeft, m_rcWindow.top - kCaptionTextRaise, m_rcWindow.right,
                  m_rcWindow.top + g_GUISkin.m_nTitleBarHeight - kCaptionTextRaise);
    toolkit::DrawControlText(pDevice, &rc, m_szText, pFont, 255, 255, 255, kCaptionFormat);
    return nResult;
}

// The picture is chosen from m_nFocused after the base has run, not from bFocus, so it matches the
// state the base left.
int CGUIDialog::SetFocus(bool bFocus) {
    const int nResult = CGUIWindow::SetFocus(bFocus);
    (void)toolkit::SetFrameSkin(*this, nullptr, m_nFocused != 0 ? g_GUISkin.m_DialogFocused : g_GUISkin.m_DialogUnfocused);
    return nResult;
}

int CGUIDialog::OnCommand(int nKind, int nId, int, int) {
    if (nKind == kCommandClicked && nId == kCloseButtonId) (void)SetState(kStateHidden);
    return 0;
}
