// What later soldier issues define: the end-game flag, which the end-game handler will keep. The
// soldier list itself is real (soldier/chars). Delete each part when its owner lands.
#include "engine/services/CharData.h"
#include "soldier/chars/Char.h"
#include "soldier/services/MovementServices.h"


// No end-game handler runs yet, so a game is never being ended.
bool SoldierSession::IsGameEnded() {
    return false;
}
