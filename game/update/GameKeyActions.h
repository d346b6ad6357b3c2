#pragma once
// The game keys' own state and the two actions of F and F4. Main thread only.
#include <cstdint>

#include "soldier/services/LocalControlValues.h"
#include "soldier/services/SpectatedTeam.h"

// g_nVehicleViewMode, the view mode the V key cycles, is declared with the local control values,
// g_nSpectatedTeam with the soldier services.

// Leaves the ridden unit (refused 1000 units above the ground in an aircraft, with "m892"), or
// boards the unit in sight; offline at once, in a session by command 202 or 200.
void EnterOrLeaveVehicle();
// Kills the local soldier: in a session command 157 (0, 0), offline at once with a blood decal,
// a death sound and the ragdoll of its slot. Refused while riding ("m894").
void SelfKill();
