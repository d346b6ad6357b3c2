// What the in-game commands ask of the units that the physics glue cannot answer yet: the
// vehicle's item data belongs to the game's physics loader, and the ragdoll pool is not built.
// Nothing changes and no ragdoll is lent. Delete each when its owner lands.
#include "net/services/UnitServices.h"

void Physic::ApplyVehicleData(int, const ItemData*) {}
int Physic::ActivateRagDoll(int) {
    return -1;
}
int Physic::CountActiveRagDolls() {
    return 0;
}
void Physic::AddForceToAllParts(int, const CVector3&) {}
