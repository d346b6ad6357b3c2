// What the level loader, the room and game-state handlers and the update passes ask of the soldier
// list. Main thread, except AllocCharacterHandles on the level loading thread while the frame
// waits for the level.
#include "engine/sound/SoundManager.h"
#include "game/app/AppOwners.h"
#include "game/services/GameRenderer.h"
#include "game/world/LevelLoadOwners.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"

void Absent::AllocCharacterHandles() {
    CharData::AllocHandle(GetGameRenderer());
}

int RoomServices::GetLocalRiddenUnit() {
    return CharGlue::GetRideUnit(CharData::GetLocalChar());
}

CChar* Absent::GetOwnChar() {
    return CharData::GetLocalChar();
}

CChar* Absent::GetCharInSlot(int nSlot) {
    return CharData::GetChar(nSlot);
}

int Absent::GetSlotTeam(int nSlot) {
    return SessionGlue::GetSlotTeam(nSlot);
}

bool Absent::SetLocalChar(int nSlot) {
    return CharData::SetLocalChar(nSlot) == 1;
}

namespace {

// The effect list of the sound manager, where the game-state sounds stand.
constexpr int kEffectSounds = 0;

}  // namespace

int GameServices::LocalSoldierLife() {
    const CChar* pOwn = CharData::GetLocalChar();
    if (pOwn == nullptr) return -1;
    return pOwn->m_nMove == CChar::kMoveDead ? 0 : 1;
}

void GameServices::PlaySoundAtSoldier(int nSlot, int nSound) {
    if (const CChar* pSoldier = CharData::GetChar(nSlot))
        (void)PlaySound3D(kEffectSounds, nSound, pSoldier->m_vPos, false);
}

void GameServices::StopLocalLoopSound() {
    if (CChar* pOwn = CharData::GetLocalChar()) pOwn->StopLoopSound();
}

void GameServices::StartLocalLoopSound(int nSound) {
    CChar* pOwn = CharData::GetLocalChar();
    if (pOwn == nullptr || pOwn->m_nLoopSound >= 0) return;
    pOwn->m_nLoopSound = PlaySound2D(kEffectSounds, nSound, true);
}

void GameServices::DeleteSoldier(int nSlot) {
    CharData::DeleteChar(nSlot);
}
