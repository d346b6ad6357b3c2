/*
 * Ends the looping sounds by swapping each shared handle for -1 in one atomic step, so a second
 * call finds nothing left to stop.
 */
#include "net/session/WarningLoops.h"

#include "engine/services/NetworkSoundHandles.h"
#include "engine/sound/SoundManager.h"

#include <atomic>

void StopWarningLoops() {
    std::atomic<int>* handles[] = {&g_nTimedSoundHandle, &g_nNetworkSoundHandles[0],
                                   &g_nNetworkSoundHandles[1], &g_nNetworkSoundHandles[2]};
    // The list above names the array entries by hand, so a changed count has to stop the build.
    static_assert(kNetworkSoundHandleCount == 3,
                  "the timed sound and the network handles make the four loops");
    for (std::atomic<int>* pHandle : handles) {
        const int nHandle = pHandle->exchange(-1);
        if (nHandle >= 0 && g_pSoundManager != nullptr) g_pSoundManager->StopSample(nHandle);
    }
}
