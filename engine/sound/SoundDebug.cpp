/*
 * Walks the emitter list under the state's lock and passes each circle to a callback, which does
 * the drawing.
 */
#include "engine/sound/SoundDebug.h"

#include "engine/sound/SoundManager.h"

int ForEachSoundEmitterCircle(SoundEmitterCircleFn fn, void* pContext) {
    if (g_pSoundManager == nullptr) return 0;
    SoundState& state = g_pSoundManager->m_State;
    std::lock_guard lock(state.lock);
    int nVisited = 0;
    for (const std::unique_ptr<CSoundEmitter>& p : state.emitters) {
        // Handle 0 already counts as playing; a playing emitter of radius 300 gets a circle of 30.
        const bool bPlaying = p->m_nHandle >= 0;
        // With a null fn the emitters are still counted.
        if (fn != nullptr)
            fn(pContext, p->m_vPosition, bPlaying ? p->m_fRadius * 0.1f : 50.0f,
               bPlaying ? kPlayingEmitterColour : kSilentEmitterColour);
        ++nVisited;
    }
    return nVisited;
}
