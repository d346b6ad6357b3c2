// The prize announcement of the network handlers, shown in the notice window.
#include "net/services/LobbyScreens.h"
#include "ui/panels/NoticeWnd.h"

void LobbyScreens::ShowPrizeNotice(const char* szServer, const char* szNickname, const char* szPrize, int nValue) {
    // Before the UI manager made the notice there is nothing to show it in.
    if (g_pNoticeWnd == nullptr) return;
    (void)g_pNoticeWnd->SetState(CGUIWindow::kStateShown);
    g_pNoticeWnd->SetPrizeTexts(szServer, szNickname, szPrize);
    g_pNoticeWnd->SetPrizeKind(nValue);
    (void)g_pNoticeWnd->SetFocus(true);
}
