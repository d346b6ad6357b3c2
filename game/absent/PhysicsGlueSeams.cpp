// What the physics glue asks of the soldiers and the effects, which are not built yet: a soldier
// has only its place and its ride fields, no flash objects or shell ejector, no spot is known to be
// free, no shot manager takes shots, and no effect exists to start. Delete each part when its owner
// lands (the soldier code, the effect manager).
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/Char.h"

bool TestStanceSpace(const CVector3&, std::int16_t) {
    return false;
}
void CharGlue::PlaceChar(CChar* pChar, const CVector3& vPosition, bool) {
    if (pChar != nullptr) pChar->m_vPosition = vPosition;
}
int CharGlue::GetRideUnit(const CChar* pChar) {
    return pChar != nullptr ? pChar->m_nRideUnit : -1;
}
void CharGlue::SetSeat(CChar* pChar, int nSeat) {
    if (pChar != nullptr) pChar->m_nSeat = nSeat;
}
CMuzzleFlash* CharGlue::GetMuzzleFlash(CChar*, int) {
    return nullptr;
}
CShellEjector* CharGlue::GetShellEjector(CChar*) {
    return nullptr;
}
CrosshairLock GetCrosshairLock() {
    return {};
}
void ShotGlue::AddShot(const UnitShotRecord&) {}

bool EffectGlue::GetWaterHeight(float*) {
    return false;
}
void EffectGlue::FireMuzzleFlash(CMuzzleFlash*, int, const CVector3&, const CVector3&) {}
void EffectGlue::EjectShell(CShellEjector*, const ShellRecord&) {}
bool EffectGlue::StartCannonFire(const CVector3&, const CVector3&) {
    return false;
}
bool EffectGlue::AddAttenuationLight(float, const CVector3&, float) {
    return false;
}
bool EffectGlue::IsFlameActive(const CFlameLickEffect*) {
    return false;
}
void EffectGlue::StartFlame(CFlameLickEffect*, const CVector3&) {}
void EffectGlue::StopFlame(CFlameLickEffect*) {}
void EffectGlue::SetFlamePosition(CFlameLickEffect*, const CVector3&) {}
void EffectGlue::SetFlameScale(CFlameLickEffect*, float) {}
void EffectGlue::SetFlameOpacity(CFlameLickEffect*, float) {}
bool EffectGlue::IsDustStarted(const CDustWindEffect*) {
    return false;
}
void EffectGlue::StartDust(CDustWindEffect*) {}
void EffectGlue::StopDust(CDustWindEffect*) {}
void EffectGlue::SetDustPosition(CDustWindEffect*, const CVector3&) {}
void EffectGlue::SetDustLook(CDustWindEffect*, float, float, bool) {}
void EffectGlue::StartShallowWater(CShipShallowWaterEffect*, const CVector3&, const CVector3&) {}
void EffectGlue::SetShallowWaterEmitter(CShipShallowWaterEffect*, const CVector3&, const CVector3&) {}
void EffectGlue::StopShallowWater(CShipShallowWaterEffect*) {}
void EffectGlue::SetShallowWater(CShipShallowWaterEffect*, float, float) {}
void EffectGlue::StartSplashWater(CShipSplashWaterEffect*) {}
void EffectGlue::SetSplashWaterEmitter(CShipSplashWaterEffect*, const CVector3&, const CVector3&) {}
void EffectGlue::StopSplashWater(CShipSplashWaterEffect*) {}
void EffectGlue::SetSplashWaterStrength(CShipSplashWaterEffect*, float) {}
void EffectGlue::StartTrace(CTraceEffect*, const CVector3&, int) {}
void EffectGlue::SetTracePosition(CTraceEffect*, const CVector3&) {}
void EffectGlue::FadeOutTrace(CTraceEffect*) {}
void EffectGlue::ShowAfterBurner(CAfterBurnerEffect*, float, float, const CMatrix4&) {}
void EffectGlue::HideAfterBurner(CAfterBurnerEffect*) {}
