// soldier/ is not built yet: there are no soldiers, no local soldier and no character meshes.
// Delete this file when the soldier list lands.
#include "engine/services/CharData.h"
#include "game/world/ExplosiveWorld.h"
#include "net/services/RoomServices.h"
#include "soldier/chars/ScopeZoom.h"
#include "soldier/chars/SoldierList.h"

CChar* g_pLocalChar = nullptr;
bool g_bZoomed = false;
float g_fFieldOfView = 60.0f;

bool IsLocalChar(int) {
    return false;
}
void ToggleScopeZoom(CChar*) {}
void CharData::Clear() {}
void CharData::Release() {}
void CharData::SpawnChar(int, const PlayerSpawn*) {}

int RoomServices::GetLocalRiddenUnit() {
    return -1;
}
int RoomServices::GetLocalRespawnState() {
    return 0;
}
void RoomServices::SetLocalRespawnState(int) {}
void RoomServices::ClearViewKick() {}
