// The unit the local soldier rides, which the physics glue owns: none in the display's tests, which
// link no glue.
#include "physics/services/GlueGame.h"

CPhysicUnit* g_pLocalRideUnit = nullptr;
