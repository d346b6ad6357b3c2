// The game-side state the engine reads, defined here while the demo stands in for the game.
#include "engine/services/GameGlobals.h"
#include "engine/services/NetworkSoundHandles.h"

#include "engine/math/Frustum.h"

HWND g_hMainWnd = nullptr;
CCamera* g_pCamera = nullptr;
float g_fFrameTime = 0.0f;
CFrustum g_Frustum;
bool g_bDebugKeys = false;
bool g_bShowSoundDebug = false;
std::atomic<int> g_nLoadingSoundHandle{-1};
std::atomic<int> g_nTimedSoundHandle{-1};
float g_fTimedSoundTime = 0.0f;
std::atomic<int> g_nNetworkSoundHandles[kNetworkSoundHandleCount] = {-1, -1, -1};

float GetOptionSoundVolume() {
    return 1.0f;
}
float GetOptionMusicVolume() {
    return 1.0f;
}
