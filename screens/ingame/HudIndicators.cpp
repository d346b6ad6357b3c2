/*
 * Holds the single definitions of the display values that handlers write.
 */
#include "screens/ingame/HudIndicators.h"

CHudIndicator g_HudIndicators[ingame::kIndicatorCount];
int g_nHudGameValue = 0;
int g_nHudSecondGameValue = -1;
int g_nHudBombSeconds = 0;
