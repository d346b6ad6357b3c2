// What the physics glue asks of the soldier code, the effects and the render passes beyond what
// the soldier record, its crosshair lock and the effect library define: there is no
// post-processing chain or HUD icon.
// Delete each part when its owner lands (the soldier code, the effect manager, the render passes
// and the HUD).
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/services/NameTagServices.h"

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
