// The local soldier's control: the camera's yaw and pitch turn the soldier, the keys W, S, A, D
// (read only while no text input has the focus) choose the wish velocity by stance and weapon,
// the mouse buttons and F ask for fire under the ammunition and weapon rules, and standing still
// turns in place and starts the idle fidget. The animation choice and the movement run last.
// Main thread only.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include <kv/crt/Rand.h>
#include <kv/win32/Input.h>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LadderInfo.h"
#include "game/tables/ItemTable.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharAnimation.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/MovementServices.h"
#include "soldier/services/SoldierSession.h"

float g_fCharIdleTime = 0.0f;

namespace {

constexpr int kControlWeaponKind = 3;
constexpr float kBaseSpeed = 2.0f * 48.0f;  // units per second on foot without a weapon's data
constexpr float kSprintFactor = 1.5f;
constexpr float kDodgeFactor = 1.75f;
constexpr float kFlattenMinimum = 0.001f;  // squared length a flattened view must exceed to be made unit
constexpr float kTurnMouseThreshold = 2.0f;
constexpr float kTurnRate = 0.1f;
constexpr float kIdleFidgetSeconds = 5.0f;
constexpr float kTargetRayLength = 100.0f;
constexpr float kRightAngle = 1.5707963f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

// Speed factors by key (W, S, A, D) and stance (standing, crouched, prone, swimming).
constexpr float kKeyFactors[4][4] = {
    {1.0f, 0.6f, 0.2f, 0.6f},
    {0.7f, 0.4f, 0.2f, 0.4f},
    {0.55f, 0.3f, 0.2f, 0.3f},
    {0.55f, 0.3f, 0.2f, 0.3f},
};

enum MoveKey { kKeyForward, kKeyBack, kKeyLeft, kKeyRight, kNoKey };

// The item data of a weapon number, null for one the table lacks.
const ItemData* ControlWeaponData(int nWeapon) {
    return g_ItemTable.GetItem(nWeapon, kControlWeaponKind);
}

// The movement penalty in per cent, from the weapon block's last whole-number field.
int MovePenalty(const ItemWeaponData& weapon) {
    return weapon.Params3[1];
}

bool ControlKeyHeld(int vKey) {
    return (GetAsyncKeyState(vKey) & static_cast<SHORT>(0x8000)) != 0;
}

// v x 1.75 forwards and sideways; a backward dodge by its phase.
float DodgeFactor(const CChar& c) {
    if (c.m_nDodgeDir != 1) return kDodgeFactor;
    switch (c.m_nDodgePhase) {
        case 0:
        case 2:
        case 4:
            return 0.5f;
        case 1:
            return 1.3f;
        case 3:
            return 0.9f;
        default:
            return 1.0f;
    }
}

// The first movement flag of the soldier in the order W, S, A, D.
MoveKey FirstMoveKey(const CChar& c) {
    if (c.m_bMoveForward) return kKeyForward;
    if (c.m_bMoveBack) return kKeyBack;
    if (c.m_bMoveLeft) return kKeyLeft;
    if (c.m_bMoveRight) return kKeyRight;
    return kNoKey;
}

int StanceColumn(std::int16_t nStance) {
    switch (nStance) {
        case CChar::kStanceStand:
            return 0;
        case CChar::kStanceCrouch:
            return 1;
        case CChar::kStanceProne:
            return 2;
        case CChar::kStanceSwim:
            return 3;
        default:
            return -1;
    }
}

// u turned about (0, -1, 0) by fRadians, as a direction.
CVector3 TurnAboutDown(const CVector3& u, float fRadians) {
    CMatrix4 r;
    r.SetRotationAxis(CVector3(0.0f, -1.0f, 0.0f), fRadians);
    return r.TransformNormal(u);
}

void Orient(CChar& c) {
    if (c.m_nStance == CChar::kStanceLadder) {
        // The ladder turns the soldier towards itself: the yaw of the top frame's Y axis (the
        // direction from the climbing side into the ladder). An index the ladder list does not
        // hold (a new level) leaves the yaw as it was; the movement ends that climb.
        c.SetPitch(0.0f);
        c.SetLegYaw(0.0f);
        const int nLadder = SoldierApp::GetCurLadder();
        if (nLadder < 0 || static_cast<std::size_t>(nLadder) >= g_Ladders.size() ||
            g_Ladders[static_cast<std::size_t>(nLadder)] == nullptr)
            return;
        const CMatrix4& top = g_Ladders[static_cast<std::size_t>(nLadder)]->top;
        const float fY[3] = {top.m[1][0], top.m[1][1], top.m[1][2]};
        if (!std::isfinite(fY[0]) || !std::isfinite(fY[2])) return;
        float a = std::acos(std::clamp(-fY[2], -1.0f, 1.0f)) * kDegreesPerRadian;
        if (fY[0] < 0.0f) a = 360.0f - a;
        c.SetYaw(a);
        return;
    }
    if (g_pCamera == nullptr) return;
    const float y = g_pCamera->m_fYaw + 180.0f;
    c.SetYaw(y - 360.0f * static_cast<float>(static_cast<int>(y / 360.0f)));
    c.SetPitch(g_pCamera->m_fPitch);
}

// The rotary gun (type T, number 2) and its spin-up level; null for any other weapon.
const ItemWeaponData* RotaryGun(const ItemData* pItem) {
    if (pItem == nullptr || pItem->Code[0] == '\0' || pItem->Code[1] != 'T' ||
        std::atoi(pItem->Code + 2) != 2)
        return nullptr;
    return pItem->GetWeapon();
}

// The ammunition rule of the weapon in hand: an empty magazine with spares refills at once while
// the soldier is idle (and fires a frame later); *pbDry is set for an empty magazine without spares.
bool AmmunitionAllowsFire(const CChar& c, const ItemData* pItem, bool* pbDry) {
    int nRounds = 0, nSpare = 0;
    if (!SoldierWorld::GetAmmunition(c.m_nWeaponInHand, &nRounds, &nSpare) || nRounds > 0) return true;
    if (nSpare == 0) {
        *pbDry = true;
        return false;
    }
    if (c.m_nAction != CChar::kActionNone) return false;
    const ItemWeaponData* pWeapon = pItem != nullptr ? pItem->GetWeapon() : nullptr;
    if (pWeapon != nullptr)
        (void)SoldierWorld::SetAmmunition(c.m_nWeaponInHand, pWeapon->MagazineSize,
                                          nSpare > 0 ? nSpare - 1 : nSpare);
    return false;
}

bool CanFire(CChar& c, const ItemData* pItem, bool bFireButton) {
    bool bDry = false;
    bool bCan = AmmunitionAllowsFire(c, pItem, &bDry);
    if (c.m_nStance == CChar::kStanceSwim || c.m_nStance == CChar::kStanceLadder) bCan = false;
    if (c.m_nAction == CChar::kActionWeaponChange || c.m_nAction == CChar::kActionReload) bCan = false;
    if (c.m_nMove == CChar::kMoveDodge &&
        !(c.m_nDodgeDir == 1 && (c.m_nDodgePhase == 0 || c.m_nDodgePhase == 1)))
        bCan = false;
    if (bFireButton) c.m_bSprint = 0;
    // A spinning rotary gun fires on whatever else holds it back, but not from an empty gun.
    const ItemWeaponData* pRotary = RotaryGun(pItem);
    if (pRotary != nullptr && c.m_nAction == CChar::kActionFire)
        bCan = !bDry && c.m_fSpinUp >= pRotary->Factors2[4];
    return bCan;
}

// Planting (P) and defusing (W) go with F, and only inside an objective zone; anywhere else the
// counters start over and a use that was going on stops. Whether the soldier asks to use it.
bool UseCharge(CChar& c, bool bFireButton, bool bKeys) {
    const bool bUse =
        bKeys && ControlKeyHeld('F') && (c.m_nAction != CChar::kActionWeaponChange || bFireButton);
    if (bUse && g_bInObjectiveZone != 0) return true;
    c.m_nPlantProgress = 0;
    c.m_nUseProgress = 0;
    if (c.m_nAction == CChar::kActionFire) c.m_nAction = CChar::kActionNone;
    return false;
}

// Whether a soldier stands within the target ray along the unflattened view.
bool SoldierAhead(const CChar& c) {
    const CVector3 d = c.m_vAimStart.Subtract(c.m_vAimEnd).Normalize();
    std::int32_t nChar = -1, nUnit = -1;
    (void)CharData::RayTraceNoPoint(c.m_vAimEnd, c.m_vAimEnd.Add(d.Scale(kTargetRayLength)), &nChar, &nUnit);
    return nChar >= 0;
}

// The firing request and its variant by the weapon type; P and W go by F alone.
void RequestFire(CChar& c, const ItemData* pItem, bool bCan, bool bKeys) {
    const bool bFireButton = g_pCamera != nullptr && g_pCamera->m_bLeftButton;
    const bool bAltButton = g_pCamera != nullptr && g_pCamera->m_bRightButton;
    bool bFire = false;
    int nVariant = 0;
    const char cType = pItem != nullptr && pItem->Code[0] != '\0' ? pItem->Code[1] : '\0';
    if (cType == 'P' || cType == 'W') {
        bFire = UseCharge(c, bFireButton, bKeys);  // the F key decides, in place of the rules above
    } else if (bCan && pItem != nullptr) {
        const int nNumber = std::atoi(cType != '\0' ? pItem->Code + 2 : "");
        if (cType == 'A') {
            bFire = bFireButton;
            if (bFire) nVariant = kv_rand() % 3;
        } else if (cType == 'Q') {
            bFire = bFireButton;
            if (bFire) nVariant = SoldierAhead(c) ? 1 : 0;
        } else if ((cType == 'M' || cType == 'N' || cType == 'O') && bAltButton) {
            bFire = true;
            nVariant = 1;
        } else if (cType == 'B' && nNumber == 5 && bAltButton) {
            bFire = true;
            nVariant = 2;
        } else {
            bFire = bFireButton;
        }
    } else if (bCan) {
        bFire = bFireButton;
    }
    if (bFire) {
        if (c.m_nFireVariant < 0) c.m_nFireVariant = static_cast<std::int16_t>(nVariant);
        c.m_nAction = CChar::kActionFire;
    } else if (c.m_nAction == CChar::kActionFire && c.m_nFireVariant < 0) {
        c.m_nAction = CChar::kActionNone;
    }
}

CVector3 WishVelocity(const CChar& c, const CVector3& u, float v) {
    const MoveKey key = FirstMoveKey(c);
    const int nColumn = StanceColumn(c.m_nStance);
    if (key == kNoKey || nColumn < 0) return CVector3();
    CVector3 d;
    switch (key) {
        case kKeyForward:
            d = TurnAboutDown(u, c.m_fLegYawTarget * kRadiansPerDegree);
            break;
        case kKeyBack:
            d = TurnAboutDown(u, c.m_fLegYawTarget * kRadiansPerDegree).Negate();
            break;
        case kKeyLeft:
            d = TurnAboutDown(u, -kRightAngle);
            break;
        default:
            d = TurnAboutDown(u, kRightAngle);
            break;
    }
    return d.Scale(v * kKeyFactors[key][nColumn]);
}

void TurnAndIdle(CChar& c, float dt) {
    const float fMouse = g_pCamera != nullptr ? g_pCamera->m_fSmoothedDx : 0.0f;
    if (std::fabs(fMouse) > kTurnMouseThreshold)
        c.m_fTurnRate = fMouse > 0.0f ? kTurnRate : -kTurnRate;
    else if (c.m_fTurnRate > 0.0f)
        c.m_fTurnRate = std::fmax(0.0f, c.m_fTurnRate - dt);
    else if (c.m_fTurnRate < 0.0f)
        c.m_fTurnRate = std::fmin(0.0f, c.m_fTurnRate + dt);
    if (c.m_nAction == CChar::kActionNone) {
        g_fCharIdleTime += dt;
        if (g_fCharIdleTime >= kIdleFidgetSeconds) c.m_nAction = CChar::kActionIdle;
    }
}

}  // namespace

float GetWeaponMoveSpeed(int nWeapon, float fSpeed) {
    const ItemData* pItem = ControlWeaponData(nWeapon);
    const ItemWeaponData* pWeapon = pItem != nullptr ? pItem->GetWeapon() : nullptr;
    if (pWeapon == nullptr) return fSpeed;
    return fSpeed * 1.5f * (1.0f - static_cast<float>(MovePenalty(*pWeapon)) / 100.0f);
}

std::int16_t ControlLocalChar(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || pChar->m_nStance == CChar::kStanceRiding) return 0;
    CChar& c = *pChar;
    if (c.m_nMove == CChar::kMoveDead || c.m_nMove == CChar::kMoveBlast) {
        const CVector3 vNone;
        (void)MoveLocalChar(&c, &vNone);
        return 0;
    }
    const float dt = g_fFrameTime;
    const bool bKeys = !SoldierApp::IsTextInputFocused();
    Orient(c);

    // Speed.
    float v = GetWeaponMoveSpeed(c.m_nWeaponInHand, 1.0f) * kBaseSpeed;
    const bool bDodging = c.m_nMove == CChar::kMoveDodge;
    if (bDodging) {
        v *= DodgeFactor(c);
    } else if (c.m_nMove != CChar::kMoveJump) {
        c.m_bMoveForward = bKeys && ControlKeyHeld('W') ? 1 : 0;
        c.m_bMoveBack = bKeys && ControlKeyHeld('S') ? 1 : 0;
        c.m_bMoveLeft = bKeys && ControlKeyHeld('A') ? 1 : 0;
        c.m_bMoveRight = bKeys && ControlKeyHeld('D') ? 1 : 0;
        if (!(c.m_bMoveForward && !c.m_bMoveBack)) c.m_bSprint = 0;
    }
    if (c.m_bSprint != 0) {
        if (c.m_nStance == CChar::kStanceStand)
            v *= kSprintFactor;
        else
            c.m_bSprint = 0;
    }

    // The view direction, level unless swimming.
    CVector3 u = c.m_vAimStart.Subtract(c.m_vAimEnd);
    if (c.m_nStance != CChar::kStanceSwim) u.y = 0.0f;
    if (u.LengthSq() > kFlattenMinimum) u = u.Normalize();

    // Firing.
    const ItemData* pItem = ControlWeaponData(c.m_nWeaponInHand);
    const bool bFireButton = g_pCamera != nullptr && g_pCamera->m_bLeftButton;
    RequestFire(c, pItem, CanFire(c, pItem, bFireButton), bKeys);

    // Movement.
    const CVector3 w = c.m_nStance == CChar::kStanceLadder ? CVector3() : WishVelocity(c, u, v);
    const bool bKeyHeld = FirstMoveKey(c) != kNoKey;
    if (!bKeyHeld && c.m_nStance != CChar::kStanceSwim && c.m_nStance != CChar::kStanceLadder)
        TurnAndIdle(c, dt);
    if (!bDodging && c.m_nMove != CChar::kMoveJump) {
        if (!bKeyHeld) {
            if (c.m_nMove != CChar::kMoveGesture) c.m_nMove = CChar::kMoveStill;
        } else {
            if (c.m_nMove == CChar::kMoveGesture || c.m_nAction == CChar::kActionGesture) {
                c.m_nAction = CChar::kActionNone;
                SoldierApp::SetViewTransition(1);
            }
            c.m_nMove = CChar::kMoveMoving;
        }
    }
    if (c.m_nAction != CChar::kActionGesture) {
        if (c.m_nMove == CChar::kMoveMoving) {
            g_fCharIdleTime = 0.0f;
            if (c.m_nAction == CChar::kActionIdle) c.m_nAction = CChar::kActionNone;
        } else if (c.m_nAction != CChar::kActionNone) {
            g_fCharIdleTime = 0.0f;
        }
    }
    (void)ChooseCharAnimation(&c);
    (void)MoveLocalChar(&c, &w);
    return 1;
}
