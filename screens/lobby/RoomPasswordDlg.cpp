#include "screens/lobby/RoomPasswordDlg.h"

#include "engine/script/Script.h"
#include "game/services/GameRenderer.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"
#include "screens/lobby/BoxParts.h"
#include "screens/lobby/ConfirmBox.h"
#include "ui/console/Console.h"

CRoomPasswordDlg* g_pRoomPasswordDlg = nullptr;

namespace {

constexpr DWORD kLabelStyle = 0;

}  // namespace

CRoomPasswordDlg::CRoomPasswordDlg() = default;

CRoomPasswordDlg::~CRoomPasswordDlg() = default;

int CRoomPasswordDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, LobbyBoxes::kBoxWidth, 143);
    if (CBaseDlg::Create("WARNING", kBoxStyle, &rc, nullptr, kBoxId, pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(m_Panel, this, CRectangle(6, 36, 425, 96), pDevice);
    CRectangle rcLabel(77, 55, 193, 77);
    (void)m_Label.Create("PASSWORD", kLabelStyle, &rcLabel, this, 0, pDevice);
    CRectangle rcInput(195, 55, 353, 77);
    (void)m_PasswordInput.Create("", kPasswordInputStyle, &rcInput, this, kPasswordInputId, pDevice);
    (void)m_PasswordInput.SetMaxLength(kPasswordMaxLength);
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(83, 105, 210, 133), this, kOkId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Cancel, "m157", CRectangle(220, 105, 347, 133), this, kCancelId, pDevice);
    return 1;
}

void CRoomPasswordDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    LobbyBoxes::ReloadButtons(m_Ok, &m_Cancel, pDevice);
}

void CRoomPasswordDlg::Open(int nRowIndex, BYTE byMode) {
    m_nRowIndex = nRowIndex;
    m_byMode = byMode;
    (void)SetState(kStateShown);
    (void)SetFocus(true);
}

int CRoomPasswordDlg::SetState(int nState) {
    if (nState == kStateShown) {
        const bool bOnPage = m_nRowIndex >= 0 && m_nRowIndex < kRoomListRows;
        m_nRoomNumber = bOnPage ? g_RoomListRows[m_nRowIndex].roomNumber : -1;
        m_byRoomLocked = bOnPage ? g_RoomListRows[m_nRowIndex].locked : 0;
    }
    return CBaseDlg::SetState(nState);
}

int CRoomPasswordDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind != kCommandClicked) return nResult;
    if (nId == kCancelId || nId == kCloseButtonId) {
        (void)SetState(kStateHidden);
    } else if (nId == kOkId) {
        SendPassword();
    }
    return nResult;
}

void CRoomPasswordDlg::SendPassword() {
    char szPassword[CGUIEditBox::kMaxTextLength + 1] = {};
    (void)m_PasswordInput.GetEditText(szPassword);
    if (szPassword[0] == '\0') {
        // The wait runs the main loop: this box may be hidden, reused or deleted before it returns,
        // so nothing of it is read afterwards.
        (void)CConfirmBox::ShowConfirm(GetGameRenderer(), GetScriptString("m232").c_str(),
                                       GetScriptString("m2").c_str(), 0);
        return;
    }
    // An empty row (a room that closed before the box opened) has no room to join.
    if (m_nRowIndex >= 0 && m_nRoomNumber >= 0) {
        bool bSent = false;
        if (g_pClientSession != nullptr) {
            CRequestSender& requests = g_pClientSession->requests;
            bSent = m_byMode == kModeObserve ? requests.SendRoomEntry(1, m_nRoomNumber, szPassword)
                                             : requests.SendJoinRoom(m_nRoomNumber, szPassword);
        }
        if (!bSent && g_pConsole != nullptr) (void)g_pConsole->AddLine("JoinRoom Packet Send Fail!", false);
    }
    m_nRowIndex = -1;
    WipePassword(szPassword, static_cast<int>(sizeof szPassword));
}
