// The item list screens' answers to the lobby handlers (net/services/LobbyScreens.h): the chat's
// announcement lines fill the announcement box, and the item list's answers drop the selection of
// an entry they free.
#include "net/services/LobbyScreens.h"
#include "screens/shop/AnnounceDlg.h"
#include "screens/shop/ItemListDlg.h"

void LobbyScreens::ShowAnnouncement(const char* szTitle, const char* szText) {
    if (g_pAnnounceDlg == nullptr) return;
    g_pAnnounceDlg->SetAnnouncement(szTitle, szText);
    (void)g_pAnnounceDlg->SetState(CGUIWindow::kStateShown);
    (void)g_pAnnounceDlg->SetFocus(true);
}

int LobbyScreens::ItemListSelection() {
    return g_pItemListDlg != nullptr ? g_pItemListDlg->GetSelectedEntry() : -1;
}

void LobbyScreens::ClearItemListSelection() {
    if (g_pItemListDlg != nullptr) g_pItemListDlg->SetSelectedEntry(-1);
}
