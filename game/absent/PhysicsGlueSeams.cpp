// What the physics glue asks of the soldier code, the effects and the render passes beyond what
// the soldier record and the effect library define: there is no post-processing chain or HUD
// icon.
// Delete each part when its owner lands (the soldier code, the effect manager, the render passes
// and the HUD).
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"

CrosshairLock GetCrosshairLock() {
    return {};
}


bool GameGlue::HasPostProcess() {
    return false;
}
void GameGlue::SetPostProcessTargetViewport() {}
CBaseTexture* GameGlue::GetHudIconTexture() {
    return nullptr;
}
