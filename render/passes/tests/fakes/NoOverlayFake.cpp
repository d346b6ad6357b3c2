// For programs that draw a level through the passes without the game world, the session or the
// interface fonts: the overlays find no HUD picture, no session and no local soldier, nothing is
// locked on, and the headline texts go nowhere.
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "render/services/OverlayServices.h"
#include "soldier/chars/Char.h"
#include "soldier/services/LocalControlValues.h"

float g_fLockOnMeter = 0.0f;
bool g_bLockedOn = false;
int g_nLockOnTarget = -1;
int g_nLockOnMode = -1;

CBaseTexture* OverlayServices::GetHudPicture(HudPicture) {
    return nullptr;
}
bool SessionGlue::HasSession() {
    return false;
}
bool SessionGlue::IsObserver() {
    return false;
}
int SessionGlue::GetGameMode() {
    return 0;
}
int SessionGlue::GetSlotTeam(int) {
    return -1;
}
int CharData::GetLocalCharIndex() {
    return -1;
}
void GameGlue::DrawHeadlineText(float, float, const char*, std::uint32_t, float, std::uint32_t) {}
void GameGlue::FlushHeadlineFont() {}
