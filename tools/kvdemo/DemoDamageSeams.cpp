// The damage feedback's questions as the effects view answers them: there is no soldier, no
// session and no screen, so the feedback only draws; the intro's camera turn acts on no camera.
#include "engine/services/GameGlobals.h"
#include "render/services/DamageEffectServices.h"

bool g_bShowCrosshair = true;
bool g_bRoundIntroPending = false;

namespace DamageEffectServices {
bool HasLocalChar() {
    return false;
}
int GetLocalCharMove() {
    return 0;
}
int GetLocalCharStance() {
    return 0;
}
int GetLocalTeam() {
    return 0;
}
void StopLocalCharLoopSound() {}
void StopLoopingSamples() {}
bool HasClientSession() {
    return false;
}
void SetRoundState(int) {}
std::int16_t GetRoundStateValue() {
    return 0;
}
void SetRoundStateValue(std::int16_t) {}
bool IsWatchBlocked() {
    return true;
}
void SetWatchFlag() {}
void SendRoundIntroDone() {}
bool IsEquipGridVisible() {
    return false;
}
void RebuildEquipPreview() {}
int GetSpawnRespawnValue() {
    return -1;
}
void ShowRespawnScreens(int, int) {}
void HideScoreBoard() {}
void HideDebugConsole() {}
CBaseTexture* GetMapNameTexture() {
    return nullptr;
}
}  // namespace DamageEffectServices
