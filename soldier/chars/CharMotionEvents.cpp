// The soldier's reactions to the events of its motions: footsteps by surface, the beats of a
// dodge, the end of a gesture, the release of shots, the reload sounds and refills, and the
// completion of weapon changes. Random choices draw from kv_rand. Main thread.

#include <kv/crt/Rand.h>

#include "engine/sound/SoundManager.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/WaterValues.h"
#include "game/tables/ItemTable.h"
#include "models/terrain/Terrain.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharActions.h"
#include "soldier/chars/CharUpdate.h"
#include "soldier/chars/CharUpdateSteps.h"
#include "soldier/chars/OwnGameEvent.h"
#include "soldier/chars/WeaponSlots.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/SoldierSession.h"

namespace {

constexpr int kListEffect = 0;
constexpr int kListExtra = 4;
constexpr int kWeaponKind = 3;
constexpr float kBlend = 0.1f;

// Effect sounds.
constexpr int kSoundStepGear = 57;     // 57 or 58 with every footstep
constexpr int kSoundStepLow = 54;      // prone or on a ladder: 54 or 55
constexpr int kSoundStepSwim = 136;    // 136 to 138
constexpr int kSoundStepWade = 130;    // 130 to 132
constexpr int kSoundStepGround = 9;    // 9 or 10
constexpr int kSoundDodgeRoll = 38;    // phase 2 of a dodge
constexpr int kSoundWeaponSwap = 61;   // the swap point of a weapon change
constexpr int kSoundReloadH = 104;     // + step, steps 0..4
constexpr int kSoundShellIn = 108;     // steps 0..4 of a shell-by-shell reload
constexpr int kSoundShellPump = 0;     // extra list, its later steps
constexpr int kSoundReload = 101;      // + step, steps 0..2

// The backward dodge's upper-body motion (third-person 264, first-person 348) at its phase 2.
constexpr int kBackDodgeUpper = 349 * 65536 + 265;
constexpr int kGameEventWeapon = 900;

int Draw(int nCount) {
    return kv_rand() % nCount;
}

void Play3D(int nIndex, const CVector3& vAt) {
    (void)PlaySound3D(kListEffect, nIndex, vAt, false);
}

// The map has water and its surface lies above the point. The surface stands at the height ratio
// of the terrain's height scale, centred on 0 (at 0 without a terrain).
bool IsWading(const CVector3& vPos) {
    if (g_bWaterEnable == 0) return false;
    const float fScale = g_pTerrain != nullptr ? g_pTerrain->heightScale : 0.0f;
    return g_fWaterHeightRatio * fScale - fScale * 0.5f > vPos.y;
}

void PlayFootstep(const CChar& c) {
    Play3D(kSoundStepGear + Draw(2), c.m_vPos);
    int nStep;
    if (c.m_nStance == CChar::kStanceProne || c.m_nStance == CChar::kStanceLadder)
        nStep = kSoundStepLow + Draw(2);
    else if (c.m_nStance == CChar::kStanceSwim)
        nStep = kSoundStepSwim + Draw(3);
    else if (IsWading(c.m_vPos))
        nStep = kSoundStepWade + Draw(3);
    else
        nStep = kSoundStepGround + Draw(2);
    Play3D(nStep, c.m_vPos);
}

bool ShownHere(const CChar& c, int nSlot) {
    return IsLocalCharSlot(nSlot) && c.m_nView == CChar::kViewThirdPerson;
}

void ReactToDodge(CChar& c, int nSlot, int nFlags) {
    const bool bBackward = c.m_nDodgeDir == 1;
    if ((nFlags & char_update::kLowerEnd) != 0) {
        c.m_nMove = CChar::kMoveStill;
        c.m_nDodgePhase = -1;
        if (!bBackward && ShownHere(c, nSlot)) SoldierApp::SetViewTransition(1);
        return;
    }
    if ((nFlags & char_update::kLowerEvent) == 0) return;
    // The phases keep counting with each beat: a motion with five beats reaches phase 5.
    ++c.m_nDodgePhase;
    c.m_fDodgeTime = 0.0f;
    if (c.m_nDodgePhase == 2) {
        Play3D(kSoundDodgeRoll, c.m_vPos);
        if (bBackward) {
            (void)c.PlayAnimation(kBackDodgeUpper, kBlend, CChar::kChannelUpper, 0);
            c.m_nAction = CChar::kActionDodge;
        }
    } else if (c.m_nDodgePhase == 5 && bBackward && ShownHere(c, nSlot)) {
        SoldierApp::RequestFirstPersonCamera();
    }
}

void ReactToMove(CChar& c, int nSlot, int nFlags) {
    switch (c.m_nMove) {
        case CChar::kMoveMoving:
            if ((nFlags & char_update::kLowerEvent) != 0) PlayFootstep(c);
            break;
        case CChar::kMoveDodge:
            ReactToDodge(c, nSlot, nFlags);
            break;
        case CChar::kMoveGesture:
            if ((nFlags & char_update::kLowerEnd) == 0) break;
            c.m_nMove = CChar::kMoveStill;
            // The end-game handler holds its flag only while it runs, and clears the soldiers with
            // it: no gesture ends while a game is ending.
            if (ShownHere(c, nSlot)) SoldierApp::SetViewTransition(1);
            break;
        default:
            break;
    }
}

// The item data of a weapon number that both tables know; null otherwise.
const ItemData* WeaponData(int nWeapon) {
    if (nWeapon < 0 || nWeapon >= CChar::kWeaponRows) return nullptr;
    return g_ItemTable.GetItem(nWeapon, kWeaponKind);
}

char TypeLetter(const ItemData& item) {
    return item.Code[0] != '\0' ? item.Code[1] : '\0';
}

bool ChangePending(const CChar& c) {
    return c.m_nWeapon != c.m_nWeaponInHand;
}

void ReactToFire(CChar& c, int nSlot, int nFlags, int nShots) {
    if ((nFlags & char_update::kUpperEvent) != 0) (void)FireWeapon(&c, nSlot, c.m_nFireVariant, nShots, 0);
    if ((nFlags & char_update::kUpperEnd) == 0) return;
    const bool bLocal = IsLocalChar(nSlot);
    if (bLocal) c.m_nFireVariant = -1;
    if (ChangePending(c)) {
        c.m_nAction = CChar::kActionWeaponChange;
        return;
    }
    int nRounds = 0, nSpare = 0;
    if (!bLocal || !SoldierWorld::GetAmmunition(c.m_nWeaponInHand, &nRounds, &nSpare) || nRounds > 0) return;
    // A charge being planted or a kit defusing spends its rounds on the first of the use's nine
    // events and goes on with the magazine empty until the use is done (the firing rule spends a
    // round only while there is one): neither a reload nor a change of weapon may cut it off at the
    // end of one of its motions.
    const ItemData* pHeld = WeaponData(c.m_nWeaponInHand);
    const char cHeld = pHeld != nullptr ? TypeLetter(*pHeld) : '\0';
    if (cHeld == 'P' || cHeld == 'W') return;
    if (nSpare > 0) {
        c.m_nAction = CChar::kActionNone;
        StartReload(&c);
    } else if (nSpare == 0) {
        const int nNext = FindUsableWeaponSlot(&c);
        if (nNext >= 0) {
            c.m_nAction = CChar::kActionNone;
            (void)SelectWeaponSlot(&c, nNext);
        }
    } else {
        c.m_nAction = CChar::kActionNone;
    }
}

void PlayReloadStep(const CChar& c) {
    const ItemData* pItem = WeaponData(c.m_nWeaponInHand);
    if (c.m_nView != CChar::kViewFirstPerson || pItem == nullptr) return;
    const int nStep = c.m_nReloadStep;
    switch (TypeLetter(*pItem)) {
        case 'H':
            if (nStep < 5) (void)PlaySound2D(kListEffect, kSoundReloadH + nStep, false);
            break;
        case 'I':
            if (nStep < 5)
                (void)PlaySound2D(kListEffect, kSoundShellIn, false);
            else
                (void)PlaySound2D(kListExtra, kSoundShellPump, false);
            break;
        default:
            if (nStep < 3) (void)PlaySound2D(kListEffect, kSoundReload + nStep, false);
            break;
    }
}

// The end of a reload motion of the local soldier: a shell-by-shell weapon refills after more
// than 3 ends while its magazine holds at most 5 rounds (more than 1 end otherwise), every other
// weapon at once. Negative spares are unlimited: the magazine is filled and none is taken.
void FinishReload(CChar& c, int nSlot) {
    const int nWeapon = c.m_nWeaponInHand;
    const ItemData* pItem = WeaponData(nWeapon);
    const ItemWeaponData* pWeapon = pItem != nullptr ? pItem->GetWeapon() : nullptr;
    int nRounds = 0, nSpare = 0;
    if (pWeapon == nullptr || !IsLocalChar(nSlot) || !SoldierWorld::GetAmmunition(nWeapon, &nRounds, &nSpare) ||
        nSpare == 0)
        return;
    if (TypeLetter(*pItem) == 'I') {
        ++g_nShellReloads;
        if (g_nShellReloads <= (nRounds <= 5 ? 3 : 1)) return;
        g_nShellReloads = 0;
    }
    (void)SoldierWorld::SetAmmunition(nWeapon, pWeapon->MagazineSize, nSpare > 0 ? nSpare - 1 : nSpare);
    c.m_nAction = CChar::kActionNone;
}

void ReactToReload(CChar& c, int nSlot, int nFlags) {
    if ((nFlags & char_update::kUpperEvent) != 0) {
        PlayReloadStep(c);
        ++c.m_nReloadStep;
    }
    if ((nFlags & char_update::kUpperEnd) == 0) return;
    FinishReload(c, nSlot);
    if (ChangePending(c)) c.m_nAction = CChar::kActionWeaponChange;
}

void ReactToWeaponChange(CChar& c, int nSlot, int nFlags) {
    const bool bShown = IsLocalCharSlot(nSlot);
    if (bShown) g_bZoomed = false;
    if ((nFlags & char_update::kUpperEnd) != 0) {
        (void)c.FinishWeaponChange();
        c.m_nAction = CChar::kActionNone;
        if (bShown) SendOwnGameEvent(kGameEventWeapon, c.m_nWeaponInHand);
    } else if ((nFlags & char_update::kUpperEvent) != 0) {
        (void)c.FinishWeaponChange();
        Play3D(kSoundWeaponSwap, c.m_vPos);
    }
}

void ReactToAction(CChar& c, int nSlot, int nFlags, int nShots) {
    switch (c.m_nAction) {
        case CChar::kActionGesture:
        case CChar::kActionIdle:
            if ((nFlags & char_update::kUpperEnd) != 0) c.m_nAction = CChar::kActionNone;
            break;
        case CChar::kActionDodge:
            // A change asked for during the dodge waits for the next upper-body end.
            if ((nFlags & char_update::kUpperEnd) != 0)
                c.m_nAction = ChangePending(c) ? CChar::kActionWeaponChange : CChar::kActionNone;
            break;
        case CChar::kActionFire:
            ReactToFire(c, nSlot, nFlags, nShots);
            break;
        case CChar::kActionReload:
            ReactToReload(c, nSlot, nFlags);
            break;
        case CChar::kActionWeaponChange:
            ReactToWeaponChange(c, nSlot, nFlags);
            break;
        default:
            break;
    }
}

}  // namespace

void char_update::ReactToMotionEvents(CChar& soldier, int nSlot, int nFlags, int nShots) {
    ReactToMove(soldier, nSlot, nFlags);
    ReactToAction(soldier, nSlot, nFlags, nShots);
    if (soldier.m_nAction != CChar::kActionReload) soldier.m_nReloadStep = 0;
}
