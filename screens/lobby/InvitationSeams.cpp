// What the join and invitation handlers and the chat's "/i" ask of the room password box and the
// invitation box. A box that does not exist (before the UI manager made it, after it deleted it)
// is neither shown nor hidden, and no invitation can be shown without one.
#include "net/services/LobbyScreens.h"
#include "screens/lobby/InvitationDlg.h"
#include "screens/lobby/RoomPasswordDlg.h"
#include "ui/manager/UIRows.h"
#include "ui/panels/services/ChatScreens.h"

namespace {

// The screens an invitation must not cover, reached through the screen set, so a screen that is not
// built yet counts as hidden.
bool IsRowShown(UI::EUIRow key) {
    return UI::GetRowWindow(key)->IsVisible() != 0;
}

}  // namespace

void LobbyScreens::HidePasswordBox() {
    if (g_pRoomPasswordDlg != nullptr) (void)g_pRoomPasswordDlg->SetState(CGUIWindow::kStateHidden);
}

bool LobbyScreens::CanShowInvitation() {
    if (g_pInvitationDlg == nullptr || g_pInvitationDlg->IsVisible() != 0) return false;
    return !IsRowShown(UI::EUIRow::CreateRoomDlg) && !IsRowShown(UI::EUIRow::TrainingDlg) &&
           !IsRowShown(UI::EUIRow::EquipGrid);
}

void LobbyScreens::ShowInvitation(const char* szTitle, int nKind, int nRoomNumber, const char* szPassword,
                                  const char* szText) {
    CInvitationDlg* pBox = g_pInvitationDlg;
    if (pBox == nullptr) return;
    pBox->SetInvitation(nRoomNumber, szPassword);
    (void)pBox->CGUIWindow::SetText(szTitle);
    pBox->ShowKindIcon(nKind);
    (void)pBox->SetText(szText);
    // With the accept flag 0 this hides the box instead, and the password goes with it.
    (void)pBox->SetState(CGUIWindow::kStateShown);
    if (pBox->IsVisible() != 0) (void)pBox->SetFocus(true);
}

int ChatScreens::GetInvitationAccept() {
    return g_pInvitationDlg != nullptr ? g_pInvitationDlg->m_nAccept : 1;
}

void ChatScreens::SetInvitationAccept(int nAccept) {
    if (g_pInvitationDlg != nullptr) g_pInvitationDlg->m_nAccept = static_cast<int16_t>(nAccept != 0 ? 1 : 0);
}
