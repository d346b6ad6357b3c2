// The soldier seams the per-soldier update reaches that the tests of the update passes do not
// answer otherwise: no game events are sent, there is no ammunition inventory, no equipment and no
// decal manager. The application's own seams (game/app/SoldierAppServices.cpp) are compiled in
// beside; the session's (SessionGlueFake.cpp) where a test has none.
#include "render/effects/CommandEffects.h"
#include "soldier/services/SoldierSession.h"

void SoldierSession::SendGameEvent(const GameEventRecord&) {}
int SoldierSession::GetEquipmentWeapon(int) {
    return -1;
}
bool SoldierWorld::GetAmmunition(int, int*, int*) {
    return false;
}
bool SoldierWorld::SetAmmunition(int, int, int) {
    return false;
}

// No decal manager: a ragdoll's blood marks are not kept.
void Effects::AddDecal(const CVector3&, const CVector3&, int, float) {}
