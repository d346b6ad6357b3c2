// What the loading screen asks of the lobby's windows before a level loads: the charge page's
// browser goes out of sight, so it does not stand over the loading picture and the round.
#include "game/loading/AbsentOwners.h"
#include "screens/lobby/WebBrowserWnd.h"

void Absent::HideWebBrowser() {
    g_WebBrowserWnd.Hide();
}
