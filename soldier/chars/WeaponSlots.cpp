#include "soldier/chars/WeaponSlots.h"

#include "engine/sound/SoundManager.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharActions.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/services/SoldierSession.h"

namespace {

constexpr float kJumpStrength = 180.0f;
constexpr int kCommandChangeWeapon = 155;
constexpr int kSoundListEffect = 0;
constexpr int kSoundWeaponSlot = 60;

bool IsStillOrMoving(const CChar& c) {
    return c.m_nMove == CChar::kMoveStill || c.m_nMove == CChar::kMoveMoving;
}

// A weapon number the motion and node tables have a row for.
bool HasWeaponRow(int nWeapon) {
    return nWeapon >= 0 && nWeapon < CChar::kWeaponRows;
}

// The switch itself, after the stance and the weapon bar: 0 when nothing changed, else 1.
int ChangeToSlot(CChar& c, int nSlot) {
    if (!SessionGlue::HasSession()) {
        if (nSlot == c.m_nWeapon || !HasWeaponRow(nSlot) || !IsWeaponUsable(nSlot)) return 0;
        (void)c.ChangeWeapon(static_cast<std::int16_t>(nSlot));
        return 1;
    }
    if (SessionGlue::GetOwnSlot() < 0) return 1;
    const int nWeapon = SoldierSession::GetEquipmentWeapon(nSlot);
    if (!HasWeaponRow(nWeapon) || nWeapon == c.m_nWeapon || !IsWeaponUsable(nWeapon)) return 0;
    c.m_nEquipSlot = static_cast<std::int16_t>(nSlot);
    if (c.ChangeWeapon(static_cast<std::int16_t>(nWeapon)) == 1)
        SoldierSession::SendGameCommand(kCommandChangeWeapon, c.m_nWeapon, nSlot);
    return 1;
}

}  // namespace

int SelectWeaponSlot(CChar* pChar, int nSlot) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr) return -1;
    CChar& c = *pChar;
    if (c.m_nMove == CChar::kMoveDead || c.m_nMove == CChar::kMoveBlast) return -1;
    if (c.m_nStance == CChar::kStanceRiding || c.m_nStance == CChar::kStanceSwim ||
        c.m_nStance == CChar::kStanceLadder)
        return -1;
    if (nSlot >= 0 && c.m_nStance == CChar::kStanceProne && !IsProneUsableWeapon(nSlot, 0)) {
        // The new weapon is held standing, so the standing box must fit, not only the crouching
        // one: a soldier under a low ceiling stays prone.
        if (!TestStanceSpace(c.m_vPos, CChar::kStanceStand)) return 0;
        c.m_nStance = CChar::kStanceStand;
    }
    // The bar shows the chosen slot even when the switch below is refused.
    SoldierHud::ShowWeaponBar(nSlot);
    if (ChangeToSlot(c, nSlot) == 0) return 0;
    (void)PlaySound3D(kSoundListEffect, kSoundWeaponSlot, c.m_vPos, false);
    return 1;
}

void JumpOrStandUp(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || !IsStillOrMoving(*pChar)) return;
    CChar& c = *pChar;
    if (c.m_nStance == CChar::kStanceStand) {
        Jump(pChar, kJumpStrength);
    } else if ((c.m_nStance == CChar::kStanceCrouch || c.m_nStance == CChar::kStanceProne) &&
               TestStanceSpace(c.m_vPos, CChar::kStanceStand)) {
        c.m_nStance = CChar::kStanceStand;
    }
}

void ToggleProne(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || !IsStillOrMoving(*pChar)) return;
    CChar& c = *pChar;
    switch (c.m_nStance) {
        case CChar::kStanceStand:
            c.m_nStance = CChar::kStanceCrouch;
            break;
        case CChar::kStanceCrouch:
            if (IsProneUsableWeapon(c.m_nWeaponInHand, 1)) c.m_nStance = CChar::kStanceProne;
            break;
        case CChar::kStanceProne:
            if (TestStanceSpace(c.m_vPos, CChar::kStanceCrouch)) c.m_nStance = CChar::kStanceCrouch;
            break;
        default:
            break;  // riding, swimming, on a ladder
    }
}
