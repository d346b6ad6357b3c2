// The blast tests of the units run without the soldier list: no room slot has a soldier, so no
// soldier is a target. The real answer (game/world/SoldierRoundOwners.cpp) is tested with the
// list in the level cycles program.
#include "game/world/ExplosiveWorld.h"

bool ExplosiveWorld::GetSoldierTarget(int, CVector3*, int*) {
    return false;
}
