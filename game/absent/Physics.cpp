// The physics glue is not built yet: no unit has a seat for the local player, so nothing fires,
// and no unit state is sent. Delete this file when the physics glue lands.
#include "net/services/RoomServices.h"
#include "physics/world/UnitWeapon.h"

int Physic::GetLocalSeat(CPhysicUnit*) {
    return -1;
}
bool Physic::GetSeatWeaponMuzzles(CPhysicUnit*, int, int, int*, uint16_t*) {
    return false;
}
void Physic::FireUnitWeapon(CPhysicUnit*, int, int, int, int, int) {}
void Physic::SendUnitState(int) {}
