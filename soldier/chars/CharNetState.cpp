// A remote member's soldier state record applied to the soldier of its room slot: the first record
// after the model was built places the soldier at once, later ones go through the smoothing.
// Main thread only.
#include <bit>
#include <cmath>

#include "engine/services/CharData.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/SoldierSession.h"
#include "soldier/chars/SoldierThread.h"

namespace {

// The first record: positions, rotations, pitch, lean and aim all take the record's values, and a
// weapon that differs from the slot's is switched without the change motion.
void SnapToState(CChar& soldier, const NetCharState& state, int nSlot) {
    CCharNetSmooth& smooth = soldier.m_Smooth;
    const CVector3 vPos(state.position[0], state.position[1], state.position[2]);
    smooth.m_vPosFrom = vPos;
    smooth.m_vPosTo = vPos;
    soldier.m_vPos = vPos;
    smooth.m_vRotFrom = CVector3(0.0f, state.bodyYaw, 0.0f);
    smooth.m_vRotTo = smooth.m_vRotFrom;
    soldier.SetModelRotation(0.0f, state.bodyYaw, 0.0f);
    smooth.m_fPitchFrom = smooth.m_fPitchTo = state.pitch;
    smooth.m_fLeanFrom = smooth.m_fLeanTo = state.lean;
    const CVector3 vAim(state.aim[0], state.aim[1], state.aim[2]);
    smooth.m_vAimFrom = vAim;
    smooth.m_vAimTo = vAim;
    smooth.m_vAim = vAim;
    soldier.m_bStateReceived = 1;

    SoldierSession::RoomSlotView slot;
    if (SoldierSession::GetRoomSlot(nSlot, &slot) && slot.nWeapon != soldier.m_nWeaponInHand) {
        (void)soldier.ShowWeapon(soldier.m_nWeaponInHand, 0);
        (void)soldier.ShowWeapon(slot.nWeapon, 1);
        soldier.m_nWeapon = static_cast<std::int16_t>(slot.nWeapon);
        soldier.m_nWeaponInHand = static_cast<std::int16_t>(slot.nWeapon);
    }
}

}  // namespace

void CharData::ApplyNetState(int nSlot, const NetCharState& state, float fSmoothTime) {
    KV_ASSERT_THREAD(soldier::MainThread());
    CChar* pSoldier = GetChar(nSlot);  // null outside 0..31
    if (pSoldier == nullptr || nSlot == SessionGlue::GetOwnSlot()) return;
    CChar& soldier = *pSoldier;
    soldier.m_nSlot = nSlot;
    if (fSmoothTime > 0.0f) soldier.SetNetSmoothTime(fSmoothTime);
    for (float f : state.position)
        if (!std::isfinite(f)) return;
    if (soldier.m_nStance == CChar::kStanceRiding) return;
    // A soldier dies by the room's death commands, which let him fall. The state of a dead soldier
    // for one who lives belongs to a life that is over: sent before the room's respawn and come
    // after it, it would put the new soldier where the last one died and leave him dead (the move
    // state stays dead once it is) for all his new life. It is left out, and the first state of
    // the new life places him.
    const bool bLadderState = state.mode == CChar::kStanceLadder;
    if (!bLadderState && state.actionState == CChar::kMoveDead && soldier.m_nMove != CChar::kMoveDead) return;

    if (soldier.m_bStateReceived == 0) {
        SnapToState(soldier, state, nSlot);
    } else {
        soldier.SetNetPosition(state.position[0], state.position[1], state.position[2]);
        soldier.SetNetRotation(0.0f, state.bodyYaw, 0.0f);
        soldier.SetPitch(state.pitch);
        soldier.SetLean(state.lean);
        soldier.SetNetAim(state.aim[0], state.aim[1], state.aim[2]);
    }

    // The record's turn-rate field carries a float's bits.
    soldier.m_fTurnRate = std::bit_cast<float>(static_cast<std::int32_t>(state.movement));
    soldier.m_nStance = static_cast<std::int16_t>(state.mode);
    if (soldier.m_nStance == CChar::kStanceLadder) {
        soldier.m_nStance5State = state.actionState;
    } else {
        if (soldier.m_nMove != CChar::kMoveDead) soldier.m_nMove = static_cast<std::int16_t>(state.actionState);
        soldier.m_nAction = static_cast<std::int16_t>(state.actionSubState);
        soldier.m_bTriggerHeld = static_cast<std::uint8_t>(state.byteValue);
    }
    soldier.m_bMoveForward = state.actionFlags[0];
    soldier.m_bMoveBack = state.actionFlags[1];
    soldier.m_bMoveLeft = state.actionFlags[2];
    soldier.m_bMoveRight = state.actionFlags[3];
    soldier.m_bSprint = static_cast<std::int16_t>(state.gesture[0] & 0xFF);
    // -1 travels as 255.
    soldier.m_nFireVariant = static_cast<std::int16_t>(static_cast<std::int8_t>(state.gesture[1] & 0xFF));

    // The watched soldier's crosshair gap and stamina are shown as the observer's own.
    if (SessionGlue::IsObserver() && nSlot == GetLocalCharIndex()) {
        g_fCrosshairSpread = state.gauge;
        g_fStamina = state.stamina;
    }
}
