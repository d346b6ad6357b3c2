#include "screens/lobby/InviteDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/BoxParts.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowText.h"

CInviteDlg* g_pInviteDlg = nullptr;

namespace {

constexpr DWORD kPromptFormat = 0x248;
constexpr DWORD kMessageFormat = 1;  // wrapped, left-aligned

}  // namespace

CInviteDlg::CInviteDlg() = default;

CInviteDlg::~CInviteDlg() = default;

int CInviteDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, LobbyBoxes::kBoxWidth, 271);
    if (CBaseDlg::Create(GetScriptString("m349").c_str(), kBoxStyle, &rc, nullptr, kBoxId, pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(m_Panel, this, CRectangle(6, 36, 425, 224), pDevice);
    CRectangle rcInput(87, 90, 341, 112);
    (void)m_NicknameInput.Create("", 0, &rcInput, this, 0, pDevice);
    (void)m_NicknameInput.SetMaxLength(kNicknameMaxLength);
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(152, 234, 279, 262), this, kOkId, pDevice);
    LoadTexts();
    return 1;
}

void CInviteDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    LobbyBoxes::ReloadButtons(m_Ok, nullptr, pDevice);
    (void)CGUIWindow::SetText(GetScriptString("m349").c_str());
    LoadTexts();
}

void CInviteDlg::LoadTexts() {
    toolkit::CopyWindowText(m_szPrompt, sizeof m_szPrompt, GetScriptString("m351").c_str());
    toolkit::CopyWindowText(m_szInviteText, sizeof m_szInviteText, GetScriptString("m350").c_str());
}

void CInviteDlg::Open(const char* szMessage) {
    toolkit::CopyWindowText(m_szMessage, sizeof m_szMessage, szMessage);
    (void)SetState(kStateShown);
    (void)SetFocus(true);
}

int CInviteDlg::SetState(int nState) {
    if (nState == kStateShown) (void)m_NicknameInput.SetFocus(true);
    return CBaseDlg::SetState(nState);
}

int CInviteDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    CRectangle rcBox;
    (void)GetWindowRect(&rcBox);
    const int l = rcBox.left, t = rcBox.top;
    CGUIFont* pFont = g_GUISkin.GetNormalFont();
    (void)GUI::BeginText(pDevice);
    CRectangle rcTop(l + 35, t + 62, l + 390, t + 81);
    GUI::DrawText(&rcTop, m_szPrompt, pFont, 255, 255, 255, kPromptFormat, -1, -1, -1);
    // The message is laid out down to 49 pixels below the box's bottom edge, and drawn there too.
    CRectangle rcMessage(l + 35, t + 130, l + 390, t + 320);
    GUI::DrawText(&rcMessage, m_szMessage, pFont, 181, 245, 19, kMessageFormat, -1, -1, -1);
    CRectangle rcBottom(l + 35, t + 186, l + 390, t + 205);
    GUI::DrawText(&rcBottom, m_szPrompt, pFont, 167, 167, 167, kPromptFormat, -1, -1, -1);
    GUI::EndText(pDevice);
    return nResult;
}

int CInviteDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) SendInvitation();
    return nResult;
}

int CInviteDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind != kCommandClicked) return nResult;
    if (nId == kOkId) {
        SendInvitation();
    } else if (nId == kCancelId || nId == kCloseButtonId) {
        (void)SetState(kStateHidden);
    }
    return nResult;
}

void CInviteDlg::SendInvitation() {
    char szNickname[CGUIEditBox::kMaxTextLength + 1] = {};
    (void)m_NicknameInput.GetEditText(szNickname);
    if (g_pClientSession != nullptr)
        (void)g_pClientSession->requests.SendInvite(szNickname[0] != '\0' ? szNickname : "NULL", m_szInviteText);
    (void)SetState(kStateHidden);
}
