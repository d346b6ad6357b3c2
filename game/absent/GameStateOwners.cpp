// The round's game-state lines (the unit snapshot, health, round clock and bomb lines) and some of
// the shop's answers reach units, explosions, the HUD and screens none of which is built yet: there
// are no units to update, nothing is shown and no explosion starts. The shop screen's own answers
// are its (screens/shop/ShopSeams.cpp). The soldiers'
// seats and weapons are real (game/world/SoldierRoundOwners.cpp).
#include "net/services/GameStateServices.h"

int GameServices::UnitCount() {
    return 0;
}
bool GameServices::ApplyUnitSnapshot(int, const UnitSnapshot&) {
    return false;
}
void GameServices::SetUnitHealth(int, int) {}
bool GameServices::StartGroundExplosion(const float*, float, const float*) {
    return false;
}
bool GameServices::StartBigExplosion(const float*) {
    return false;
}

void ShopScreens::HideLobbyDialog() {}
