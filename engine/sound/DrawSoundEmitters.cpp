#include "engine/sound/DrawSoundEmitters.h"

#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundDebug.h"
#include "engine/texture/DebugDraw.h"

int DrawSoundEmitters(CRenderer* pRenderer) {
    if (!g_bShowSoundDebug || !pRenderer) return 0;
    (void)pRenderer->SetTexture(0, nullptr);
    (void)pRenderer->SetTexture(1, nullptr);
    (void)pRenderer->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The circles are drawn while the sound lock is held; drawing never calls back into sound.
    return ForEachSoundEmitterCircle(
        [](void* p, const CVector3& vCentre, float fRadius, std::uint32_t nColour) {
            (void)DrawDebugCircle(static_cast<CRenderer*>(p), vCentre, fRadius, nColour);
        },
        pRenderer);
}
