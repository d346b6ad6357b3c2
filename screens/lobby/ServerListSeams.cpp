// What the session and the menu background ask of the server list screen, and the channel chosen
// on it. A screen that does not exist (before the UI manager made it, after it deleted it) shows
// nothing and is not shown.
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "render/services/OverlayServices.h"
#include "screens/lobby/ServerListDlg.h"

int g_ChannelType = -1;

void SessionScreens::ResetServers() {
    if (g_pServerListDlg != nullptr) g_pServerListDlg->ResetServers();
}

// The authentication answer's load, limit and status arrive in the order of the screen's value,
// load and status: the record's limit is what the screen reads as the server's load (its texts and
// the full-server refusal).
void SessionScreens::AddServer(int nServerId, const char* szName, const char* szAddress, int16_t nLoad, int16_t nLimit,
                               int16_t nStatus) {
    if (g_pServerListDlg != nullptr) g_pServerListDlg->AddServer(nServerId, szName, szAddress, nLoad, nLimit, nStatus);
}

void SessionScreens::ShowServerList() {
    if (g_pServerListDlg != nullptr) (void)g_pServerListDlg->SetState(CGUIWindow::kStateShown);
}

bool OverlayServices::IsServerListShown() {
    return g_pServerListDlg != nullptr && g_pServerListDlg->GetState() == CGUIWindow::kStateShown;
}
