// What the round and game-state handlers, the blast of a placed explosive and the round reset ask
// of the soldier list: seats and weapons from the server's snapshot, the round's end for the local
// and the losing soldiers, the looping sounds, a soldier as a blast target, and the soldier steps
// of the round reset and the level's clear. Main thread only.
#include "engine/camera/Camera.h"
#include "engine/services/CharData.h"
#include "engine/services/GameGlobals.h"
#include "game/loading/LoadingOwners.h"
#include "game/world/ExplosiveWorld.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/UnitServices.h"
#include "net/session/RoomSlots.h"
#include "net/session/WarningLoops.h"
#include "physics/glue/Framemove.h"
#include "physics/services/GlueGame.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/WeaponMotionTable.h"
#include "soldier/services/LocalControlValues.h"

#include <kv/crt/Rand.h>

namespace {

// The gesture a winner plays at the round's end, blended in as a key's gesture is.
constexpr int kWinGesture = 3;
constexpr float kGestureBlend = 0.1f;
// The death motions by stance: three for a standing (or climbing) soldier, one each crouching,
// prone and riding.
constexpr int kStandingDeaths[3] = {152, 153, 154};
constexpr int kCrouchDeath = 155;
constexpr int kProneDeath = 156;
constexpr int kRiderDeath = 160;
constexpr float kDeathBlend = 0.15f;

int DeathMotion(const CChar& soldier) {
    switch (soldier.m_nStance) {
        case CChar::kStanceStand:
        case CChar::kStanceLadder:
            return kStandingDeaths[kv_rand() % 3];
        case CChar::kStanceCrouch:
            return kCrouchDeath;
        case CChar::kStanceProne:
            return kProneDeath;
        case CChar::kStanceRiding:
            return kRiderDeath;
        default:
            return -1;  // a swimmer has no death motion of its own
    }
}

// The soldier falls by its death motion and lies dead, standing stance, level pitch.
void DieByMotion(CChar& soldier) {
    const int nMotion = DeathMotion(soldier);
    if (nMotion >= 0) {
        (void)soldier.PlayAnimation(nMotion, kDeathBlend, CChar::kChannelLower, 0);
        (void)soldier.PlayAnimation(nMotion, kDeathBlend, CChar::kChannelUpper, 0);
    }
    soldier.m_nAction = CChar::kActionNone;
    soldier.m_nMove = CChar::kMoveDead;
    soldier.m_nStance = CChar::kStanceStand;
    soldier.m_fPitch = 0.0f;
}

}  // namespace

void GameServices::SeatSoldierOnUnit(int nSlot, int nUnit, int nSeat) {
    CChar* pSoldier = CharData::GetChar(nSlot);
    CPhysicUnit* pUnit = Physic::GetUnit(nUnit);
    // The unit must have a driver's seat; the seat itself comes from the server as it is.
    if (pSoldier == nullptr || pUnit == nullptr || Physic::GetRideSeatKind(nUnit, 0) < 0) return;
    pSoldier->m_pRideUnit = pUnit;
    pSoldier->m_nRideSeat = nSeat;
    pSoldier->m_nStance = CChar::kStanceRiding;
    Physic::SetSeatRider(nUnit, nSeat, nSlot, 0);  // seats outside 0..10 are left alone
    if (nSeat == 0) Physic::StartEngineSound(nUnit, nUnit);
}

void GameServices::ApplySlotWeapon(int nSlot, int nWeapon, int nBranch) {
    CChar* pSoldier = CharData::GetChar(nSlot);
    if (pSoldier == nullptr) return;
    if (pSoldier->m_nStance == CChar::kStanceRiding) {
        pSoldier->GetAnimation(pSoldier->m_nWeapon, CChar::kChannelLower);
        pSoldier->GetAnimation(pSoldier->m_nWeapon, CChar::kChannelUpper);
        return;
    }
    // A weapon number without a row of the weapon tables changes nothing of the weapon.
    if (nWeapon >= 0 && nWeapon < CChar::kWeaponRows) {
        pSoldier->GetAnimation(nWeapon, CChar::kChannelLower);
        pSoldier->GetAnimation(nWeapon, CChar::kChannelUpper);
        (void)pSoldier->ShowWeapon(pSoldier->m_nWeapon, 0);
        (void)pSoldier->ShowWeapon(nWeapon, 1);
        pSoldier->m_nWeapon = static_cast<std::int16_t>(nWeapon);
        pSoldier->m_nWeaponInHand = static_cast<std::int16_t>(nWeapon);
    }
    pSoldier->SetBranch(static_cast<std::int16_t>(nBranch));
}

void GameServices::StopLoopingSounds() {
    if (CChar* pOwn = CharData::GetLocalChar()) pOwn->StopLoopSound();
    StopWarningLoops();
}

void GameServices::EndRoundForLocalSoldier(bool bWin) {
    CChar* pOwn = CharData::GetLocalChar();
    if (pOwn == nullptr || pOwn->m_nMove == CChar::kMoveDead) return;
    if (bWin) {
        // Only the motions and the states that keep them: the round's end is every client's own,
        // so no game event goes out, and the view stays as it is.
        (void)pOwn->PlayAnimation(WeaponMotion::GestureLower(kWinGesture), kGestureBlend,
                                  CChar::kChannelLower, 0);
        (void)pOwn->PlayAnimation(WeaponMotion::GestureUpper(kWinGesture), kGestureBlend,
                                  CChar::kChannelUpper, 0);
        pOwn->m_nGesture = kWinGesture;
        pOwn->m_nMove = CChar::kMoveGesture;
        pOwn->m_nAction = CChar::kActionGesture;
        return;
    }
    // The ragdoll of the soldier's own slot (the pool holds one per slot) takes the pose.
    if (pOwn->m_pRagdoll == nullptr && g_pPhysicWorld != nullptr)
        pOwn->m_pRagdoll = g_pPhysicWorld->ActivateRagDoll(pOwn->m_nSlot);
    if (pOwn->m_pRagdoll == nullptr) {
        DieByMotion(*pOwn);  // the pool lent none
        return;
    }
    (void)pOwn->StartRagdoll();
    pOwn->m_nMove = CChar::kMoveDead;
    pOwn->m_fPitch = 0.0f;
}

void GameServices::KillSoldierAtRoundEnd(int nSlot) {
    CChar* pSoldier = CharData::GetChar(nSlot);
    if (pSoldier == nullptr || pSoldier->m_nMove == CChar::kMoveDead) return;
    DieByMotion(*pSoldier);
}

bool ExplosiveWorld::GetSoldierTarget(int nSlot, CVector3* pNearView, int* pClass) {
    const CChar* pSoldier = CharData::GetChar(nSlot);
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    if (pSoldier == nullptr || pSlot == nullptr || pNearView == nullptr || pClass == nullptr) return false;
    if (pSoldier->m_nStance == CChar::kStanceRiding) return false;
    *pNearView = pSoldier->m_vAimEnd;  // the eye, where the soldier's view and shots start
    *pClass = pSlot->latencyClass;
    return true;
}

void Owners::ResetViewForRound() {
    g_bZoomed = false;
    g_fFieldOfView = 60.0f;
    RoomServices::SetChosenSpawnArea(-1);  // the round start picks the own team's point again
}

void Owners::ResetAllUnits() {
    (void)Physic::ResetAllUnits();
}

void Owners::ResetSoldiers() {
    CharData::DeleteAllChars();
}

void Owners::ResetSessionState() {
    g_pLocalRideUnit = nullptr;
    RoomServices::SetChosenSpawnArea(-1);
}

void Owners::ResetRespawnValues() {
    RoomServices::SetLocalRespawnState(0);
}

// The round, respawn and alight handlers start the view without the kick of earlier shots; what
// was left to return goes too, so nothing turns the view back afterwards.
void RoomServices::ClearViewKick() {
    g_fKickPitch = 0.0f;
    g_fKickLeft = 0.0f;
    if (g_pCamera != nullptr) g_pCamera->m_fPitch = 0.0f;
}
