// The soldier seams the per-soldier update reaches that the update pass tests do not answer
// otherwise: no session (so no own slot and no game events), no ammunition inventory and no
// equipment. The application's own seams (game/app/SoldierAppServices.cpp) are compiled in beside.
#include "physics/services/GlueGame.h"
#include "render/effects/CommandEffects.h"
#include "soldier/services/SoldierSession.h"

bool SessionGlue::HasSession() {
    return false;
}
int SessionGlue::GetOwnSlot() {
    return -1;
}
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
