// Definitions of the game's and the network handlers' globals for engine tests, fuzz targets and
// benchmarks, with the option volumes settable.
#include "engine/services/fake/GameGlobalsFake.h"

#include "engine/services/GameGlobals.h"
#include "engine/services/IdleTime.h"
#include "engine/services/NetworkSoundHandles.h"

#include "engine/math/Frustum.h"

HWND g_hMainWnd = nullptr;
CCamera* g_pCamera = nullptr;
float g_fFrameTime = 0.0f;
bool g_bDebugKeys = false;
bool g_bShowSoundDebug = false;
char g_szStatusText[kStatusTextSize] = {};
std::atomic<int> g_nLoadingSoundHandle{-1};
// The game application's update passes and the soldier fakes define it too; a program that links
// them takes theirs.
[[gnu::weak]] bool g_bShowCrosshair = true;
bool g_bRoundIntroPending = false;
// The game application defines it too; a program that links that takes its own.
[[gnu::weak]] CFrustum g_Frustum;
// The network handlers define these too; a program that links them takes theirs, so these stand
// back (weak) instead of clashing.
[[gnu::weak]] std::atomic<int> g_nTimedSoundHandle{-1};
[[gnu::weak]] float g_fTimedSoundTime = 0.0f;
[[gnu::weak]] std::atomic<int> g_nNetworkSoundHandles[kNetworkSoundHandleCount] = {-1, -1, -1};

namespace {
std::atomic<float> s_fSoundVolume{1.0f};
std::atomic<float> s_fMusicVolume{1.0f};
}  // namespace

float GetOptionSoundVolume() {
    return s_fSoundVolume.load();
}
float GetOptionMusicVolume() {
    return s_fMusicVolume.load();
}

namespace fake {
void SetOptionVolumes(float fSound, float fMusic) {
    s_fSoundVolume.store(fSound);
    s_fMusicVolume.store(fMusic);
}
}  // namespace fake

// The window procedure's idle time and its timeout: the client defines them; a program that links
// the client takes its own.
[[gnu::weak]] float g_fIdleTime = 0.0f;
[[gnu::weak]] bool IsIdleTimeout() {
    return g_fIdleTime >= 180.0f;
}
