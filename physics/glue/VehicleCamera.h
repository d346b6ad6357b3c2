#pragma once
// The game camera while the local player sits in a unit: a first-person view from the seat node
// (mode 0, and mode 1 in aircraft), an orbit chase view turned by the mouse (mode 1), a lagging
// chase view fixed to the vehicle (mode 2) and a free orbit around it (mode 3). The chase views are
// pulled in front of level geometry, units and soldiers between the vehicle and the eye. Main
// thread only.
#include <cstdint>

#include "engine/math/Vector3.h"

// 0 first person; 1 orbit chase (first person in aircraft); 2 lagging chase; 3 free orbit.
extern std::int32_t g_nVehicleCameraMode;
// Pitch of the orbit chase view in degrees, kept between -30 and 80.
extern float g_fVehicleCameraPitch;
// Yaw of the orbit chase view in degrees, unbounded.
extern float g_fVehicleCameraYaw;
// The camera eye of the last frame; the lagging view glides it toward its goal, the other views
// and the soldier camera store their eye in it.
extern CVector3 g_vCameraEye;

namespace Physic {

// Places g_pCamera for the ridden unit by g_nVehicleCameraMode. 1 after the camera was placed; 0,
// with the camera left alone, without a world, camera, local soldier or ridden unit.
std::int32_t UpdateCameraForPhysicUnit();

}  // namespace Physic
