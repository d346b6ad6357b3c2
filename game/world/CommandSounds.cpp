// The in-game commands' sounds: one-shots of the effect list, and the two looping warnings (low
// health of the own soldier, low health of the own vehicle), whose handles the network code keeps
// beside its other loops (g_nNetworkSoundHandles), so that a game's end stops them with the rest.
// Main thread.
#include "engine/services/NetworkSoundHandles.h"
#include "engine/sound/SoundManager.h"
#include "net/services/CommandServices.h"

#include <kv/mss/Mss.h>

#include <atomic>

namespace {

constexpr int kEffectList = 0;
constexpr int kVehicleLowHealthLoop = 128;
constexpr int kSoldierLowHealthLoop = 129;

// The handle that keeps the warning, or null for a sound that is no warning loop.
std::atomic<int>* WarningHandle(int nSound) {
    switch (nSound) {
        case kSoldierLowHealthLoop:
            return &g_nNetworkSoundHandles[0];
        case kVehicleLowHealthLoop:
            return &g_nNetworkSoundHandles[1];
        default:
            return nullptr;
    }
}

bool IsHandlePlaying(int nHandle) {
    if (g_pSoundManager == nullptr || nHandle < 0) return false;
    HSAMPLE hSample = g_pSoundManager->GetSample(nHandle);
    return hSample != nullptr && AIL_sample_status(hSample) == SMP_PLAYING;
}

}  // namespace

void CommandGame::StartWarningLoop(int nSound) {
    std::atomic<int>* pHandle = WarningHandle(nSound);
    if (pHandle == nullptr || IsHandlePlaying(pHandle->load())) return;
    *pHandle = ::PlaySound2D(kEffectList, nSound, true);
}

void CommandGame::StopWarningLoop(int nSound) {
    std::atomic<int>* pHandle = WarningHandle(nSound);
    if (pHandle == nullptr) return;
    const int nHandle = pHandle->exchange(-1);
    if (nHandle >= 0 && g_pSoundManager != nullptr) g_pSoundManager->StopSample(nHandle);
}

bool CommandGame::IsWarningLoopPlaying(int nSound) {
    const std::atomic<int>* pHandle = WarningHandle(nSound);
    return pHandle != nullptr && IsHandlePlaying(pHandle->load());
}

void CommandGame::PlaySound3D(int nSound, const CVector3& vPosition) {
    (void)::PlaySound3D(kEffectList, nSound, vPosition, false);
}

void CommandGame::PlaySound2D(int nSound) {
    (void)::PlaySound2D(kEffectList, nSound, false);
}

void CommandGame::PlayTableSound2D(int nEntry) {
    (void)::PlaySound2D(kEffectList, nEntry, false);
}
