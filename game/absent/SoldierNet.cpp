// What the peer and round handlers ask of the soldiers that later soldier issues build: no shot
// is fired, no soldier sound loops, and the round and room handlers leave the soldiers as they
// are (nobody is deleted, killed or ended here). Delete each part when its owner lands.
#include "engine/services/CharData.h"
#include "net/services/LobbyScreens.h"

void CharData::FireWeapon(int, int, int, int) {}

void GameServices::DeleteSoldier(int) {}
void GameServices::StopLoopingSounds() {}
void GameServices::EndRoundForLocalSoldier(bool) {}
void GameServices::KillSoldierAtRoundEnd(int) {}
