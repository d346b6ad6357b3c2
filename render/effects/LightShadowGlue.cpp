// The physics glue's shadow and light calls over the blob shadows and the light manager.
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/BlobShadows.h"

CShadowMap* GameGlue::GetShadowMap() {
    return g_pShadowMap;
}

// The caller has put the world transform at identity; the receivers are world triangles.
int GameGlue::DrawBlobShadow(CRenderer* pRenderer, const CMatrix4&, const CVector3& vCentre,
                             const CVector3& vHalfExtents, float fRange) {
    return ::DrawBlobShadow(pRenderer, vCentre, vHalfExtents, fRange);
}

bool EffectGlue::AddAttenuationLight(float fLife, const CVector3& vPosition, float fRadius) {
    return g_pAttenuationLights != nullptr && g_pAttenuationLights->AddLight(fLife, &vPosition, fRadius) == 1;
}
