// soldier/ is not built yet: there are no soldiers and no local soldier; of the soldier list only
// the character meshes the engine data loaded exist. Delete this file when the soldier list lands.
#include "engine/services/CharData.h"
#include "game/loading/EngineData.h"
#include "game/world/ExplosiveWorld.h"
#include "net/services/RoomServices.h"
#include "soldier/chars/Char.h"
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
void CharData::Release() {
    FreeCharMeshes();
}
void CharData::SpawnChar(int, const PlayerSpawn*) {}

int RoomServices::GetLocalRiddenUnit() {
    return -1;
}
int RoomServices::GetLocalRespawnState() {
    return 0;
}
void RoomServices::SetLocalRespawnState(int) {}
void RoomServices::ClearViewKick() {}

// No soldier exists, so the command handlers find none and change none. The animation choice is
// not built yet.
void CChar::GetAnimation(int, int) {}
CChar* CharData::GetChar(int) {
    return nullptr;
}
CChar* CharData::GetLocalChar() {
    return nullptr;
}
int CharData::GetLocalCharIndex() {
    return -1;
}
bool CharData::IsHandleAllocated() {
    return false;
}
int CharData::GetRagdollLimit() {
    return 0;
}
void CharData::ShakeCameraByExplosion(const CVector3&) {}

// The soldiers' drawing is not built yet: no soldier is drawn, tagged or lit.
int CChar::Render(CRenderer*, const int*) {
    return 0;
}
std::int16_t CChar::RenderNameTag(CRenderer*, int) {
    return 0;
}
int CChar::SetLights(CRenderer*) {
    return 0;
}
int CChar::DisableLights(CRenderer*) {
    return 1;
}
