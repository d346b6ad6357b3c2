// The in-game commands reach the map's units by index through the physics glue, which is not
// built yet: no unit exists, so every look-up answers "none", nothing changes and no ragdoll is
// lent. Delete this file when the physics glue lands.
#include "net/services/UnitServices.h"

int Physic::GetUnitCount() {
    return 0;
}
int Physic::GetUnitKind(int) {
    return -1;
}
const char* Physic::GetUnitName(int) {
    return nullptr;
}
bool Physic::GetUnitBounds(int, CBoundBox*) {
    return false;
}
bool Physic::GetBodyBounds(int, CBoundBox*) {
    return false;
}
bool Physic::GetForward(int, CVector3*) {
    return false;
}
float Physic::GetHealthFraction(int) {
    return 0.0f;
}
void Physic::SetHealthFraction(int, float) {}
void Physic::SetHealth(int, int, int) {}
void Physic::SetMaxHealth(int, int) {}
int Physic::GetLocalPlayerUnit() {
    return -1;
}
void Physic::ApplyHitForce(int, const CVector3&) {}
void Physic::ApplyVehicleData(int, const ItemData*) {}
void Physic::Respawn(int) {}
void Physic::Destroy(int, bool) {}
void Physic::SetSeatRider(int, int, int, int) {}
int Physic::GetSeatRider(int, int) {
    return kSeatEmpty;
}
void Physic::SetSeatTurret(int, int, const int (&)[kTurretValues]) {}
bool Physic::GetSeatTurret(int, int, int (&)[kTurretValues]) {
    return false;
}
int Physic::GetRideSeatKind(int, int) {
    return -1;
}
int Physic::GetRiderCount(int) {
    return 0;
}
int Physic::GetControllerSlot(int) {
    return -1;
}
bool Physic::IsDrivenHere(int) {
    return false;
}
void Physic::EnableBodies(int, bool) {}
void Physic::SetLocalSeat(int, int) {}
void Physic::SetLocallyRidden(int, bool) {}
void Physic::SetViewMode(int, int, int) {}
void Physic::AlightSoldier(int, int) {}
void Physic::StartEngineSound(int, int) {}
void Physic::StopEngineSound(int) {}
int Physic::ActivateRagDoll(int) {
    return -1;
}
int Physic::CountActiveRagDolls() {
    return 0;
}
void Physic::AddForceToAllParts(int, const CVector3&) {}
