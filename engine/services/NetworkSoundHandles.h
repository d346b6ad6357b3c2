#pragma once
// Sound handle indices the network handlers keep (-1 none). The net module defines them; the
// sound manager stops them between games, and its update ends the timed sound.
#include <atomic>

extern std::atomic<int> g_nTimedSoundHandle;  // effect 146 while a timed event runs
extern float g_fTimedSoundTime;               // seconds left of it; counted down by the update
inline constexpr int kNetworkSoundHandleCount = 3;
extern std::atomic<int> g_nNetworkSoundHandles[kNetworkSoundHandleCount];
