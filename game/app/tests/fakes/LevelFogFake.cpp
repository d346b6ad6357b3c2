// The level's fog and water switch, which the map's terrain reader owns, and the application
// pointer, which the program's entry owns; tests of the frame alone set them by hand.
#include "game/app/AppOwners.h"
#include "game/app/GameApp.h"

float g_fFogNear = 0.0f;
float g_fFogFar = 0.0f;
std::int16_t g_bWaterEnable = 0;
CGameApp* g_pGameApp = nullptr;
