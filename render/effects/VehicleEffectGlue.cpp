// The physics glue's calls of the vehicles' own effects (the rotor dust, the boats' wake and bow
// spray, the afterburners) over their classes. This file holds these calls alone, so a program that
// links the glue's recording fakes never pulls it in. A null effect (a unit loaded past the end of
// its pool, or before the pools are built) does nothing. Main thread only.
#include "physics/services/GlueEffects.h"
#include "render/effects/AfterBurnerEffect.h"
#include "render/effects/DustWindEffect.h"
#include "render/effects/ShipShallowWaterEffect.h"
#include "render/effects/ShipSplashWaterEffect.h"

bool EffectGlue::IsDustStarted(const CDustWindEffect* pDust) {
    return pDust != nullptr && pDust->m_bActive != 0 && pDust->m_bEmitting != 0;
}

void EffectGlue::StartDust(CDustWindEffect* pDust) {
    if (pDust != nullptr) pDust->Start();
}

void EffectGlue::StopDust(CDustWindEffect* pDust) {
    if (pDust != nullptr) pDust->Stop();
}

void EffectGlue::SetDustPosition(CDustWindEffect* pDust, const CVector3& vPosition) {
    if (pDust != nullptr) pDust->SetPosition(vPosition.x, vPosition.y, vPosition.z);
}

void EffectGlue::SetDustLook(CDustWindEffect* pDust, float fScale, float fOpacity, bool bOnWater) {
    if (pDust == nullptr) return;
    pDust->m_fScale = fScale;
    pDust->m_fIntensity = fOpacity;
    pDust->m_nOverWater = bOnWater ? CDustWindEffect::kOverWater : CDustWindEffect::kOverGround;
}

void EffectGlue::StartShallowWater(CShipShallowWaterEffect* pWake, const CVector3& vPosition,
                                   const CVector3& vDirection) {
    if (pWake != nullptr) pWake->Start(vPosition, vDirection);
}

void EffectGlue::SetShallowWaterEmitter(CShipShallowWaterEffect* pWake, const CVector3& vPosition,
                                        const CVector3& vDirection) {
    if (pWake != nullptr) pWake->SetEmitter(vPosition, vDirection);
}

void EffectGlue::StopShallowWater(CShipShallowWaterEffect* pWake) {
    if (pWake != nullptr) pWake->Stop();
}

void EffectGlue::SetShallowWater(CShipShallowWaterEffect* pWake, float fWaveSize, float fStrength) {
    if (pWake == nullptr) return;
    pWake->m_fWidth = fWaveSize;
    pWake->m_fIntensity = fStrength;
}

void EffectGlue::StartSplashWater(CShipSplashWaterEffect* pSplash) {
    if (pSplash != nullptr) pSplash->Start();
}

void EffectGlue::SetSplashWaterEmitter(CShipSplashWaterEffect* pSplash, const CVector3& vPosition,
                                       const CVector3& vDirection) {
    if (pSplash != nullptr) pSplash->SetEmitter(vPosition, vDirection);
}

void EffectGlue::StopSplashWater(CShipSplashWaterEffect* pSplash) {
    if (pSplash != nullptr) pSplash->Stop();
}

void EffectGlue::SetSplashWaterStrength(CShipSplashWaterEffect* pSplash, float fStrength) {
    if (pSplash != nullptr) pSplash->m_fIntensity = fStrength;
}

void EffectGlue::ShowAfterBurner(CAfterBurnerEffect* pBurner, float fSize, float fBrightness, const CMatrix4& world) {
    if (pBurner == nullptr) return;
    pBurner->m_bActive = 1;
    pBurner->m_fSize = fSize;
    pBurner->m_fBrightness = fBrightness;
    pBurner->m_Frame = world;
}

void EffectGlue::HideAfterBurner(CAfterBurnerEffect* pBurner) {
    if (pBurner != nullptr) pBurner->m_bActive = 0;
}
