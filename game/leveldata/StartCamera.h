#pragma once
// The level's start camera position: the terrain reader keeps "Camera.LookAt" of the map's
// "Init.dat" here and moves the camera to it; the round result moves the camera back to it when a
// round restarts. The last level's value stays after a clear. Main thread only.
#include "engine/math/Vector3.h"

extern CVector3 g_vCameraLookAt;
