// What later soldier issues define: the zone tests' values, the local soldier's movement (it stays
// where it is), the camera shake of an explosion, and the firing of a shot, a peer's or the
// per-soldier update's (no shot is fired). The soldier list itself is real (soldier/chars). Delete
// each part when its owner lands.
#include "engine/services/CharData.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharUpdate.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"

int g_nCaptureZone = -1;
int g_nObjectiveZone = -1;
std::int16_t g_bInCaptureZone = 0;
std::int16_t g_bInObjectiveZone = 0;

// The movement is not built yet: the local soldier keeps its place.
std::int16_t MoveLocalChar(CChar*, const CVector3*) {
    return 1;
}

// The firing code is not built yet: the per-soldier update's fire events fire nothing.
std::int16_t FireWeapon(CChar*, int, int, int, int) {
    return -1;
}

void CharData::ShakeCameraByExplosion(const CVector3&) {}
void CharData::FireWeapon(int, int, int, int) {}
