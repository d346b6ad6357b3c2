// The lock-on of guided weapons. The crosshair pass (game/update) drives it every frame; it is
// defined beside the level clear, which starts it over, so that every program with the clear has
// it whether or not it runs the passes.
#include "soldier/services/LocalControlValues.h"

float g_fLockOnMeter = 0.0f;
bool g_bLockedOn = false;
int g_nLockOnTarget = -1;
int g_nLockOnReported = -1;
int g_nLockOnMode = -1;
