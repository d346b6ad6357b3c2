// The game's fixed key map (OnKeyDown, OnKeyUp) with the vehicle and self-kill actions.
#include "game/app/GameKeys.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Cursor.h>
#include <kv/win32/Input.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/app/AppOwners.h"
#include "game/app/GameApp.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/Screenshot.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/UIManager.h"
#include "game/tables/ItemTable.h"
#include "game/update/ClientUpdate.h"
#include "game/update/GameKeyActions.h"
#include "game/update/WorldPasses.h"
#include "game/world/AmmoInventory.h"
#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/DecalManager.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharActions.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/WeaponSlots.h"

// Runs from 0 to 3, or from 0 to 1 for a fixed unit. Boarding offline sets the starting mode and V
// steps on from there.
int g_nVehicleViewMode = 0;
// 0 and 1 name the half of the room being watched and decide what the digit keys select. F3 and F4
// store 2 and 3 for the free view, where digits select nobody.
std::int16_t g_nSpectatedTeam = 0;

namespace {

constexpr int kUnitAirplane = 3;
constexpr int kUnitHelicopter = 4;
constexpr int kUnitMotorcycle = 6;
constexpr int kUnitFixed = 8;
// Windows reports both shift keys as VK_SHIFT, so the scan code is needed to tell the left one
// apart.
constexpr int kLeftShiftScanCode = 42;
constexpr int kSpectatorSlots = 32;
constexpr int kWeaponItemKind = 3;

constexpr LPARAM kPreviousStateBit = LPARAM{1} << 30;

bool IsAutoRepeat(LPARAM nKeyData) {
    return (nKeyData & kPreviousStateBit) != 0;
}

bool IsLevelLoaded() {
    return g_bLevelLoaded.load(std::memory_order_acquire) != 0;
}

int MovementKeyIndex(WPARAM nKey) {
    switch (nKey) {
        case 'W':
            return kKeyW;
        case 'S':
            return kKeyS;
        case 'A':
            return kKeyA;
        case 'D':
            return kKeyD;
        case 'E':
            return kKeyE;
        case 'C':
            return kKeyC;
        default:
            return -1;
    }
}

// Press and tap counting; true when this key-down completes a double tap.
bool CountTap(int nKey) {
    MovementKeyState& key = g_MovementKeys[nKey];
    // Auto-repeat raises the counter past 1, so only the first key-down of a press can be a tap.
    // OnKeyUp sets it back to zero; without that, later presses would look like repeats.
    if (++key.pressCount != 1) return false;
    // A first tap leaves the count at 1, and a second press before UpdateClient clears it
    // completes the pair. The count then returns to 0, so a third quick press begins a new pair.
    if (key.tapCount == 1) {
        key.tapCount = 0;
        key.tapTimer = 0.0f;
        return true;
    }
    key.tapTimer = 0.0f;
    ++key.tapCount;
    return false;
}

// Sprinting starts only for a standing, unzoomed soldier whose spawn protection has run out and
// whose stamina is above 50; exactly 50 is not enough.
void TrySprint() {
    CChar* p = g_pLocalChar;
    if (p && !g_bZoomed && p->m_nStance == CChar::kStanceStand && p->m_fSpawnProtect <= 0.0f &&
        g_fStamina > 50.0f)
        p->m_bSprint = 1;
}

void StartNarrowing(CChar* p) {
    if (g_pGameApp) g_pGameApp->m_nViewTransition = 1;
    p->m_nView = CChar::kViewFirstPerson;
}

// The cases go from the outside in: without a level the quit dialog, though not while one is
// loading; a spectator watching a soldier drops to the free view; otherwise the exit dialog opens.
// A spectator therefore needs a second Escape to reach that dialog.
void OnEscape() {
    if (!IsLevelLoaded()) {
        if (!g_bLevelLoading.load(std::memory_order_acquire)) Owners::ShowQuitDialog();
        return;
    }
    if (Owners::IsSpectating() && g_pLocalChar) {
        (void)CharData::SetLocalChar(-1);
        return;
    }
    const bool bLeavesToList =
        Owners::HasSession() && (Owners::GetRoomNumber() == 999 || Owners::IsConnectedFromServerList());
    Owners::ToggleExitDialog(bLeavesToList ? "m230_1" : "m230_2");
}

bool IsScoreBoardShown() {
    return g_ScoreBoardWnd.IsVisible() != 0;
}

// Nothing goes out without a session; a line the session refuses is not retried.
void RequestScoreBoard() {
    if (g_pClientSession != nullptr) (void)g_pClientSession->requests.RequestScoreBoard();
}

// The board shows at once with the scores it has; the request brings the server's current ones
// (the reply shows the board again).
void ToggleScoreBoard() {
    if (IsScoreBoardShown()) {
        (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
        return;
    }
    RequestScoreBoard();
    (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateShown);
}

// The equipment grid and the spawn map are shown and hidden together: the grid at its place
// beside the map, with the preview of the branch the player will fight with.
constexpr int kGridLeft = 16;
constexpr int kGridTop = 55;

// No grid instance counts as not shown, so callers need no null check of their own.
bool IsEquipGridShown() {
    CEquipGrid* pGrid = CEquipGrid::GetInstance();
    return pGrid != nullptr && pGrid->IsVisible() != 0;
}

// The grid's state alone decides the direction, and the map follows it. The preview is rebuilt
// before the grid is shown, so it does not open with an old one.
void ToggleEquipGridAndSpawnMap() {
    CEquipGrid* pGrid = CEquipGrid::GetInstance();
    if (pGrid == nullptr) return;
    if (pGrid->IsVisible() != 0) {
        CloseEquipGrid();
        return;
    }
    (void)pGrid->RebuildPreview();
    (void)pGrid->SetState(CGUIWindow::kStateShown);
    if (CSpawnMapWnd* pMap = CSpawnMapWnd::GetInstance()) (void)pMap->SetState(CGUIWindow::kStateShown);
    (void)UI::MoveWindowTo(pGrid, kGridLeft, kGridTop);
}

void OnTab() {
    if (!Owners::HasSession()) return;
    const bool bLevel = IsLevelLoaded();
    CChar* p = g_pLocalChar;
    // The room creator's pass: never reached in a game, as no room ever marks its creator.
    if (bLevel && !IsScoreBoardShown() && Owners::IsRoomCreator() && p) {
        if (p->m_nMove == CChar::kMoveDead) {
            ToggleEquipGridAndSpawnMap();
        } else {
            RequestScoreBoard();
            if (IsEquipGridShown()) CloseEquipGrid();
        }
    }
    if (!bLevel) return;
    const int nMode = Owners::GetRoomMode();
    // In modes 0 and 1 Tab is just the score board. In other modes it depends on the soldier: a
    // dead one gets the equipment grid and spawn map, a living one the score board, with an open
    // grid closed.
    if (nMode == 0 || nMode == 1) {
        ToggleScoreBoard();
    } else if (p) {
        if (p->m_nMove == CChar::kMoveDead) {
            ToggleEquipGridAndSpawnMap();
        } else {
            ToggleScoreBoard();
            if (IsEquipGridShown()) CloseEquipGrid();
        }
    }
}

void OnDigit(WPARAM nKey) {
    if (Owners::IsQuickSelectShown() || Owners::IsEditActive()) return;
    // Keys 1 to 9 become slots 0 to 8 and 0 becomes slot 9, following the order of the keyboard
    // row.
    int nSlot = nKey == '0' ? 9 : static_cast<int>(nKey - '1');
    if (!Owners::IsSpectating()) {
        // Weapon slots end at 7, so 9 and 0 do nothing for a player who is not spectating.
        if (nSlot <= 7 && g_pLocalChar) (void)SelectWeaponSlot(g_pLocalChar, nSlot);
        return;
    }
    // Shift reaches the second ten: Shift+1 is slot 10. With a limit of 32 each half has 16 slots,
    // so Shift+6 reaches the last one, 15, and Shift+7 is refused.
    if (GetAsyncKeyState(VK_SHIFT) & 0x8000) nSlot += 10;
    const int nHalf = Owners::GetRoomPlayerLimit() / 2;
    if (nSlot >= nHalf) return;
    if (g_nSpectatedTeam == 0) (void)CharData::SetLocalChar(nSlot);
    // The second team's slots follow the first team's: with a limit of 32, key 3 views slot 16 + 2
    // = 18.
    if (g_nSpectatedTeam == 1) (void)CharData::SetLocalChar(nHalf + nSlot);
}

// On foot V returns a living soldier to first person. In a unit it steps the shared view mode and
// hands it to the unit for the rider's seat.
void OnV() {
    CChar* p = g_pLocalChar;
    if (!p) return;
    const int nUnit = Owners::GetRiddenUnit(p);
    if (nUnit < 0) {
        if (p->m_nMove != CChar::kMoveDead) StartNarrowing(p);
        return;
    }
    // A fixed unit has the modes 0 and 1, other kinds 0 to 3. Stepping past the last goes back to
    // 0.
    const int nWrap = Owners::GetUnitKind(nUnit) == kUnitFixed ? 1 : 3;
    g_nVehicleViewMode = g_nVehicleViewMode + 1 > nWrap ? 0 : g_nVehicleViewMode + 1;
    Owners::SetUnitViewMode(nUnit, g_nVehicleViewMode, p->m_nRideSeat);
    // A new mode also resets the unit camera's angles, taking the second from the unit's heading
    // turned by half a circle.
    Owners::SetUnitCameraAngles(30.0f, Owners::GetUnitHeading(nUnit) + 180.0f);
}

void OnReload() {
    if (Owners::IsEditActive()) return;
    CChar* p = g_pLocalChar;
    // The stance test is a range, so it relies on the order of the stance values: everything from
    // riding to ladder refuses a reload.
    if (!p || (p->m_nStance >= CChar::kStanceRiding && p->m_nStance <= CChar::kStanceLadder) ||
        p->m_nMove == CChar::kMoveDead || p->m_nMove == CChar::kMoveDodge ||
        p->m_nMove == CChar::kMoveGesture || !g_pAmmoInventory)
        return;
    const ItemData* pItem = g_ItemTable.GetItem(p->m_nWeaponInHand, 3);
    AmmoData* pAmmo = g_pAmmoInventory->Get(p->m_nWeaponInHand);
    const ItemWeaponData* pWeapon = pItem ? pItem->GetWeapon() : nullptr;
    // A reload needs a known weapon, its ammunition record and at least one spare magazine.
    if (!pAmmo || !pWeapon || pAmmo->SpareMagazines < 1) return;
    // A reload starts only when rounds are missing. With a full magazine the soldier's action is
    // cleared instead.
    if (pAmmo->Rounds < pWeapon->MagazineSize)
        StartReload(g_pLocalChar);
    else
        p->m_nAction = CChar::kActionNone;
}

// Outside channel type 1, F only boards or leaves a unit. In that type it works only in room mode
// 0 and also serves to take the team's special weapon in hand, so the code first finds out whether
// a unit is meant.
void OnF() {
    if (Owners::GetChannelType() != 1) {
        EnterOrLeaveVehicle();
        return;
    }
    if (!Owners::HasSession() || Owners::GetRoomMode() != 0 || !IsLevelLoaded() || !g_pCamera) return;
    const CVector3 vStart = g_pCamera->m_vEye;
    // The view direction is normalized before scaling, so the ray reaches exactly 10 units from
    // the eye however far away the camera's target is.
    const CVector3 vEnd = vStart.Add(g_pCamera->m_vTarget.Subtract(vStart).Normalize().Scale(10.0f));
    const int nUnit = PickUnitOnScreen(vStart, vEnd, false);
    CChar* p = g_pLocalChar;
    // The weapon change applies on foot with no unit within the ray. A ridden or targeted unit
    // takes precedence.
    if (p && Owners::GetRiddenUnit(p) < 0 && nUnit < 0) {
        const int nTeam = Owners::GetSlotTeam(p->m_nSlot);
        const int nWeapon = nTeam == 0 ? 49 : 64;
        // The side's bomb or kit only where the item table has it: a change to a weapon the table
        // lacks has no motion to end it and would hold the soldier in the change for good, unable
        // to fire or to plant with the charge in his hand.
        if (g_ItemTable.GetItem(nWeapon, kWeaponItemKind) != nullptr &&
            g_pLocalChar->ChangeWeapon(static_cast<std::int16_t>(nWeapon)) == 1)
            Owners::SendGameCommand(155, nTeam == 0 ? 45 : 59, 0);
    } else {
        EnterOrLeaveVehicle();
    }
    // The room creator's extra boarding: never reached in a game, as no room marks its creator.
    if (Owners::IsRoomCreator()) EnterOrLeaveVehicle();
}

// The next occupied slot of the half after the one in view; the free view when none follows.
void ViewNextInHalf(int nTeam) {
    // Example with a limit of 16 and team 1: the half covers slots 8 to 15. With slot 10 in view
    // the search tries 11 to 15, then falls back to the free view, and the next press starts again
    // at 8. Empty slots and refused soldiers are passed over.
    const int nHalf = Owners::GetRoomPlayerLimit() / 2;
    if (nHalf <= 0) {
        (void)CharData::SetLocalChar(-1);
        return;
    }
    const int nFirst = nTeam == 0 ? 0 : nHalf;
    const CChar* pInView = g_pLocalChar;
    const int nInView = pInView ? pInView->m_nSlot : -1;
    // A soldier in view from the other half does not count as a position, so the search starts at
    // this half's first slot.
    const int nStart = nInView >= nFirst && nInView < nFirst + nHalf ? nInView + 1 : nFirst;
    // Stored before the search, so the digit keys follow the chosen team even when nobody is
    // found.
    g_nSpectatedTeam = static_cast<std::int16_t>(nTeam);
    for (int nSlot = nStart; nSlot < nFirst + nHalf; ++nSlot)
        if (Owners::IsSlotOccupied(nSlot) && CharData::SetLocalChar(nSlot) == 1) return;
    (void)CharData::SetLocalChar(-1);
}

void OnF1F2(int nTeam) {
    if (!Owners::IsSpectating() || !Owners::HasSession() || !IsLevelLoaded()) return;
    const int nLocalSlot = Owners::GetLocalSlot();
    // Slots from 32 up belong to spectators, who may watch either team. A player in a lower slot
    // may follow only his own team.
    if (nLocalSlot < kSpectatorSlots) {
        const CChar* pOwn = Owners::GetOwnChar();
        // Without an own soldier the team comes from the local slot's half of the room.
        const int nOwnTeam = pOwn ? Owners::GetSlotTeam(pOwn->m_nSlot)
                                  : (nLocalSlot < Owners::GetRoomPlayerLimit() / 2 ? 0 : 1);
        if (nOwnTeam != nTeam) return;
    }
    ViewNextInHalf(nTeam);
}

// The status flag and the cursor switch together, and only when they agree: status on with the
// cursor shown, or off with it hidden. In a mixed state the key does nothing, which keeps the two
// from drifting further apart.
void OnPageDown() {
    if (g_bShowStatus && g_nCursorDisplayCount >= 0) {
        g_nCursorDisplayCount = ShowCursor(FALSE);
        g_bShowStatus = 0;
    } else if (!g_bShowStatus && g_nCursorDisplayCount == -1) {
        g_nCursorDisplayCount = ShowCursor(TRUE);
        g_bShowStatus = 1;
    }
}

}  // namespace

// Movement keys come first because their repeats must reach the press counter before the repeat
// filter below. Letters handled here are virtual key codes, so they arrive in upper case whatever
// the shift state.
void OnKeyDown(WPARAM nKey, LPARAM nKeyData) {
    if (const int nMovement = MovementKeyIndex(nKey); nMovement >= 0) {
        // Counted for each movement key, but only a double tap of W has an effect here.
        const bool bDoubleTap = CountTap(nMovement);
        if (bDoubleTap && nMovement == kKeyW) TrySprint();
        if (nMovement != kKeyC) return;  // C also toggles prone below
    }
    // Every other key acts once per press: a held key's auto-repeat (the key data's previous-state
    // bit) would toggle the score board, the grid, prone or the exit box on and off, change the
    // weapon again or kill the soldier again while the key is held. The movement keys above count
    // their repeats in their press counter; typed text arrives as WM_CHAR and keeps its repeats.
    if (IsAutoRepeat(nKeyData)) return;
    CChar* p = g_pLocalChar;
    switch (nKey) {
        case VK_ESCAPE:
            OnEscape();
            return;
        case VK_TAB:
            OnTab();
            return;
        case 'V':
            OnV();
            return;
        case 'R':
            OnReload();
            return;
        case 'F':
            OnF();
            return;
        case VK_F1:
            OnF1F2(0);
            return;
        case VK_F2:
            OnF1F2(1);
            return;
        case VK_F3:
            // F3 is for spectator slots with a user level above 4; in other cases the key does
            // nothing.
            if (Owners::HasSession() && IsLevelLoaded() && Owners::GetUserLevel() > 4 &&
                Owners::GetLocalSlot() >= kSpectatorSlots) {
                (void)CharData::SetLocalChar(-1);
                g_nSpectatedTeam = 2;
            }
            return;
        case VK_F4:
            if (Owners::HasSession() && !IsLevelLoaded()) return;
            // A spectator slot leaves here whatever its level, so F4 cannot go on to SelfKill for
            // someone who is only watching.
            if (Owners::HasSession() && Owners::GetLocalSlot() >= kSpectatorSlots) {
                if (Owners::GetUserLevel() > 4) {
                    (void)CharData::SetLocalChar(-1);
                    g_nSpectatedTeam = 3;
                }
                return;
            }
            SelfKill();
            return;
        case VK_SPACE:
            if (!p) return;
            if (p->m_nStance != CChar::kStanceRiding && p->m_nMove != CChar::kMoveDead) {
                StartNarrowing(p);
                JumpOrStandUp(g_pLocalChar);
            }
            // Space has a second meaning on a motorcycle. A rider skips the jump above, and other
            // kinds of unit ignore the key.
            if (const int nUnit = Owners::GetRiddenUnit(p); p->m_nStance == CChar::kStanceRiding &&
                                                            nUnit >= 0 &&
                                                            Owners::GetUnitKind(nUnit) == kUnitMotorcycle)
                Owners::ApplyMotorcycleKick(nUnit);
            return;
        case 'C':
            if (!Owners::IsEditActive() && g_pLocalChar) ToggleProne(g_pLocalChar);
            return;
        case VK_SHIFT:
            // Bits 16 to 23 of the key data hold the scan code.
            if (((nKeyData >> 16) & 0xFF) == kLeftShiftScanCode && g_pLocalChar && !g_bZoomed)
                StartDodge(g_pLocalChar);
            return;
        case VK_NEXT:
            OnPageDown();
            return;
        default:
            break;
    }
    if (nKey >= '0' && nKey <= '9') {
        OnDigit(nKey);
        return;
    }
    // The gesture numbers skip 6 and 7: F10 gives 5, while F11 gives 8 and F12 gives 9.
    static constexpr int kGestures[] = {0, 1, 2, 3, 4, 5, 8, 9};  // F5 to F12
    if (nKey >= static_cast<WPARAM>(VK_F1 + 4) && nKey <= static_cast<WPARAM>(VK_F12) && g_pLocalChar)
        StartGesture(g_pLocalChar, kGestures[nKey - (VK_F1 + 4)]);
}

void OnKeyUp(WPARAM nKey) {
    // Print Screen is handled on release because Windows normally delivers no key-down message for
    // it.
    if (nKey == static_cast<WPARAM>(VK_SNAPSHOT)) {
        TakeScreenshot(g_pGameApp);
        return;
    }
    if (const int nMovement = MovementKeyIndex(nKey); nMovement >= 0)
        g_MovementKeys[nMovement].pressCount = 0;
}

// One key serves both directions: a soldier in a unit leaves it, one on foot boards the unit in
// sight. In a session this only sends a command and leaves the soldier's state alone; offline the
// whole change is made here.
void EnterOrLeaveVehicle() {
    if (Owners::IsEditActive()) return;
    CChar* p = g_pLocalChar;
    if (const int nUnit = Owners::GetRiddenUnit(p); nUnit >= 0) {
        const int nKind = Owners::GetUnitKind(nUnit);
        if (nKind == kUnitAirplane || nKind == kUnitHelicopter) {
            CVector3 vMin, vMax;
            float fGround = 0.0f;
            // The height is measured from the centre of the unit's box to the terrain beneath it.
            // Where the box or the terrain height cannot be had, leaving is not refused.
            if (Owners::GetUnitBox(nUnit, &vMin, &vMax)) {
                const CVector3 vCentre = vMin.Add(vMax).Scale(0.5f);
                if (Owners::GetTerrainHeight(vCentre.x, vCentre.z, &fGround) &&
                    vCentre.y - fGround > 1000.0f) {
                    (void)g_HudWnd.AddMessageLine(GetScriptString("m892").c_str(), 255, 64, 64);
                    return;
                }
            }
        }
        if (p->m_nStance != CChar::kStanceRiding) return;
        if (!Owners::HasSession()) {
            // The sound is stopped and the soldier set down while the ride is still recorded. The
            // seat, the local ride and the soldier's ridden unit are cleared afterwards.
            Owners::StopVehicleSound(nUnit);
            Owners::AlightSoldier(g_pLocalChar);
            p->m_nView = CChar::kViewFirstPerson;
            p->m_nStance = CChar::kStanceStand;
            p->m_nAction = CChar::kActionNone;
            p->m_nMove = CChar::kMoveStill;
            Owners::SetUnitViewMode(nUnit, 1, -1);
            (void)Owners::SetLocalSeat(nUnit, -1);
            Owners::SetLocalRideUnit(-1);
            Owners::SetRiddenUnit(p, -1, -1);
            return;
        }
        int values[4] = {0, 1, 0, 1};
        if (!Owners::TakeSeatShotValues(nUnit, p->m_nRideSeat, values)) {
            // A failed call may have left part of the array changed, so the four defaults are
            // written again before the command goes out.
            const int kNoBody[4] = {0, 1, 0, 1};
            std::copy(std::begin(kNoBody), std::end(kNoBody), std::begin(values));
        }
        Owners::SendLeaveCommand(nUnit, values);
        return;
    }
    if (!p || p->m_nMove == CChar::kMoveDead) return;
    const int nUnit = Physic::FindUnitInSight();
    if (nUnit < 0) return;
    if (Owners::HasSession()) {
        Owners::SendGameCommand(200, nUnit, 0);
        return;
    }
    // Taking the driver's seat, seat 0, must succeed before anything else changes; a refusal
    // leaves the soldier standing as he was.
    if (nUnit >= Owners::GetUnitCount() || !Owners::SetLocalSeat(nUnit, 0)) return;
    const int nKind = Owners::GetUnitKind(nUnit);
    // Aircraft begin in view mode 2 and other units in mode 1, so the first press of V moves on to
    // 3 in an aircraft.
    g_nVehicleViewMode = nKind == kUnitAirplane || nKind == kUnitHelicopter ? 2 : 1;
    Owners::SetLocalRideUnit(nUnit);
    Owners::SetUnitViewMode(nUnit, g_nVehicleViewMode, 0);
    Owners::SetRiddenUnit(p, nUnit, 0);
    p->m_nStance = CChar::kStanceRiding;
    p->m_nAction = CChar::kActionNone;
    p->m_nMove = CChar::kMoveStill;
    p->m_nView = CChar::kViewThirdPerson;
    Owners::StartVehicleSound(nUnit);
}

void SelfKill() {
    CChar* p = g_pLocalChar;
    if (p && p->m_nStance == CChar::kStanceRiding) {
        (void)g_HudWnd.AddMessageLine(GetScriptString("m894").c_str(), 255, 0, 0);
        return;
    }
    const int nWeapons = g_ItemTable.GetItemCount(3);
    // The count is tested first because the modulo after it would divide by zero on an empty
    // table.
    if (nWeapons <= 0 || !g_ItemTable.GetItem(kv_rand() % nWeapons, 3)) return;
    // In a session only the command goes out; the blood, the sound and the death below belong to
    // offline play.
    if (Owners::HasSession()) {
        Owners::SendGameCommand(157, 0, 0);
        return;
    }
    if (!p || p->m_nMove == CChar::kMoveDead) return;
    // Gives values from -0.75 to 0.75: a random fraction from 0 to 1 is stretched to 1.5 and
    // shifted down by half of that.
    auto uniform = [] { return static_cast<float>(kv_rand()) / KV_RAND_MAX * 1.5f - 0.75f; };
    // X and z are drawn into variables first, because C++ does not fix the order in which
    // arguments are evaluated and the random sequence would depend on the compiler.
    const float fX = uniform();
    const float fZ = uniform();
    // The y part lies between -1.75 and -0.25 before normalizing, so the ray leans at random but
    // keeps pointing down.
    const CVector3 vDirection = CVector3(fX, -1.0f + uniform(), fZ).Normalize();
    // Blood on the standard mesh or the ground the ray meets.
    if (g_pSceneTree != nullptr) {
        CSceneHirerachyTree& tree = *g_pSceneTree;
        tree.RayTrace(p->m_vPos, p->m_vPos.Add(vDirection.Scale(100.0f)), CSceneHirerachyTree::kRayTriangle);
        const CSceneItem* pItem = tree.m_pHitItem;
        // A decal needs a hit on a standard mesh or a terrain cell; on other kinds of item, or
        // with nothing within 100 units, no blood is placed.
        if (tree.m_bHit && pItem != nullptr &&
            (pItem->kind == CSceneItem::kKindStandardMesh || pItem->kind == CSceneItem::kKindTerrainCell) &&
            g_pDecalManager != nullptr)
            (void)g_pDecalManager->AddDecal(tree.m_vHitPoint, tree.m_vHitNormal, tree.m_nTriangleId, pItem,
                                            kv_rand() % 3, 1.0f);
    }
    (void)Owners::PlaySound3D(90 + kv_rand() % 3, p->m_vPos);
    if (g_pGameApp) g_pGameApp->m_nViewTransition = 0;
    p->m_nMove = CChar::kMoveDead;
    p->m_nView = CChar::kViewThirdPerson;
    // The ragdoll of the soldier's slot takes its pose (nothing without a physics world).
    if (g_pLocalChar != nullptr && g_pPhysicWorld != nullptr && g_pLocalChar->m_pRagdoll == nullptr) {
        // Activation may yield no unit. The soldier is already marked dead and seen in third
        // person by then, so the kill stands without a ragdoll.
        if (CPhysicUnit* pRagdoll = g_pPhysicWorld->ActivateRagDoll(p->m_nSlot)) {
            g_pLocalChar->m_pRagdoll = pRagdoll;
            (void)g_pLocalChar->StartRagdoll();
        }
    }
}
