#include "screens/lobby/WarningDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include "engine/script/Script.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "net/services/LobbyScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/BoxParts.h"
#include "screens/lobby/LeaveSteps.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "ui/panels/QuickSelectPanel.h"
#include "ui/services/LoopTop.h"
#include "ui/toolkit/GUIThread.h"

CWarningDlg* g_pWarningDlg = nullptr;

namespace {

LobbyBoxes::CBoxLayout WarningLayout() {
    LobbyBoxes::CBoxLayout layout;
    layout.nHeight = CWarningDlg::kWarningHeight;
    layout.rcPanel = CRectangle(6, 36, 425, 169);
    layout.rcText = CRectangle(115, 55, 393, 139);
    layout.rcOk = CRectangle(83, 178, 210, 206);
    layout.rcCancel = CRectangle(220, 178, 347, 206);
    return layout;
}

// The shop's buying steps may have hidden its button; a new login must find it.
void ShowShopBuyButton() {
    for (CGUIWindow* pChild : UI::GetRowWindow(UI::EUIRow::ShopDlg)->GetChildren())
        if (pChild->GetID() == CWarningDlg::kShopBuyButtonId) (void)pChild->SetState(CGUIWindow::kStateShown);
}

// The room list's channel tabs hidden and back to the first, which is shown pressed.
void ResetRoomListTabs() {
    if (g_pRoomListDlg == nullptr) return;
    g_pRoomListDlg->m_nChannelTab = 0;
    g_pRoomListDlg->m_nRequestedTab = 0;
    for (int n = 0; n < CRoomListDlg::kChannelTabs; ++n) {
        CTabButton& tab = g_pRoomListDlg->m_ChannelTabs[n];
        (void)tab.SetState(CGUIWindow::kStateHidden);
        (void)tab.SetButtonState(n == 0 ? CPictureButton::kButtonPressed : CPictureButton::kButtonNormal);
    }
}

}  // namespace

CWarningDlg::CWarningDlg() = default;

CWarningDlg::~CWarningDlg() = default;

int CWarningDlg::Create(CRenderer* pDevice) {
    return CreateBox(pDevice, "WARNING", kWarningStyle, kWarningId, WarningLayout(),
                     GetScriptString("m694").c_str());
}

void CWarningDlg::LoadTextures(CRenderer* pDevice) {
    CMessageBox::LoadTextures(pDevice);
    (void)CMessageBox::SetText(GetScriptString("m694").c_str());
}

int CWarningDlg::SetState(int nState) {
    if (nState == kStateShown) {
        (void)GetOkButton().SetState(kStateShown);
        (void)GetCancelButton().SetState(kStateShown);
    }
    return CMessageBox::SetState(nState);
}

int CWarningDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    // Not the message box's routing: Enter here is the logout, not an answer to a wait.
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN && GetOkButton().IsVisible() != 0) {
        (void)SetState(kStateHidden);
        RunAtLoopTop(&CWarningDlg::Logout);
    }
    return nResult;
}

int CWarningDlg::OnCommand(int nKind, int nId, int a, int b) {
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind != kCommandClicked) return 0;
    // The logout runs at the top of the main loop: the box may be answered during another box's
    // wait, whose handler still stands on the session and its connection.
    if (nId == kOkId) {
        (void)SetState(kStateHidden);
        RunAtLoopTop(&CWarningDlg::Logout);
    } else if (nId == kCancelId || nId == kCloseButtonId) {
        (void)SetState(kStateHidden);
        // With the lobby connection gone there is nothing to stay in: any way out of the box
        // logs out, so the player is never left on a session without a server.
        if (g_pClientSession != nullptr && g_pClientSession->disconnectHandled != 0)
            RunAtLoopTop(&CWarningDlg::Logout);
    }
    return 0;
}

void CWarningDlg::Logout() {
    if (g_pClientSession != nullptr) (void)g_pClientSession->requests.SendQuit(0);
    ClearGameData();
    CharData::Clear();
    DeleteClientSession();
    DeleteAuthConnection();

    if (g_pMessageBox != nullptr) {
        (void)g_pMessageBox->GetOkButton().SetState(kStateShown);
        (void)g_pMessageBox->GetCancelButton().SetState(kStateShown);
    }
    ShowShopBuyButton();

    LeaveSteps::Hide(UI::EUIRow::MessageBox);
    LeaveSteps::HideRoomScreens();
    LeaveSteps::Hide(UI::EUIRow::CodeInputDlg);

    g_ChannelType = -1;
    ResetRoomListTabs();
    if (g_pServerListDlg != nullptr) g_pServerListDlg->ResetChannels();
    if (g_pQuickSelectPanel != nullptr) (void)g_pQuickSelectPanel->SetState(kStateHidden);
}
