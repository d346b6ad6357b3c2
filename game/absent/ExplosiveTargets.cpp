// What a blast asks of the soldiers, which are not built yet: no soldier is a target. The units'
// answers and the hit command are real (game/world/ExplosiveUnits.cpp). Delete this file when the
// soldiers land.
#include "game/world/ExplosiveWorld.h"

bool ExplosiveWorld::GetSoldierTarget(int, CVector3*, int*) {
    return false;
}
