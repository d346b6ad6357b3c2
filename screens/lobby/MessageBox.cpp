/*
 * Shows a message with OK and Cancel, either left standing or as a modal question. DoModal sets
 * m_nResult to -1, shows the box and waits; the key and command handlers, run meanwhile, replace
 * -1 with 1 or 0, which ends up as the answer. The wait record lives on DoModal's stack and
 * m_pWait points to it, so that the destructor can tell a running wait that the box is gone.
 */
#include "screens/lobby/MessageBox.h"

#include "screens/lobby/WebBrowserWnd.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include "screens/lobby/BoxParts.h"
#include "ui/console/Console.h"
#include "ui/toolkit/GUIThread.h"

CMessageBox* g_pMessageBox = nullptr;

namespace {

constexpr DWORD kMessageTextStyle = 0x600;

}  // namespace

CMessageBox::CMessageBox() = default;

CMessageBox::~CMessageBox() {
    // Deleted during a wait, the box leaves its last result in the wait record, because the
    // waiting code can no longer read the member.
    if (m_pWait != nullptr) {
        m_pWait->bBoxGone = true;
        m_pWait->nResultWhenGone = m_nResult;
    }
}

int CMessageBox::Create(CRenderer* pDevice) {
    LobbyBoxes::CBoxLayout layout;
    layout.dwTextStyle = kMessageTextStyle;
    return CreateBox(pDevice, "MESSAGE", kBoxStyle, kBoxId, layout, "..");
}

int CMessageBox::CreateBox(CRenderer* pDevice, const char* szName, DWORD dwStyle, int nId,
                           const LobbyBoxes::CBoxLayout& layout, const char* szText) {
    return LobbyBoxes::CreateBox(*this, szName, dwStyle, nId, layout, szText,
                                 {m_Panel, m_Picture, m_Text, m_Ok, m_Cancel}, pDevice);
}

void CMessageBox::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    LobbyBoxes::LoadPictureTexture(m_Picture, pDevice);
    // The message itself is not set again: it came from the caller, not from a text id.
    LobbyBoxes::ReloadButtons(m_Ok, &m_Cancel, pDevice);
}

int CMessageBox::SetText(const char* szText) {
    (void)m_Text.SetText(szText);
    return 1;
}

void CMessageBox::Accept() {
    // -1 means a modal wait has no answer yet: only the result is set and the box is not hidden
    // here. In every other case OK hides it directly.
    if (m_nResult == -1) {
        m_nResult = 1;
        return;
    }
    m_nResult = 1;
    (void)SetState(kStateHidden);
}

int CMessageBox::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) Accept();
    return nResult;
}

int CMessageBox::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind != kCommandClicked) return nResult;
    if (nId == kOkId) {
        Accept();
    } else if (nId == kCancelId || nId == kCloseButtonId) {
        // Unlike Accept, this hides the box in both cases, with or without a wait.
        m_nResult = 0;
        (void)SetState(kStateHidden);
    } else {
        return nResult;
    }
    // A message shown over the charge page must not leave the page's browser hidden.
    g_WebBrowserWnd.Show();
    return nResult;
}

int CMessageBox::DoModal(CRenderer*, UINT, const char* szText, const char*) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_pWait != nullptr) {
        // Both waits would read the one result: the outer one would return the inner answer.
        if (g_pConsole != nullptr)
            (void)g_pConsole->AddLine("MessageBox DoModal refused: the box already waits", false);
        // The refusal looks like Cancel to the caller, and the outer wait keeps its text and
        // result.
        return 0;
    }
    // Must come before the box is shown: an answer left from the last showing, such as 1, would
    // otherwise pass for the new one.
    m_nResult = -1;
    (void)SetText(szText);
    LobbyBoxes::CentreOnBackBuffer(*this);
    (void)SetState(kStateShown);
    (void)SetFocus(true);
    LobbyBoxes::CModalWait wait;
    m_pWait = &wait;
    const int nAnswer = LobbyBoxes::WaitForAnswer(*this, m_nResult, wait);
    // A box deleted during the wait has no members left to write, so m_pWait is cleared only while
    // the box still exists.
    if (!wait.bBoxGone) m_pWait = nullptr;
    return nAnswer;
}
