// The sound handles the network handlers keep: the pick-up event plays its timed sound into the
// first. A file of its own, so that programs without the handlers take their stand-ins instead.
#include "engine/services/NetworkSoundHandles.h"

std::atomic<int> g_nTimedSoundHandle{-1};
float g_fTimedSoundTime = 0.0f;
std::atomic<int> g_nNetworkSoundHandles[kNetworkSoundHandleCount] = {-1, -1, -1};
