// What the in-game commands ask of the units that the physics glue cannot answer yet: the
// vehicle's item data belongs to the game's physics loader. Nothing changes. Delete this file
// when its owner lands.
#include "net/services/UnitServices.h"

void Physic::ApplyVehicleData(int, const ItemData*) {}
