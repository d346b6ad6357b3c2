// The handlers that play the network sounds are not built yet: no network sound plays, so every
// handle stays -1. Delete this file when those handlers land.
#include "engine/services/NetworkSoundHandles.h"

std::atomic<int> g_nTimedSoundHandle{-1};
float g_fTimedSoundTime = 0.0f;
std::atomic<int> g_nNetworkSoundHandles[kNetworkSoundHandleCount] = {-1, -1, -1};
