// What the screen damage feedback asks of the soldiers, the session and the screens, answered
// from what exists: the local soldier and the level's map-name picture. The session's existence
// and its command 402 come from the network library (net/commands/RoundIntroCommand.cpp), the
// equipment grid's calls from the shop screens (screens/shop/EquipGridSeams.cpp), the spawn map's
// and the score board's from the in-game screens (screens/ingame/SpawnMapSeams.cpp and
// ResultSeams.cpp). The round-state values, the watch flags and the debug console are not built
// yet: they answer "none" and do nothing. Their owners replace these definitions when they land.
#include "render/services/DamageEffectServices.h"

#include "engine/services/CharData.h"
#include "engine/sound/SoundManager.h"
#include "game/world/LevelTextures.h"
#include "physics/services/GlueFrame.h"
#include "soldier/chars/Char.h"

namespace DamageEffectServices {

bool HasLocalChar() {
    return CharData::GetLocalChar() != nullptr;
}
int GetLocalCharMove() {
    const CChar* p = CharData::GetLocalChar();
    return p != nullptr ? p->m_nMove : 0;
}
int GetLocalCharStance() {
    const CChar* p = CharData::GetLocalChar();
    return p != nullptr ? p->m_nStance : 0;
}
int GetLocalTeam() {
    return SessionGlue::GetSlotTeam(CharData::GetLocalCharIndex()) == 1 ? 1 : 0;
}
void StopLocalCharLoopSound() {
    CChar* p = CharData::GetLocalChar();
    if (p == nullptr || p->m_nLoopSound < 0) return;
    if (g_pSoundManager != nullptr) g_pSoundManager->StopSample(p->m_nLoopSound);
    p->m_nLoopSound = -1;
}
void StopLoopingSamples() {}

void SetRoundState(int) {}
std::int16_t GetRoundStateValue() {
    return 0;
}
void SetRoundStateValue(std::int16_t) {}
bool IsWatchBlocked() {
    return false;
}
void SetWatchFlag() {}

void HideDebugConsole() {}

CBaseTexture* GetMapNameTexture() {
    return g_pMapNameTexture;
}

}  // namespace DamageEffectServices
