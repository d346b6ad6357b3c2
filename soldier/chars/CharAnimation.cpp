/*
 * Turns a soldier's state fields into motions for the lower and upper body. ChooseCharAnimation is
 * the entry: it updates the trigger flag, the rotary gun's spin and the leg yaw, then branches by
 * stance. From standing to prone the move state picks the legs and the action state picks the
 * upper body, independently of each other; swimming and the ladder have choices of their own. The
 * spin step has to run before the branch because it can change the action state that the branch
 * reads. GetAnimation stands apart and starts the still motion of a single channel on request.
 */
#include "soldier/chars/CharAnimation.h"

#include <cstdlib>

#include "engine/services/GameGlobals.h"
#include "game/tables/ItemTable.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/chars/WeaponMotionTable.h"

namespace {

using WeaponMotion::Lower;
using WeaponMotion::MotionId;
using WeaponMotion::Row;

constexpr int kAnimWeaponKind = 3;
constexpr float kTurnThreshold = 0.01f;
constexpr float kBlendMove = 0.12f;
constexpr float kBlendTurn = 0.25f;
constexpr float kBlendShort = 0.1f;
constexpr float kBlendIdle = 0.25f;
constexpr float kBlendFire = 0.05f;
constexpr float kBlendChange = 0.2f;
constexpr float kBlendReload = 0.15f;
constexpr float kBlendSwim = 0.5f;
constexpr float kSpinUpRate = 1000.0f;
constexpr float kSpinDownRate = 400.0f;

// Type letter "T", sub-type 2: the rotary gun, whose spin-up limit is the weapon's warm-up value.
const ItemWeaponData* RotaryGunData(int nWeapon) {
    const ItemData* pItem = g_ItemTable.GetItem(nWeapon, kAnimWeaponKind);
    // The test for an empty code guards the read of Code[1]. Once that is 'T', Code + 2 is at
    // worst the terminator, which atoi reads as 0, so a bare "T" type is not the rotary gun.
    if (pItem == nullptr || pItem->Code[0] == '\0' || pItem->Code[1] != 'T' || std::atoi(pItem->Code + 2) != 2)
        return nullptr;
    return pItem->GetWeapon();
}

void Play(CChar& c, std::int32_t nId, float fBlend, int nChannel) {
    // An id of 0 starts nothing, and the channel is left with what it has.
    if (nId != 0) (void)c.PlayAnimation(nId, fBlend, nChannel, 0);
}

// The first set movement flag in the order forward, backward, left, right.
bool FirstMoveFlag(const CChar& c, Row* pRow, Lower* pLower) {
    if (c.m_bMoveForward) {
        *pRow = Row::Forward;
        *pLower = Lower::Forward;
    } else if (c.m_bMoveBack) {
        *pRow = Row::Backward;
        *pLower = Lower::Backward;
    } else if (c.m_bMoveLeft) {
        *pRow = Row::Left;
        *pLower = Lower::Left;
    } else if (c.m_bMoveRight) {
        *pRow = Row::Right;
        *pLower = Lower::Right;
    } else {
        // The outputs are untouched here, so a caller must test the result before using them.
        return false;
    }
    return true;
}

// The level rises while the trigger is held with the rotary gun in hand and falls while it is
// released. With a limit of 500 and a frame time of 0.02, each call adds 1000 * 0.02 = 20, so the
// 25th call reaches the limit and fires; after release each call takes off 8.
void SpinRotaryGun(CChar& c) {
    const ItemWeaponData* pRotary = RotaryGunData(c.m_nWeaponInHand);
    if (pRotary != nullptr && c.m_bTriggerHeld) {
        const float fLimit = pRotary->Factors2[4];
        // Once at the limit the level and the action state are left alone, so a fire action
        // already set goes on.
        if (c.m_fSpinUp < fLimit) {
            c.m_fSpinUp += g_fFrameTime * kSpinUpRate;
            // Reaching the limit fires: a level that lands exactly on it must not hold the gun
            // at the limit without firing.
            if (c.m_fSpinUp >= fLimit) {
                c.m_fSpinUp = fLimit;
                c.m_nAction = CChar::kActionFire;
            } else {
                // Takes the fire action back during spin-up, so the dispatch that follows does not
                // reach the fire motion yet.
                c.m_nAction = CChar::kActionNone;
            }
        }
    } else if (!c.m_bTriggerHeld) {
        // Runs for every weapon in hand, so the level also drains after a change to another gun. A
        // trigger held with another weapon neither raises nor lowers it.
        c.m_fSpinUp -= g_fFrameTime * kSpinDownRate;
        if (c.m_fSpinUp < 0.0f) c.m_fSpinUp = 0.0f;
    }
}

void ChooseLegYaw(CChar& c) {
    const bool bDiagonal = (c.m_bMoveForward || c.m_bMoveBack) && (c.m_bMoveLeft || c.m_bMoveRight);
    if (c.m_nStance == CChar::kStanceLadder && bDiagonal) return;  // the previous target stays
    // Left or right alone keeps 0, since those directions have leg motions of their own; only
    // diagonals turn the legs. The signs swap when going back: the legs walk backward, so moving
    // back and left needs them pointed forward and right, +45. If opposite flags are set together,
    // forward wins over back and left over right.
    float fYaw = 0.0f;
    if (c.m_bMoveForward) {
        if (c.m_bMoveLeft)
            fYaw = -45.0f;
        else if (c.m_bMoveRight)
            fYaw = 45.0f;
    } else if (c.m_bMoveBack) {
        if (c.m_bMoveLeft)
            fYaw = 45.0f;
        else if (c.m_bMoveRight)
            fYaw = -45.0f;
    }
    c.SetLegYaw(fYaw);
}

}  // namespace

void ChooseStillAnimation(CChar* pChar) {
    CChar& c = *pChar;
    // Both turn ids are looked up in advance because the still branch needs them too, to recognise
    // a turn that is just ending.
    const std::int32_t nRight = WeaponMotion::GetLower(Lower::TurnRight, c.m_nStance);
    const std::int32_t nLeft = WeaponMotion::GetLower(Lower::TurnLeft, c.m_nStance);
    // Rates between -0.01 and 0.01 count as standing still, so tiny changes do not start a turn:
    // 0.02 turns right, -0.02 left, 0.005 neither.
    if (c.m_fTurnRate > kTurnThreshold) {
        Play(c, nRight, kBlendTurn, CChar::kChannelLower);
    } else if (c.m_fTurnRate < -kTurnThreshold) {
        Play(c, nLeft, kBlendTurn, CChar::kChannelLower);
    } else {
        // Coming out of a turn uses the longer blend, 0.25 instead of 0.12. The test against 0
        // keeps a lower motion of 0 from matching a turn id of 0.
        const bool bAfterTurn = c.m_nLowerMotion != 0 && (c.m_nLowerMotion == nRight || c.m_nLowerMotion == nLeft);
        Play(c, WeaponMotion::GetLower(Lower::Still, c.m_nStance), bAfterTurn ? kBlendTurn : kBlendMove,
             CChar::kChannelLower);
    }
}

void ChooseMoveAnimation(CChar* pChar) {
    CChar& c = *pChar;
    Row row{};
    Lower lower{};
    if (!FirstMoveFlag(c, &row, &lower)) return;
    std::int32_t nId = WeaponMotion::GetLower(lower, c.m_nStance);
    // A forward diagonal sprints too, because FirstMoveFlag reports Forward before it looks at
    // left or right.
    if (lower == Lower::Forward && c.m_bSprint && c.m_nStance == CChar::kStanceStand)
        nId = WeaponMotion::kLowerSprintForward;
    Play(c, nId, kBlendMove, CChar::kChannelLower);
}

void ChooseJumpAnimation(CChar* pChar) {
    CChar& c = *pChar;
    const std::int32_t nId = (c.m_bMoveBack && !c.m_bMoveForward) ? 209 : 210;
    // Jump has usually started this motion already; without this return each call would start it
    // again.
    if (c.m_nLowerMotion == nId) return;
    Play(c, nId, kBlendShort, CChar::kChannelLower);
}

void ChooseDodgeAnimation(CChar* pChar) {
    CChar& c = *pChar;
    if (c.m_nStance == CChar::kStanceProne) {
        // Prone has only the two sideways dodges, matching StartDodge, which accepts just A and D
        // there. One motion drives the whole body.
        if (c.m_nDodgeDir == 2) Play(c, MotionId(135, 42), kBlendShort, CChar::kChannelAll);
        if (c.m_nDodgeDir == 3) Play(c, MotionId(136, 42), kBlendShort, CChar::kChannelAll);
        return;
    }
    std::int32_t nBoth = 0;
    switch (c.m_nDodgeDir) {
        case 0:
            nBoth = MotionId(266, 46);
            break;
        case 2:
            nBoth = MotionId(267, 46);
            break;
        case 3:
            nBoth = MotionId(268, 46);
            break;
        case 1:
            // Only the legs are driven for a backward dodge. StartDodge leaves the action state
            // unchanged for direction 1, so the upper body still gets its motion from that state.
            Play(c, MotionId(262, 349), kBlendShort, CChar::kChannelLower);
            return;
        default:
            return;
    }
    Play(c, nBoth, kBlendShort, CChar::kChannelLower);
    Play(c, nBoth, kBlendShort, CChar::kChannelUpper);
}

void ChooseGestureAnimation(CChar* pChar) {
    CChar& c = *pChar;
    Play(c, WeaponMotion::GestureLower(c.m_nGesture), kBlendShort, CChar::kChannelLower);
    Play(c, WeaponMotion::GestureUpper(c.m_nGesture), kBlendShort, CChar::kChannelUpper);
}

void ChooseUpperAnimation(CChar* pChar, int nWeapon) {
    CChar& c = *pChar;
    const bool bMoving = c.m_nMove == CChar::kMoveMoving;
    // Every move state except moving counts as still here, so a jump without an action holds the
    // weapon's still motion.
    if (!bMoving) {
        Play(c, WeaponMotion::Get(Row::Still, c.m_nStance, nWeapon), kBlendMove, CChar::kChannelUpper);
        return;
    }
    if (c.m_bMoveForward && c.m_bSprint) {
        Play(c, WeaponMotion::GetSprint(nWeapon), kBlendMove, CChar::kChannelUpper);
        return;
    }
    Row row{};
    Lower lower{};
    if (!FirstMoveFlag(c, &row, &lower)) return;
    Play(c, WeaponMotion::Get(row, c.m_nStance, nWeapon), kBlendMove, CChar::kChannelUpper);
}

void ChooseIdleFidgetAnimation(CChar* pChar, int nWeapon) {
    Play(*pChar, WeaponMotion::Get(Row::IdleFidget, pChar->m_nStance, nWeapon), kBlendIdle, CChar::kChannelUpper);
}

void ChooseFireAnimation(CChar* pChar, int nWeapon) {
    CChar& c = *pChar;
    static constexpr Row kFireRows[3] = {Row::Fire0, Row::Fire1, Row::Fire2};
    // Guards the index into the three rows; a variant outside 0 to 2 leaves the upper body as it
    // is.
    if (c.m_nFireVariant < 0 || c.m_nFireVariant > 2) return;
    Play(c, WeaponMotion::Get(kFireRows[c.m_nFireVariant], c.m_nStance, nWeapon), kBlendFire, CChar::kChannelUpper);
}

void ChooseWeaponChangeAnimation(CChar* pChar) {
    CChar& c = *pChar;
    // The row is that of m_nWeapon, while the other upper body choices go by the weapon in hand.
    Play(c, WeaponMotion::Get(Row::WeaponChange, c.m_nStance, c.m_nWeapon), kBlendChange, CChar::kChannelUpper);
}

void ChooseReloadAnimation(CChar* pChar, int nWeapon) {
    Play(*pChar, WeaponMotion::Get(Row::Reload, pChar->m_nStance, nWeapon), kBlendReload, CChar::kChannelUpper);
}

void ChooseStance4Animation(CChar* pChar) {
    CChar& c = *pChar;
    // These values hold when no movement flag is set. Otherwise the first set flag decides:
    // forward gives MotionId(325, 0) for the legs and MotionId(325, 47) for the upper body.
    int nThird = 327;
    int nFirst = 48;
    if (c.m_bMoveForward) {
        nThird = 325;
        nFirst = 47;
    } else if (c.m_bMoveBack) {
        nThird = 324;
        nFirst = 47;
    } else if (c.m_bMoveLeft) {
        nThird = 326;
        nFirst = 47;
    } else if (c.m_bMoveRight) {
        nThird = 330;
        nFirst = 47;
    }
    Play(c, MotionId(nThird, 0), kBlendSwim, CChar::kChannelLower);
    Play(c, MotionId(nThird, nFirst), kBlendSwim, CChar::kChannelUpper);
}

void ChooseStance5Animation(CChar* pChar, int nWeapon) {
    CChar& c = *pChar;
    // States 1 and 2 come before the view test, so they look the same in first and third person.
    if (c.m_nStance5State == 1 || c.m_nStance5State == 2) {
        const std::int32_t nId = c.m_nStance5State == 1 ? 221 : 217;
        Play(c, nId, kBlendShort, CChar::kChannelLower);
        Play(c, nId, kBlendShort, CChar::kChannelUpper);
    } else if (c.m_nView == CChar::kViewFirstPerson) {
        Play(c, 320, kBlendTurn, CChar::kChannelLower);
        // The row is asked for with the standing stance, not the soldier's own, so the weapon is
        // held as when standing.
        Play(c, WeaponMotion::Get(Row::Still, CChar::kStanceStand, nWeapon), kBlendTurn, CChar::kChannelUpper);
    } else {
        Play(c, 220, kBlendTurn, CChar::kChannelLower);
        Play(c, 220, kBlendTurn, CChar::kChannelUpper);
    }
}

// Returns -1 for null, 0 when the stance or move state rules out a choice, and 1 otherwise, even
// if no motion was started.
std::int16_t ChooseCharAnimation(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr) return -1;
    CChar& c = *pChar;
    if (c.m_nStance == CChar::kStanceRiding) return 0;
    // Leaves before the trigger, spin and yaw steps, so those values stay frozen for a dead or
    // blasted soldier.
    if (c.m_nMove == CChar::kMoveDead || c.m_nMove == CChar::kMoveBlast) return 0;
    const int nWeapon = c.m_nWeaponInHand;
    // Must come before SpinRotaryGun, which may set the action back to none. For the local soldier
    // the spin-up therefore continues only if the action is fire again at the next call. The flag
    // of other soldiers is not written here.
    if (pChar == g_pLocalChar) c.m_bTriggerHeld = c.m_nAction == CChar::kActionFire ? 1 : 0;
    SpinRotaryGun(c);
    ChooseLegYaw(c);
    // The range test relies on the stances from stand to prone being numbered in one run.
    if (c.m_nStance >= CChar::kStanceStand && c.m_nStance <= CChar::kStanceProne) {
        switch (c.m_nMove) {
            case CChar::kMoveStill:
                ChooseStillAnimation(pChar);
                break;
            case CChar::kMoveMoving:
                ChooseMoveAnimation(pChar);
                break;
            case CChar::kMoveJump:
                ChooseJumpAnimation(pChar);
                break;
            case CChar::kMoveDodge:
                ChooseDodgeAnimation(pChar);
                break;
            case CChar::kMoveGesture:
                ChooseGestureAnimation(pChar);
                break;
            default:
                break;
        }
        // Runs after the legs' choice, so an upper motion started above would be replaced by one
        // started here. A gesture keeps its upper motion because StartGesture sets an action state
        // that falls to the default.
        switch (c.m_nAction) {
            case CChar::kActionNone:
                ChooseUpperAnimation(pChar, nWeapon);
                break;
            case CChar::kActionIdle:
                ChooseIdleFidgetAnimation(pChar, nWeapon);
                break;
            case CChar::kActionFire:
                ChooseFireAnimation(pChar, nWeapon);
                break;
            case CChar::kActionWeaponChange:
                ChooseWeaponChangeAnimation(pChar);
                break;
            case CChar::kActionReload:
                ChooseReloadAnimation(pChar, nWeapon);
                break;
            default:
                break;
        }
    } else if (c.m_nStance == CChar::kStanceSwim) {
        ChooseStance4Animation(pChar);
    } else if (c.m_nStance == CChar::kStanceLadder) {
        ChooseStance5Animation(pChar, nWeapon);
    }
    return 1;
}

void CChar::GetAnimation(int nWeapon, int nChannel) {
    // The weapon's animations for the soldier's stance, as the choice would start them for a still
    // soldier: the lower body's still motion and the upper body's still row of the weapon.
    if (nWeapon < 0 || nWeapon >= WeaponMotion::kWeapons || m_nStance > kStanceProne) return;
    if (nChannel == kChannelLower)
        Play(*this, WeaponMotion::GetLower(Lower::Still, m_nStance), kBlendMove, kChannelLower);
    else if (nChannel == kChannelUpper)
        Play(*this, WeaponMotion::Get(Row::Still, m_nStance, nWeapon), kBlendMove, kChannelUpper);
}
