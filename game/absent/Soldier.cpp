// What later soldier issues define: the scope zoom, the zone tests' values, the view kick, the
// camera shake of an explosion, the local respawn state, and the firing, weapon-slot and
// local-slot calls of the per-soldier update. The soldier list itself is real (soldier/chars).
// Delete each part when its owner lands.
#include "engine/services/CharData.h"
#include "net/services/RoomServices.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharUpdate.h"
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
// The firing code and the weapon-slot selection are not built yet: nothing is fired, no slot is
// usable or selected. The soldier in view is the list's.
std::int16_t FireWeapon(CChar*, int, int, int, int) {
    return -1;
}
std::int16_t FindUsableWeaponSlot(CChar*) {
    return -1;
}
int SelectWeaponSlot(CChar*, int) {
    return -1;
}
bool IsLocalCharSlot(int nSlot) {
    return g_pLocalChar != nullptr && g_pLocalChar == CharData::GetChar(nSlot);
}
void ToggleScopeZoom(CChar*) {}

int RoomServices::GetLocalRespawnState() {
    return 0;
}
void RoomServices::SetLocalRespawnState(int) {}
void RoomServices::ClearViewKick() {}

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
