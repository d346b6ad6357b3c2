// What the physics glue asks of the soldier code, the effects and the render passes beyond what
// the soldier record and the effect library define: none of the vehicles' own effects but their
// fire exists to start, there is no post-processing chain or HUD icon.
// Delete each part when its owner lands (the soldier code, the effect manager, the render passes
// and the HUD).
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/services/NameTagServices.h"

CrosshairLock GetCrosshairLock() {
    return {};
}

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
void EffectGlue::ShowAfterBurner(CAfterBurnerEffect*, float, float, const CMatrix4&) {}
void EffectGlue::HideAfterBurner(CAfterBurnerEffect*) {}

bool GameGlue::HasPostProcess() {
    return false;
}
void GameGlue::SetPostProcessTargetViewport() {}
CBaseTexture* GameGlue::GetHudIconTexture() {
    return nullptr;
}
// No font: the name tags' icons stand next to the anchor.
float SoldierApp::GetHeadlineTextWidth(const char*, float) {
    return 0.0f;
}
