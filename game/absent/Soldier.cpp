// What later soldier issues define: the firing of a shot, a peer's or the per-soldier update's (no
// shot is fired), and the end-game flag, which the end-game handler will keep. The soldier list
// itself is real (soldier/chars). Delete each part when its owner lands.
#include "engine/services/CharData.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharUpdate.h"
#include "soldier/services/MovementServices.h"

// The firing code is not built yet: the per-soldier update's fire events fire nothing.
std::int16_t FireWeapon(CChar*, int, int, int, int) {
    return -1;
}

void CharData::FireWeapon(int, int, int, int) {}

// No end-game handler runs yet, so a game is never being ended.
bool SoldierSession::IsGameEnded() {
    return false;
}
