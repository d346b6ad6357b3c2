// What the level loader, the room and game-state handlers, the update passes and the device hooks
// ask of the soldier list. Main thread, except AllocCharacterHandles on the level loading thread
// while the frame waits for the level.
#include "engine/sound/SoundManager.h"
#include "game/app/AppOwners.h"
#include "game/services/GameRenderer.h"
#include "game/world/LevelLoadOwners.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/session/RoomRecords.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"

void Owners::AllocCharacterHandles() {
    CharData::AllocHandle(GetGameRenderer());
}

int RoomServices::GetLocalRiddenUnit() {
    return CharGlue::GetRideUnit(CharData::GetLocalChar());
}

CChar* Owners::GetOwnChar() {
    return CharData::GetLocalChar();
}

CChar* Owners::GetCharInSlot(int nSlot) {
    return CharData::GetChar(nSlot);
}

int Owners::GetSlotTeam(int nSlot) {
    return SessionGlue::GetSlotTeam(nSlot);
}

// The device hooks: every soldier's body buffers and the two first-person models' buffers, made
// again with the device the models were built with, or released while the device is lost.
void Owners::RestoreSoldierBuffers() {
    for (int nSlot = 0; nSlot < kRoomSlots; ++nSlot)
        if (CChar* pSoldier = CharData::GetChar(nSlot); pSoldier != nullptr && pSoldier->m_pModel)
            (void)pSoldier->m_pModel->CreateBuffers(nullptr);
    for (CFirstPersonCharModel* pArms : g_pFirstPersonModel)
        if (pArms != nullptr) (void)pArms->CreateBuffers(nullptr);
}

void Owners::ReleaseSoldierBuffers() {
    for (int nSlot = 0; nSlot < kRoomSlots; ++nSlot)
        if (CChar* pSoldier = CharData::GetChar(nSlot); pSoldier != nullptr && pSoldier->m_pModel)
            (void)pSoldier->m_pModel->ReleaseBuffers();
    for (CFirstPersonCharModel* pArms : g_pFirstPersonModel)
        if (pArms != nullptr) (void)pArms->ReleaseBuffers();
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
