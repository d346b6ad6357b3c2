// What the packet handlers, the chat and the menu background ask of the room list screen (and of
// the user list shown beside it). A screen that does not exist (before the UI manager made it,
// after it deleted it) shows nothing and is not shown.
#include "net/services/LobbyScreens.h"
#include "render/services/OverlayServices.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "ui/panels/services/ChatScreens.h"

namespace {

bool IsRoomListOnScreen() {
    return g_pRoomListDlg != nullptr && g_pRoomListDlg->GetState() == CGUIWindow::kStateShown;
}

void ShowRoomAndUserList() {
    if (g_pRoomListDlg != nullptr) (void)g_pRoomListDlg->SetState(CGUIWindow::kStateShown);
    if (g_pUserListDlg != nullptr) (void)g_pUserListDlg->SetState(CGUIWindow::kStateShown);
}

}  // namespace

void LobbyScreens::AddRoomListChat(const char* szText) {
    if (g_pRoomListDlg == nullptr) return;
    CGUIListBox& list = g_pRoomListDlg->GetChatList();
    (void)list.AddString(szText != nullptr ? szText : "");
    (void)list.ScrollTo(CGUIListBox::kScrollToLast);
}

void LobbyScreens::ShowLobbyLists() {
    if (g_pServerListDlg != nullptr) (void)g_pServerListDlg->SetState(CGUIWindow::kStateHidden);
    ShowRoomAndUserList();
}

void LobbyScreens::ShowRoomAndUserLists() {
    ShowRoomAndUserList();
}

void LobbyScreens::StartRoomListBlink() {
    if (g_pRoomListDlg != nullptr) g_pRoomListDlg->StartBlink();
}

bool OverlayServices::IsRoomListShown() {
    return IsRoomListOnScreen();
}

bool ChatScreens::IsRoomListVisible() {
    return IsRoomListOnScreen();
}

void ChatScreens::AddRoomListChat(const char* szText, int nRed, int nGreen, int nBlue) {
    if (g_pRoomListDlg != nullptr) g_pRoomListDlg->AddChatLine(szText, nRed, nGreen, nBlue);
}
