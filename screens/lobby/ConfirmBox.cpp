/*
 * Shows a question and holds its caller until the box is answered or the wait ends. ShowConfirm
 * puts a box on the stack and runs DoModal, which creates the controls, shows the box and waits;
 * the window handlers called during that wait store the answer in m_nResult and hide the box. The
 * handlers must store the answer before they hide, since a hidden box whose result is still -1
 * counts as unanswered.
 */
#include "screens/lobby/ConfirmBox.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include "screens/lobby/BoxParts.h"
#include "ui/toolkit/GUIThread.h"

namespace {

constexpr DWORD kConfirmTextStyle = 0x400;
constexpr int kTextLeftWithPicture = 120;
constexpr int kTextLeftWithoutPicture = 42;

}  // namespace

CConfirmBox::CConfirmBox() = default;

CConfirmBox::~CConfirmBox() = default;

int CConfirmBox::ShowConfirm(CRenderer* pDevice, const char* szText, const char* szTitle, UINT uFlags) {
    CConfirmBox box;
    // The order of the arguments changes here: ShowConfirm takes the text before the title,
    // DoModal the title before the text. Both are plain strings, so the compiler would not notice
    // a swap.
    return box.DoModal(pDevice, uFlags, szTitle, szText);
}

int CConfirmBox::CreateDlg(CRenderer* pDevice) {
    CRectangle rc(0, 0, LobbyBoxes::kBoxWidth, LobbyBoxes::kBoxHeight);
    return CBaseDlg::Create("", kBoxStyle, &rc, nullptr, kBoxId, pDevice);
}

int CConfirmBox::Create(CRenderer* pDevice, UINT uFlags, const char* szTitle, const char* szText) {
    if (CreateDlg(pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(m_Panel, this, CRectangle(6, 36, 425, 149), pDevice);
    int nTextLeft = kTextLeftWithoutPicture;
    // Either bit of 0x30 is enough. Flags 0x11 give the picture, a text starting at 120 and both
    // buttons; flags 0 give a text starting at 42 and OK alone.
    if ((uFlags & kFlagPictures) != 0) {
        (void)LobbyBoxes::CreatePicture(m_Picture, this, pDevice);
        nTextLeft = kTextLeftWithPicture;
    }
    CRectangle rcText(nTextLeft, 71, 420, 151);
    (void)m_Text.Create("", kConfirmTextStyle, &rcText, this, 0, pDevice);
    if (szTitle != nullptr) (void)CGUIWindow::SetText(szTitle);
    if (szText != nullptr) (void)m_Text.SetText(szText);
    if ((uFlags & kFlagCancel) != 0) {
        (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(83, 158, 210, 186), this, kOkId, pDevice);
        (void)LobbyBoxes::CreateButton(m_Cancel, "m157", CRectangle(220, 158, 347, 186), this, kCancelId,
                                       pDevice);
    } else {
        (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(146, 158, 273, 186), this, kOkId, pDevice);
    }
    return 1;
}

int CConfirmBox::DoModal(CRenderer* pDevice, UINT uFlags, const char* szTitle, const char* szText) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // Cleared before anything can fail, so that a second DoModal on the same object cannot return
    // the earlier answer.
    m_nResult = -1;
    // A box nothing can answer would wait for ever.
    if (Create(pDevice, uFlags, szTitle, szText) == 0) return -1;
    LobbyBoxes::CentreOnBackBuffer(*this);
    (void)SetState(kStateShown);
    (void)SetFocus(true);
    // The box lives on its caller's stack until the wait is over: nothing else deletes it.
    const LobbyBoxes::CModalWait wait;
    return LobbyBoxes::WaitForAnswer(*this, m_nResult, wait);
}

int CConfirmBox::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    // The base is called first in the condition, so it sees each message that gets this far, and
    // an Enter it consumes does not answer the box.
    if (CBaseDlg::MsgProc(msg, wParam, lParam) != 2 && msg == WM_KEYDOWN && wParam == VK_RETURN) {
        m_nResult = 1;
        (void)SetState(kStateHidden);
    }
    // Also returned for messages nobody used, which keeps them from the windows behind.
    return 2;
}

int CConfirmBox::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind != kCommandClicked) return nResult;
    if (nId == kOkId) {
        m_nResult = 1;
        (void)SetState(kStateHidden);
    } else if (nId == kCancelId || nId == kCloseButtonId) {
        m_nResult = 2;
        (void)SetState(kStateHidden);
    }
    return nResult;
}
