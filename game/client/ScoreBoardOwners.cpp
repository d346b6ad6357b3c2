// The game keys' calls into the score board: the board shows at once with the scores it has, and
// the request brings the server's current ones (the reply shows the board again). Apart from the
// client's objects, with the screen set's rows, since the loop tests stand in for the screens.
#include "game/app/AppOwners.h"
#include "net/session/ClientSession.h"
#include "screens/ingame/ScoreBoardWnd.h"

bool Absent::IsScoreBoardShown() {
    return g_ScoreBoardWnd.IsVisible() != 0;
}

void Absent::ShowScoreBoard() {
    (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateShown);
}

void Absent::HideScoreBoard() {
    (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
}

// Nothing goes out without a session; a line the session refuses is not retried.
void Absent::RequestScoreBoard() {
    if (g_pClientSession != nullptr) (void)g_pClientSession->requests.RequestScoreBoard();
}
