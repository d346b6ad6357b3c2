// What the screen damage feedback asks of the soldiers and the level: the local soldier, its loop
// sound and the level's map-name picture. The session's share (its existence, command 402, the
// round state, the watch flags and the game-wide loops) comes from the network library
// (net/commands/RoundIntroCommand.cpp), the equipment grid's calls from the shop screens
// (screens/shop/EquipGridSeams.cpp), the spawn map's and the score board's from the in-game
// screens (screens/ingame/SpawnMapSeams.cpp and ResultSeams.cpp), the debug console's from the
// client (game/client/ConsoleOwners.cpp).
#include "render/services/DamageEffectServices.h"

#include "engine/services/CharData.h"
#include "engine/sound/SoundManager.h"
#include "game/world/LevelTextures.h"
#include "physics/services/GlueFrame.h"
#include "soldier/chars/Char.h"
#include "ui/toolkit/ImagePopup.h"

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
CBaseTexture* GetMapNameTexture() {
    // The start-up picture stands in front of the level loading behind it: the opening's name
    // plate is not drawn across its lettering.
    if (g_bImagePopupShown) return nullptr;
    return g_pMapNameTexture;
}

}  // namespace DamageEffectServices
