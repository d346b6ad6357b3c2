// What the physics glue asks of the soldier code and the effects beyond what the soldier record
// and the effect library define: there is no HUD icon.
// Delete each part when its owner lands (the soldier code, the effect manager and the HUD).
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"

CBaseTexture* GameGlue::GetHudIconTexture() {
    return nullptr;
}
