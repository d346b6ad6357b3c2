// The network's seam for leaving a room or respawning: the view shake stops with it.
#include "game/world/CameraShake.h"
#include "net/services/RoomServices.h"

void RoomServices::ClearCameraShake() {
    ::ClearCameraShake();
}
