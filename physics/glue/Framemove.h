#pragma once
// The per-frame glue between the game loop and the physics units: the fixed-step frame move with
// the static collision candidates and the vehicle hits on the local soldier, the update pass that
// feeds the keys into the units and lights and culls them, and the round reset. Every entry
// returns 0 and does nothing while no physics world exists. Main thread only.
#include <cstdint>

class CFrustum;

namespace Physic {

// Steps the world in fixed steps of 0.01 s over the renderer's elapsed frame time (a frame longer
// than 0.2 s drops its time), drives the camera vibration of nearby heavy vehicles, and blends the
// render poses between the last two steps. 1 after a frame, 0 without a world.
std::int16_t Framemove();
// The update pass: each unit's own update, the keys and mouse into the control of a unit the
// local player holds a seat in, its effects, the view test against pFrustum (null: no frustum
// test) and the occluders, and the light colours of the visible ones. fFrameTime is not used.
// 1, or 0 without a world.
std::int16_t Update(float fFrameTime, const CFrustum* pFrustum);
// Every unit back at its spawn state with no local seat; the sync bytes cleared, the vehicle
// sounds stopped, no ridden unit. 1, or 0 without a world.
std::int16_t ResetAllUnits();
// One pass of the vehicles against the local soldier's probe: a soldier pushed deep enough is
// knocked down and, in a network game, reports the damage. 0 without a local soldier or world,
// else 1. Called from the fixed-step loop.
std::int16_t CheckVehicleHitsOnLocalChar();

}  // namespace Physic
