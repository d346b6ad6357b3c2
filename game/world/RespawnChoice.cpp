// The respawn choice until the spawn map window holds it: the local soldier's respawn state (the
// window's respawn value; negative while the soldier waits to come back) and the spawn area
// chosen for it (a position in LevelData::ControlPoints, -1 for none). The handlers, the offline
// respawn and the round reset and level clear read and write them here; the window, when it
// lands, takes both over with its button and its chosen spawn point. Main thread only.
#include "net/services/RoomServices.h"

namespace {

// Both start as a fresh window's values: respawn value 0, nothing chosen.
int s_nRespawnState = 0;
int s_nChosenSpawnArea = -1;

}  // namespace

int RoomServices::GetLocalRespawnState() {
    return s_nRespawnState;
}

void RoomServices::SetLocalRespawnState(int nState) {
    s_nRespawnState = nState;
}

int RoomServices::GetChosenSpawnArea() {
    return s_nChosenSpawnArea;
}

void RoomServices::SetChosenSpawnArea(int nArea) {
    s_nChosenSpawnArea = nArea < 0 ? -1 : nArea;
}
