// What the peer and round handlers ask of the soldiers, which are not built yet: no room slot has
// a soldier, so no state, shot, death or round end reaches one, and no soldier sound loops.
// Delete this file when the soldier list lands.
#include "engine/services/CharData.h"
#include "net/services/LobbyScreens.h"

bool CharData::HasChar(int) {
    return false;
}
void CharData::ApplyNetState(int, const NetCharState&, float) {}
void CharData::FireWeapon(int, int, int, int) {}

void GameServices::DeleteSoldier(int) {}
void GameServices::StopLoopingSounds() {}
void GameServices::EndRoundForLocalSoldier(bool) {}
void GameServices::KillSoldierAtRoundEnd(int) {}
