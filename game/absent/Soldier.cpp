// What later soldier issues define: the scope zoom, the view kick, the camera shake of an
// explosion, the zone tests' values, the animation choice, the ragdoll hand-over, the firing, the
// local respawn state and the soldiers' parts of the round and room handlers. The soldier list
// itself is real (soldier/chars). Delete each part when its owner lands.
#include "engine/services/CharData.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ScopeZoom.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"

bool g_bZoomed = false;
float g_fFieldOfView = 60.0f;
int g_nCaptureZone = -1;
int g_nObjectiveZone = -1;
std::int16_t g_bInCaptureZone = 0;

bool IsLocalChar(int) {
    return false;
}
void ToggleScopeZoom(CChar*) {}

int RoomServices::GetLocalRespawnState() {
    return 0;
}
void RoomServices::SetLocalRespawnState(int) {}
void RoomServices::ClearViewKick() {}

// The animation choice and the ragdoll hand-over are not built yet.
void CChar::GetAnimation(int, int) {}
bool CChar::PoseRagdoll() {
    return false;
}
void CharData::ShakeCameraByExplosion(const CVector3&) {}

// No shot is fired, no soldier sound loops, and the round and room handlers leave the soldiers to
// the list (nobody is deleted, killed or ended here).
void CharData::FireWeapon(int, int, int, int) {}
void GameServices::DeleteSoldier(int) {}
void GameServices::StopLoopingSounds() {}
void GameServices::EndRoundForLocalSoldier(bool) {}
void GameServices::KillSoldierAtRoundEnd(int) {}
