// What later soldier issues define: the scope zoom, the zone tests' values, the view kick, the
// camera shake of an explosion and the local respawn state. The soldier list
// itself is real (soldier/chars). Delete each part when its owner lands.
#include "engine/services/CharData.h"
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

void CharData::ShakeCameraByExplosion(const CVector3&) {}
