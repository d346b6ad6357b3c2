/*
 * Defines the display's shared values; at start the display is on and no point is selected.
 */
#include "screens/ingame/HudFrameValues.h"

#include "screens/ingame/HudWarning.h"

char g_szHudWarningName[kHudWarningNameBytes] = {};

std::uint8_t g_bHudDisplaySwitch = 1;
std::int16_t g_bObserverCamera = 0;
std::uint8_t g_bRevealAll = 0;
std::int16_t g_nSelectedPoint = -1;
int g_nNetworkLag = 0;
DWORD g_dwDeathTick = 0;
