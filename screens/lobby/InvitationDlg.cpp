/*
 * Holds one room invitation until it is answered or runs out. The caller stores the room and
 * password first and shows the box after; OK sends both as a join request. Clicks, Enter and the
 * timeout all close through SetState, which is where the password is erased, so a new way of
 * closing should go through it too.
 */
#include "screens/lobby/InvitationDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "screens/lobby/BoxParts.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowText.h"

CInvitationDlg* g_pInvitationDlg = nullptr;
float g_fInvitationTime = 0.0f;

namespace {

constexpr DWORD kMessageTextStyle = 0x600;
constexpr DWORD kIconStyle = CGUIWindow::kStyleFocusParent;

}  // namespace

CInvitationDlg::CInvitationDlg() = default;

CInvitationDlg::~CInvitationDlg() {
    WipePassword();
}

int CInvitationDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, LobbyBoxes::kBoxWidth, LobbyBoxes::kBoxHeight);
    if (CBaseDlg::Create(GetScriptString("m865").c_str(), kBoxStyle, &rc, nullptr, kBoxId, pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(m_Panel, this, CRectangle(6, 36, 425, 149), pDevice);
    (void)LobbyBoxes::CreatePicture(m_Icon1, this, pDevice);
    CRectangle rcIcon2(43, 62, 107, 126);
    if (m_Icon2.Create("", kIconStyle, &rcIcon2, this, 0) != 0) {
        (void)m_Icon2.LoadTexture(pDevice, GetScriptString("tex4").c_str(),
                                  CGUIUVRect(382, 172, 64, 64, LobbyBoxes::kAtlasSize, LobbyBoxes::kAtlasSize));
        (void)m_Icon2.SetState(kStateHidden);
    }
    CRectangle rcText(120, 71, 388, 123);
    (void)m_Text.Create("", kMessageTextStyle, &rcText, this, 0, pDevice);
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(83, 158, 210, 186), this, kOkId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Cancel, "m157", CRectangle(220, 158, 347, 186), this, kCancelId, pDevice);
    return 1;
}

void CInvitationDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    LobbyBoxes::LoadPictureTexture(m_Icon1, pDevice);
    LobbyBoxes::ReloadButtons(m_Ok, &m_Cancel, pDevice);
}

int CInvitationDlg::SetText(const char* szText) {
    (void)m_Text.SetText(szText);
    return 1;
}

// Call this before showing the box, since any hide erases the password again. szPassword must not
// point into m_szPassword: the wipe would empty it before the copy.
void CInvitationDlg::SetInvitation(int nRoomNumber, const char* szPassword) {
    m_nRoomNumber = nRoomNumber;
    // No byte of an earlier, longer password stays behind the new one's end.
    WipePassword();
    toolkit::CopyWindowText(m_szPassword, sizeof m_szPassword, szPassword);
}

void CInvitationDlg::ShowKindIcon(int nKind) {
    (void)m_Icon1.SetState(nKind == 0 ? kStateShown : kStateHidden);
    (void)m_Icon2.SetState(nKind == 0 ? kStateHidden : kStateShown);
}

// The leading :: selects the free function; without it the name would find this member, which
// takes no arguments.
void CInvitationDlg::WipePassword() {
    ::WipePassword(m_szPassword, static_cast<int>(sizeof m_szPassword));
}

int CInvitationDlg::SetState(int nState) {
    // The state is rewritten before the next test, so a refused show also wipes the password just
    // stored.
    if (nState == kStateShown && m_nAccept == 0) nState = kStateHidden;
    if (nState == kStateHidden) WipePassword();
    return CBaseDlg::SetState(nState);
}

int CInvitationDlg::Render(CRenderer* pDevice) {
    // Hiding by click or Enter leaves the clock as it is; the next Render of the hidden box zeroes
    // it.
    if (m_nState == kStateHidden) g_fInvitationTime = 0.0f;
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    g_fInvitationTime += g_fFrameTime;
    // The limit itself still counts as shown: with frames of 0.5 seconds the 14th reaches 7.0 and
    // the box stays, the 15th reaches 7.5 and hides it.
    if (g_fInvitationTime > kShownSeconds) {
        g_fInvitationTime = 0.0f;
        (void)SetState(kStateHidden);
    }
    return nResult;
}

int CInvitationDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) (void)SetState(kStateHidden);
    return nResult;
}

int CInvitationDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind != kCommandClicked) return nResult;
    if (nId == kOkId) {
        // A refused join reports nothing: the server's answer, or its absence, is all there is.
        if (g_pClientSession != nullptr) (void)g_pClientSession->requests.SendJoinRoom(m_nRoomNumber, m_szPassword);
        // Must follow the send, which reads the password from this buffer.
        WipePassword();
        (void)SetState(kStateHidden);
    } else if (nId == kCancelId || nId == kCloseButtonId) {
        (void)SetState(kStateHidden);
    }
    return nResult;
}
