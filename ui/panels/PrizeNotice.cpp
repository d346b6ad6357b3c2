// The prize announcement of the network handlers, shown in the notice window.
#include "net/services/LobbyScreens.h"
#include "ui/panels/NoticeWnd.h"

void LobbyScreens::ShowPrizeNotice(const char* szServer, const char* szNickname, const char* szPrize, int nValue) {
    // Before the UI manager made the notice there is nothing to show it in.
    if (g_pNoticeWnd == nullptr) return;
    g_pNoticeWnd->ShowPrize(szServer, szNickname, szPrize, nValue);
}
