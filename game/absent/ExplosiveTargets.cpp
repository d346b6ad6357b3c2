// What a blast asks of the physics units and the soldiers, which are not built yet: no unit and
// no soldier is hit. The hit command is not sent either: without targets there is none to send.
// Delete this file when the physics glue and the soldiers land.
#include "game/world/ExplosiveWorld.h"

int ExplosiveWorld::GetUnitCount() {
    return 0;
}
bool ExplosiveWorld::GetUnit(int, int*, CBoundBox*, const ItemData**) {
    return false;
}
bool ExplosiveWorld::GetSoldierTarget(int, CVector3*, int*) {
    return false;
}
bool ExplosiveWorld::SendHit(const ExplosiveHit&) {
    return false;
}
