// What the loading screen asks of the lobby's windows before a level loads: the charge page's
// browser goes out of sight, so it does not stand over the loading picture and the round.
#include "game/loading/LoadingOwners.h"
#include "screens/lobby/WebBrowserWnd.h"

void Owners::HideWebBrowser() {
    g_WebBrowserWnd.Hide();
}
