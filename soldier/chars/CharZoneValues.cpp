// The zone tests' values, in an object of their own: the heads-up display reads them, and a
// program that links the display without the local soldier's movement must not pull in the zone
// tests and the session calls they make.
#include <cstdint>

#include "soldier/services/LocalControlValues.h"

int g_nCaptureZone = -1;
int g_nObjectiveZone = -1;
std::int16_t g_bInCaptureZone = 0;
std::uint8_t g_bInObjectiveZone = 0;
float g_fObjectiveProgress = 0.0f;
float g_fObjectiveProgressSaved = 0.0f;
float g_fCaptureTimer = 0.0f;
float g_fCaptureTime = 0.0f;
