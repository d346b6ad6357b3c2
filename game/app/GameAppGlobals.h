#pragma once
// The application object's own game state that the frame function, the update passes and the
// keys share. Main thread only.
#include <cstdint>

#include "engine/math/Frustum.h"
#include "engine/math/Vector3.h"
#include "engine/services/GameGlobals.h"
#include "soldier/chars/ScopeZoom.h"
#include "soldier/services/LocalControlValues.h"

// g_fStamina is declared with the local control values (LocalControlValues.h).
// The status flag: while set, the frame draws its status lines; Page Down toggles it together
// with the system cursor. Starts set.
extern std::int16_t g_bShowStatus;

// The client update's camera values besides the field of view and the zoom target
// (g_fFieldOfView and g_fZoomFieldOfView, ScopeZoom.h): the terrain detail factor (1.0, or 60 over the
// field of view while a soldier is in view), the camera position remembered after the camera was
// set up; the camera frustum the client update builds (g_Frustum) is declared with the engine's globals.
extern float g_fTerrainDetailFactor;
extern CVector3 g_vCameraPosition;
