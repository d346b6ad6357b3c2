#pragma once
// The scope zoom of the local soldier, as far as leaving a room, the round reset and a watched
// soldier's zoom event use it. The soldier code defines the first two. Main thread only.

#include "soldier/services/LocalControlValues.h"  // g_bZoomed, g_fFieldOfView, g_fZoomFieldOfView
