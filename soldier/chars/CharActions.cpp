/*
 * Starts the short actions of a soldier and tests which weapons can be used. Each starter checks
 * its conditions first and returns with the soldier unchanged when one fails; only then does it
 * write the state fields, play a motion or sound and charge the shared stamina. The states written
 * here are what ChooseCharAnimation later reads to pick motions, so an action that plays no motion
 * itself still becomes visible through it. The weapon tests work on the item code, mainly its
 * second character, and the slot search combines them with the soldier's stance.
 */
#include "soldier/chars/CharActions.h"

#include <cstdlib>
#include <cstring>

#include <kv/crt/Rand.h>
#include <kv/win32/Input.h>

#include "engine/sound/SoundManager.h"
#include "game/tables/ItemTable.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/OwnGameEvent.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/chars/WeaponMotionTable.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/SoldierSession.h"

namespace {

constexpr float kJumpStamina = 20.0f;
constexpr float kDodgeStamina = 30.0f;
constexpr float kActionBlend = 0.1f;
constexpr int kEventDodge = 300;
constexpr int kEventGesture = 400;
constexpr int kSoundListEffect = 0;
constexpr int kSoundJumpA = 30;
constexpr int kSoundJumpB = 31;
constexpr int kSoundDodge = 33;

// One row of the busy table: a bit per refused state (bit n: state n; states outside 0..15 are
// never refused by a bit), and for the jump a soldier that is not standing.
struct BusyRow {
    unsigned actions;
    unsigned moves;
    unsigned stances;
    bool bStandingOnly;
};
constexpr unsigned kBusy2to5 = 0x3Cu;  // states 2, 3, 4, 5
constexpr unsigned kBusy3to5 = 0x38u;  // states 3, 4, 5
constexpr unsigned kBusyJumpMoves = 0x2Cu;  // states 2, 3, 5
// Indexed by SoldierAction.
constexpr BusyRow kBusyTable[4] = {
    {kBusy2to5, kBusy3to5, kBusy3to5, false},  // reload
    {kBusy2to5, kBusy2to5, kBusy3to5, false},  // gesture
    {kBusy2to5, kBusy2to5, kBusy3to5, false},  // dodge
    {0u, kBusyJumpMoves, 0u, true},            // jump
};

// The range test must come before the shift, since shifting by a negative or too large count is
// undefined. With bits 0x3C, state 4 gives (0x3C >> 4) & 1 = 1 and is refused; state 6 gives 0.
bool InSet(unsigned bits, int nState) {
    return nState >= 0 && nState < 16 && ((bits >> nState) & 1u) != 0;
}

void SpendStamina(float fAmount) {
    g_fStamina -= fAmount;
    if (g_fStamina < 0.0f) g_fStamina = 0.0f;
}

constexpr int kActionsWeaponKind = 3;
constexpr int kEventZoom = 500;
constexpr float kZoomFirstStep = 20.0f;
constexpr float kZoomSecondStep = 10.0f;

// The weapon's item code, or null for a number the item table lacks.
const char* WeaponCode(int nWeapon) {
    const ItemData* pItem = g_ItemTable.GetItem(nWeapon, kActionsWeaponKind);
    return pItem != nullptr ? pItem->Code : nullptr;
}

// The type letter (second character) of an item code; '\0' for a code shorter than two.
char TypeLetter(const char* szCode) {
    // Looking at the first character first keeps the read inside an empty code; a code of one
    // character yields its own terminator.
    return szCode[0] != '\0' ? szCode[1] : '\0';
}

bool KeyHeld(int vKey) {
    // The high bit tells that the key is down now; the other bits are masked out because they do
    // not describe the present state.
    return (GetAsyncKeyState(vKey) & static_cast<SHORT>(0x8000)) != 0;
}

}  // namespace

// The enumerator's value is the row number, so SoldierAction and the table must keep the same
// order. One hit in one of the three sets is enough to refuse. Move state 2, the jump, refuses a
// gesture, a dodge and another jump, but not a reload, whose move mask 0x38 begins at state 3.
bool IsBusyFor(const CChar& soldier, SoldierAction action) {
    const BusyRow& row = kBusyTable[static_cast<int>(action)];
    if (row.bStandingOnly && soldier.m_nStance != CChar::kStanceStand) return true;
    return InSet(row.actions, soldier.m_nAction) || InSet(row.moves, soldier.m_nMove) ||
           InSet(row.stances, soldier.m_nStance);
}

void StartReload(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || IsBusyFor(*pChar, SoldierAction::Reload)) return;
    // No motion is started here: ChooseCharAnimation plays the weapon's reload row while it finds
    // this state. State 4 is also in the reload row's own action mask, so a second call is refused
    // until the state changes.
    pChar->m_nAction = CChar::kActionReload;
    g_bZoomed = false;
}

void StartGesture(CChar* pChar, int nIndex) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || nIndex < 0 || nIndex >= WeaponMotion::kGestures) return;
    if (IsBusyFor(*pChar, SoldierAction::Gesture)) return;
    CChar& c = *pChar;
    SoldierApp::ClearViewReturn();
    // Set whatever the view was, whereas a dodge replaces only the first-person view.
    c.m_nView = CChar::kViewThirdPerson;
    (void)c.PlayAnimation(WeaponMotion::GestureLower(nIndex), kActionBlend, CChar::kChannelLower, 0);
    (void)c.PlayAnimation(WeaponMotion::GestureUpper(nIndex), kActionBlend, CChar::kChannelUpper, 0);
    // ChooseGestureAnimation reads the index back from here to choose the same two motions.
    c.m_nGesture = static_cast<std::int16_t>(nIndex);
    c.m_nMove = CChar::kMoveGesture;
    c.m_nAction = CChar::kActionGesture;
    SendOwnGameEvent(kEventGesture, nIndex);
}

void Jump(CChar* pChar, float fSpeed) {
    KV_ASSERT_THREAD(soldier::MainThread());
    // Exactly 20 is enough and leaves 0.
    if (pChar == nullptr || g_fStamina < kJumpStamina) return;
    CChar& c = *pChar;
    if (!c.m_bOnGround || IsBusyFor(c, SoldierAction::Jump)) return;
    // S and W held together count as forward and give motion 210. ChooseJumpAnimation makes the
    // same choice from the movement flags.
    const bool bBack = KeyHeld('S') && !KeyHeld('W');
    (void)c.PlayAnimation(bBack ? 209 : 210, kActionBlend, CChar::kChannelLower, 0);
    // The action state is left alone, so a soldier who jumps while reloading keeps the reload
    // state.
    c.m_nMove = CChar::kMoveJump;
    c.m_vMoveVelocity.y += fSpeed;
    (void)PlaySound3D(kSoundListEffect, (kv_rand() & 1) != 0 ? kSoundJumpB : kSoundJumpA, c.m_vPos, false);
    SpendStamina(kJumpStamina);
}

void StartDodge(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || g_fStamina < kDodgeStamina) return;
    CChar& c = *pChar;
    if (IsBusyFor(c, SoldierAction::Dodge)) return;
    // Stays -1 when no key fits. The first match wins: W with A gives 0, a forward dodge, and S
    // counts only when W, A and D are all up.
    int nDir = -1;
    if (c.m_nStance == CChar::kStanceProne) {
        if (KeyHeld('A'))
            nDir = 2;
        else if (KeyHeld('D'))
            nDir = 3;
    } else if (KeyHeld('W')) {
        nDir = 0;
    } else if (KeyHeld('A')) {
        nDir = 2;
    } else if (KeyHeld('D')) {
        nDir = 3;
    } else if (KeyHeld('S')) {
        nDir = 1;
    }
    // Leaves before a flag, the sound or the stamina is touched, so a try without a direction
    // costs nothing.
    if (nDir < 0) return;
    switch (nDir) {
        case 0:
            c.m_bMoveForward = 1;
            break;
        case 1:
            c.m_bMoveBack = 1;
            break;
        case 2:
            c.m_bMoveLeft = 1;
            break;
        default:
            c.m_bMoveRight = 1;
            break;
    }
    // A backward dodge moves the legs only: the upper body keeps its action.
    if (nDir != 1) c.m_nAction = CChar::kActionDodge;
    c.m_nMove = CChar::kMoveDodge;
    // ChooseDodgeAnimation picks the motion from this number, so both must agree: 0 forward, 1
    // back, 2 left, 3 right.
    c.m_nDodgeDir = static_cast<std::int16_t>(nDir);
    c.m_nDodgePhase = 0;
    if (c.m_nView == CChar::kViewFirstPerson) c.m_nView = CChar::kViewThirdPerson;
    SoldierApp::ClearFirstPersonCamera();
    (void)PlaySound3D(kSoundListEffect, kSoundDodge, c.m_vPos, false);
    SpendStamina(kDodgeStamina);
    SendOwnGameEvent(kEventDodge, nDir);
}

bool IsWeaponUsable(int nWeapon) {
    const char* szCode = WeaponCode(nWeapon);
    if (szCode == nullptr) return false;
    int nRounds = 0, nSpare = 0;
    if (!SoldierWorld::GetAmmunition(nWeapon, &nRounds, &nSpare)) return false;
    // A negative spare count passes even with no rounds loaded. With 0 and 0 the type letter
    // decides below: 'D' is still usable, 'L' is not.
    if (nSpare < 0 || nRounds > 0 || nSpare > 0) return true;
    const char cType = TypeLetter(szCode);
    return (cType >= 'B' && cType <= 'I') || cType == 'T';
}

bool IsProneUsableWeapon(int x, int byWeapon) {
    const int nWeapon = (SessionGlue::HasSession() && byWeapon == 0) ? SoldierSession::GetEquipmentWeapon(x) : x;
    const char* szCode = WeaponCode(nWeapon);
    if (szCode == nullptr || szCode[0] == '\0') return false;
    const char cType = TypeLetter(szCode);
    if (cType == 'P' || cType == 'U' || cType == 'W') return false;
    // The letter matched, so the code has at least two characters and szCode + 2 is at worst the
    // terminator, which atoi reads as 0. Digits "02" give 2 and are refused; "12" gives 12 and
    // passes.
    if ((cType == 'A' || cType == 'T') && std::atoi(szCode + 2) == 2) return false;
    return true;
}

std::int16_t FindUsableWeaponSlot(const CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || !SessionGlue::HasSession()) return -1;
    constexpr int kEquipSlots = 8;
    // The lowest slot wins. The prone test gets the slot rather than the weapon number, which
    // works because a session is known to exist here and byWeapon is 0.
    for (int nSlot = 0; nSlot < kEquipSlots; ++nSlot) {
        const int nWeapon = SoldierSession::GetEquipmentWeapon(nSlot);
        if (nWeapon < 0) continue;
        // Taking up such a weapon stands the soldier up (SelectWeaponSlot), so the standing box
        // decides, as it does there.
        if (pChar->m_nStance == CChar::kStanceProne && !IsProneUsableWeapon(nSlot, 0) &&
            !TestStanceSpace(pChar->m_vPos, CChar::kStanceStand))
            continue;
        if (IsWeaponUsable(nWeapon)) return static_cast<std::int16_t>(nSlot);
    }
    return -1;
}

void ToggleScopeZoom(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr) return;
    const CChar& c = *pChar;
    const char* szCode = WeaponCode(c.m_nWeaponInHand);
    if (szCode == nullptr) return;
    const char cType = TypeLetter(szCode);
    const bool bScope = cType == 'E' || cType == 'G' || cType == 'J' || cType == 'K';
    if (!bScope) return;
    // For type G the presses run: off to 20, then 20 >= 20 so 10, then 10 < 20 so off. The other
    // scopes go from 20 straight to off.
    if (g_bZoomed) {
        // A code shorter than four characters has no fourth to be '3'.
        const bool bTwoSteps = cType == 'G' && !(strnlen(szCode, 4) >= 4 && szCode[3] == '3');
        if (bTwoSteps && g_fZoomFieldOfView >= kZoomFirstStep)
            g_fZoomFieldOfView = kZoomSecondStep;
        else
            g_bZoomed = false;
    } else {
        // Only entering the zoom is refused to a dead or riding soldier; one already zoomed can
        // still leave it through the branch above.
        if (c.m_nMove == CChar::kMoveDead || c.m_nStance == CChar::kStanceRiding) return;
        g_fZoomFieldOfView = kZoomFirstStep;
        g_bZoomed = true;
    }
    // Reached only after a change, as each refusal has returned. When the zoom goes off, the event
    // still carries the last field of view.
    SendOwnGameEvent(kEventZoom, g_bZoomed ? 1 : 0, g_fZoomFieldOfView);
}
