// The physics glue's calls of the muzzle flashes, the shell ejectors and the cannon effects
// (physics/services GlueEffects.h and GlueFrame.h), over the effect classes. This file holds these
// four calls alone, so a program that links the glue's recording fakes never pulls it in. Main
// thread only.
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "render/effects/CannonFireEffect.h"
#include "render/effects/EffectPools.h"
#include "render/effects/MuzzleFlash.h"
#include "render/effects/ShellEjector.h"

void EffectGlue::FireMuzzleFlash(CMuzzleFlash* pFlash, int nKind, const CVector3& vPosition,
                                 const CVector3& vDirection) {
    if (pFlash == nullptr) return;
    pFlash->Fire(static_cast<std::int16_t>(nKind));
    pFlash->Aim(vPosition, vDirection);
}

void EffectGlue::EjectShell(CShellEjector* pEjector, const ShellRecord& shell) {
    if (pEjector == nullptr) return;
    (void)pEjector->Eject(shell.vPosition, shell.vDirection, shell.fSize, shell.nItem, shell.nKind);
}

bool EffectGlue::StartCannonFire(const CVector3& vPosition, const CVector3& vDirection) {
    CCannonFireEffect* pEffect = FindIdleEffect(g_CannonFireEffects);
    if (pEffect == nullptr) return false;
    pEffect->Start(vPosition, vDirection);
    return true;
}

bool EffectGlue::GetActiveFlash(const CMuzzleFlash* pFlash, CVector3* pPosition, float* pfSize) {
    if (pFlash == nullptr || !pFlash->IsActive()) return false;
    if (pPosition != nullptr) *pPosition = pFlash->GetMuzzle();
    if (pfSize != nullptr) *pfSize = pFlash->m_fSize;
    return true;
}
