// The passes' calls on the effects this library owns: the projected lights, a soldier's muzzle
// flashes and shell ejector. A file of its own, so that a pass test that records these calls links
// the rest of the library without a clash.
#include "render/effects/AttenuationLights.h"
#include "render/effects/MuzzleFlash.h"
#include "render/effects/ShellEjector.h"
#include "render/services/PassServices.h"

int PassServices::RenderAttenuationLights(CAttenuationLights* pLights, CRenderer* pRenderer) {
    return pLights ? pLights->Render(pRenderer) : 0;
}

bool PassServices::IsMuzzleFlashActive(const CMuzzleFlash* pFlash) {
    return pFlash && pFlash->IsActive();
}

void PassServices::SetMuzzleFlashWorld(CMuzzleFlash* pFlash, const CMatrix4& world) {
    if (pFlash) pFlash->m_Transform = world;
}

int PassServices::RenderMuzzleFlash(CMuzzleFlash* pFlash, CRenderer* pRenderer, int nMode, int nGroup) {
    if (!pFlash) return 0;
    return pFlash->Render(pRenderer, static_cast<std::int16_t>(nMode), static_cast<std::int16_t>(nGroup));
}

void PassServices::SetShellEjectorFrame(CShellEjector* pEjector, const CMatrix4& frame) {
    if (pEjector) pEjector->m_Frame = frame;
}

int PassServices::RenderShellEjector(CShellEjector* pEjector, CRenderer* pRenderer) {
    return pEjector ? pEjector->Render(pRenderer) : 0;
}
