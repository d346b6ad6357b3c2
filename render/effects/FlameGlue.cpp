// The physics glue's calls of a unit's fire (physics/services GlueEffects.h) over CFlameLickEffect.
// This file holds these calls alone, so a program that links the glue's recording fakes never pulls
// it in. Every call on a null effect does nothing. Main thread only.
#include "physics/services/GlueEffects.h"
#include "render/effects/FlameLickEffect.h"

bool EffectGlue::IsFlameActive(const CFlameLickEffect* pFlame) {
    return pFlame != nullptr && pFlame->m_bActive != 0;
}

void EffectGlue::StartFlame(CFlameLickEffect* pFlame, const CVector3& vPosition) {
    if (pFlame != nullptr) pFlame->Start(vPosition.x, vPosition.y, vPosition.z);
}

void EffectGlue::StopFlame(CFlameLickEffect* pFlame) {
    if (pFlame != nullptr) pFlame->Stop();
}

void EffectGlue::SetFlamePosition(CFlameLickEffect* pFlame, const CVector3& vPosition) {
    if (pFlame != nullptr) pFlame->SetPosition(vPosition.x, vPosition.y, vPosition.z);
}

void EffectGlue::SetFlameScale(CFlameLickEffect* pFlame, float fScale) {
    if (pFlame != nullptr) pFlame->SetScale(fScale);
}

void EffectGlue::SetFlameOpacity(CFlameLickEffect* pFlame, float fOpacity) {
    if (pFlame != nullptr) pFlame->SetIntensity(fOpacity);
}
