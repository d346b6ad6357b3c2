// What the physics glue asks of the soldier code, the effects and the render passes beyond what
// the soldier record and the effect library define: no shot manager
// takes shots, no flame lick exists to start, there is no post-processing chain, HUD icon or
// headline font.
// Delete each part when its owner lands (the soldier code, the effect manager, the render passes
// and the HUD).
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/services/NameTagServices.h"

// The soldiers' state sending is not built; its period stays at the normal ping's.
float g_fSendStateInterval = 0.2f;

CrosshairLock GetCrosshairLock() {
    return {};
}
void ShotGlue::AddShot(const UnitShotRecord&) {}

bool EffectGlue::IsFlameActive(const CFlameLickEffect*) {
    return false;
}
void EffectGlue::StartFlame(CFlameLickEffect*, const CVector3&) {}
void EffectGlue::StopFlame(CFlameLickEffect*) {}
void EffectGlue::SetFlamePosition(CFlameLickEffect*, const CVector3&) {}
void EffectGlue::SetFlameScale(CFlameLickEffect*, float) {}
void EffectGlue::SetFlameOpacity(CFlameLickEffect*, float) {}

bool GameGlue::HasPostProcess() {
    return false;
}
void GameGlue::SetPostProcessTargetViewport() {}
CBaseTexture* GameGlue::GetHudIconTexture() {
    return nullptr;
}
void GameGlue::DrawHeadlineText(float, float, const char*, std::uint32_t, float, std::uint32_t) {}
float GameGlue::GetHeadlineFontHeight() {
    return 0.0f;
}
void GameGlue::FlushHeadlineFont() {}
// No font: the name tags' icons stand next to the anchor.
float SoldierApp::GetHeadlineTextWidth(const char*, float) {
    return 0.0f;
}
