// What the frame function asks of the rain: whether its reflection target step runs.
#include "game/app/AppOwners.h"
#include "game/leveldata/LevelFlags.h"
#include "render/water/RainObjects.h"

bool Owners::IsRainReflectionOn() {
    return g_bRainEnabled != 0 && g_pRain != nullptr;
}
