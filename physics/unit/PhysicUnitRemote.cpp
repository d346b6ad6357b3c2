// Following the states other players send for a unit.
#include "physics/unit/PhysicUnit.h"

void CPhysicUnit::SmoothToRemoteState() {}

void CPhysicUnit::ClearRemoteState() {}
