// What the update passes and the game keys ask of the sound manager: the effect list's 2D and 3D
// samples, whether a handle still plays, its stop, and the listener's update with the camera.
// Without a manager nothing plays and every start answers -1. Main thread.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/app/AppOwners.h"

#include <kv/mss/Mss.h>

namespace {
constexpr int kEffectList = 0;
}  // namespace

int Owners::PlaySound2D(int nIndex, bool bLoop) {
    return ::PlaySound2D(kEffectList, nIndex, bLoop);
}

int Owners::PlaySound3D(int nIndex, const CVector3& vPosition) {
    return ::PlaySound3D(kEffectList, nIndex, vPosition, false);
}

bool Owners::IsSoundPlaying(int nHandle) {
    if (g_pSoundManager == nullptr || nHandle < 0) return false;
    HSAMPLE hSample = g_pSoundManager->GetSample(nHandle);
    return hSample != nullptr && AIL_sample_status(hSample) == SMP_PLAYING;
}

void Owners::StopSound(int nHandle) {
    if (g_pSoundManager != nullptr) g_pSoundManager->StopSample(nHandle);
}

bool Owners::HasSoundManager() {
    return g_pSoundManager != nullptr;
}

void Owners::UpdateSoundListener() {
    if (g_pSoundManager != nullptr) g_pSoundManager->Update(g_pCamera);
}
