// What later soldier issues define: the zone tests' values, the view kick, the camera shake of an
// explosion, and the firing of a peer's shot (no shot is fired). The soldier list itself is real
// (soldier/chars). Delete each part when its owner lands.
#include "engine/services/CharData.h"
#include "net/services/RoomServices.h"
#include "soldier/chars/Char.h"
#include "soldier/services/LocalControlValues.h"

int g_nCaptureZone = -1;
int g_nObjectiveZone = -1;
std::int16_t g_bInCaptureZone = 0;

void RoomServices::ClearViewKick() {}

void CharData::ShakeCameraByExplosion(const CVector3&) {}
void CharData::FireWeapon(int, int, int, int) {}
