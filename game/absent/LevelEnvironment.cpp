// The terrain reader of a map ("Init.dat") is not built yet: no fog and no water are set. Delete
// this file when it lands.
#include "game/app/AppOwners.h"

float g_fFogNear = 0.0f;
float g_fFogFar = 5000.0f;
bool g_bWaterEnable = false;
