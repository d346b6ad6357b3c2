// The soldiers' question whether the end-game handler is ending the game (the session's flag).
#include "net/session/ClientSession.h"
#include "soldier/services/MovementServices.h"

bool SoldierSession::IsGameEnded() {
    return g_pClientSession != nullptr && g_pClientSession->gameEnding != 0;
}
