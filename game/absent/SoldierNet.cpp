// What the peer and round handlers ask of the soldiers that later soldier issues build: no shot
// is fired, no game-wide sound loops, and the round handlers leave the soldiers as they are
// (nobody is killed or ended here). Delete each part when its owner lands.
#include "engine/services/CharData.h"
#include "net/services/LobbyScreens.h"

void CharData::FireWeapon(int, int, int, int) {}

void GameServices::StopLoopingSounds() {}
void GameServices::EndRoundForLocalSoldier(bool) {}
void GameServices::KillSoldierAtRoundEnd(int) {}
