// The local soldier's movement. Main thread only.
#include "soldier/chars/CharMovement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <kv/crt/Rand.h>
#include <kv/win32/Input.h>

#include "Collision/brush/BrushPlane.h"
#include "Collision/brush/BspBrush.h"
#include "Collision/move/Colision.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/SceneItem.h"
#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector4.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/LadderInfo.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/WaterValues.h"
#include "game/options/GameOption.h"
#include "models/char/CharMesh.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharSupply.h"
#include "soldier/chars/CharZones.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/MovementServices.h"
#include "soldier/services/SoldierSession.h"

int g_nUnderwaterSound = -1;
float g_fSlopeSlideTime = 0.0f;

namespace {

constexpr float kGravity = -700.0f;
constexpr float kStandingHeight = 40.0f;
constexpr float kCrouchingHeight = 28.0f;
constexpr float kProneHeight = 11.0f;
constexpr float kHalfWidth = 6.0f;
constexpr float kSwimAccel = 5.0f;
constexpr float kSwimBrake = 200.0f;
constexpr float kWalkAccel = 10.0f;
constexpr float kWalkBrake = 1000.0f;
constexpr float kClearDistance = 20.0f;
constexpr float kLadderClimbSpeed = 40.0f;
constexpr float kLadderReach = 20.0f;
constexpr float kLadderJumpOff = 6.0f;
constexpr float kLadderTopDrop = 2.0f;
constexpr float kSteepDegrees = 50.0f;
constexpr float kSteepSlideDrop = 1000.0f;
constexpr float kSteepSlideDrift = 50.0f;
constexpr int kSlideStraightDown = 4;  // terrain property flag
constexpr float kRangeMargin = 10.0f;
constexpr float kMaxDisplacement = 200.0f;
constexpr float kMaxUnitDisplacement = 80.0f;
constexpr float kStillDisplacement = 0.1f;
constexpr float kSafeFall = 110.0f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr int kFallDamageKind = 2;
constexpr int kWeaponCommand = 155;
constexpr int kMotionLadderJump = 209;
constexpr int kMotionLand = 320;
constexpr int kSoundLand = 48;        // + 0..1
constexpr int kSoundHardLand = 96;    // + 0..2
constexpr int kSoundCaptureLoop = 99;
constexpr int kSoundWaterIn = 133;
constexpr int kSoundWaterOut = 134;
constexpr int kSoundUnderwater = 135;

float BodyHeight(std::int16_t nStance) {
    if (nStance == CChar::kStanceCrouch) return kCrouchingHeight;
    if (nStance == CChar::kStanceProne) return kProneHeight;
    return kStandingHeight;
}

bool IsFinite(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Length(const CVector3& v) {
    return std::sqrt(v.LengthSq());
}

CVector3 CappedAt(const CVector3& v, float fMax) {
    const float fLength = Length(v);
    return fLength > fMax ? v.Scale(fMax / fLength) : v;
}

// The ladder keys, read like the other movement keys only while no text input has the focus.
bool IsLadderKeyHeld(int vKey) {
    return !SoldierApp::IsTextInputFocused() && (GetAsyncKeyState(vKey) & static_cast<SHORT>(0x8000)) != 0;
}

bool IsLookingUp() {
    return g_pCamera != nullptr && g_pCamera->m_vDirection.y > 0.0f;
}

float WaterSurfaceHeight() {
    if (g_pTerrain == nullptr) return 0.0f;
    const float H = g_pTerrain->heightScale;
    return g_fWaterHeightRatio * H - H * 0.5f;
}

CVector3 Row(const CMatrix4& m, int r) {
    return CVector3(m.m[r][0], m.m[r][1], m.m[r][2]);
}

const LadderInfo* LadderAt(int nLadder) {
    if (nLadder < 0 || static_cast<std::size_t>(nLadder) >= g_Ladders.size()) return nullptr;
    return g_Ladders[static_cast<std::size_t>(nLadder)];
}

// The placed object's world copy of one of its mesh's climbing volumes; null when the object or
// the copy is missing.
const CBspBrush* WorldVolume(const LadderInfo& ladder, const CBspBrush* pNode) {
    const CStandardMeshObject* pObject = ladder.pObject;
    if (pObject == nullptr || pObject->m_pStandardMesh == nullptr || pNode == nullptr) return nullptr;
    const auto& brushes = pObject->m_pStandardMesh->m_Brushes;
    for (std::size_t i = 0; i < brushes.size(); ++i)
        if (brushes[i].get() == pNode) return i < pObject->m_Hulls.size() ? pObject->m_Hulls[i].get() : nullptr;
    return nullptr;
}

// The collider's candidates: the scene objects within fRadius of the body's middle, as the scene
// tree's range query finds them (the list is emptied, not freed). Null without a scene tree.
const std::vector<CSceneItem*>* FillCandidates(const CVector3& B, float h, float fRadius) {
    CColision& col = g_Colision;
    col.m_Candidates.clear();
    if (g_pSceneTree == nullptr) return nullptr;
    g_pSceneTree->RangeTest(B.Add(CVector3(0.0f, h * 0.5f, 0.0f)), fRadius, CSceneHirerachyTree::kRangeItems);
    for (const CSceneItem* pItem : g_pSceneTree->m_RangeResults)
        if (pItem != nullptr) col.m_Candidates.push_back({pItem->kind, pItem->owner});
    return &g_pSceneTree->m_RangeResults;
}

// Step 5: the displacement pushed away from the other soldiers shown in third person nearby.
CVector3 KeepClear(const CChar& self, const CVector3& vCentre, CVector3 d) {
    for (const std::unique_ptr<CChar>& pOther : soldier_list::Slots()) {
        if (!pOther || pOther.get() == &self || pOther->m_nMove == CChar::kMoveDead ||
            pOther->m_nView != CChar::kViewThirdPerson || !pOther->m_pModel || pOther->m_pModel->m_pMesh == nullptr)
            continue;
        const CCharModel& model = *pOther->m_pModel;
        const CVector3 c = model.m_pMesh->m_vSphereCentre;
        const CVector4 o4 = model.m_WorldMatrix.Transform(c);
        const CVector3 o(o4.x, o4.y, o4.z);
        const float fScale = model.m_vScale.x;
        const float r = fScale != 0.0f ? model.m_pMesh->m_fSphereRadius / fScale : model.m_pMesh->m_fSphereRadius;
        const CVector3 away = vCentre.Subtract(o);
        const float fDistance = Length(away);
        if (fDistance < kClearDistance || fDistance < r) {
            // Coinciding centres give no direction and no push.
            const CVector3 vDirection = fDistance > 0.0f ? away.Scale(1.0f / fDistance) : CVector3();
            d = d.Add(vDirection.Scale(std::max(0.1f, (r + kClearDistance) * 0.5f - fDistance)));
        }
    }
    return d;
}

// Step 6: the climb of a soldier on a ladder. d is the frame's displacement (replaced).
CVector3 Climb(CChar& c, const LadderInfo& ladder, CVector3& B, float dt) {
    CVector3 d;
    const CVector3 X = Row(ladder.top, 0), Y = Row(ladder.top, 1), Z = Row(ladder.top, 2);
    const CVector3 T = Row(ladder.top, 3), E = Row(ladder.bottom, 3);
    const bool bJump = IsLadderKeyHeld(VK_SPACE);
    if (!bJump) {
        const CVector3 vStep = Z.Scale(kLadderClimbSpeed * dt);
        const bool bUp = IsLadderKeyHeld('W');
        if (IsLadderKeyHeld('S')) {
            d = d.Subtract(vStep);
            c.m_nStance5State = 2;
        } else if (IsLookingUp()) {
            if (bUp) d = d.Add(vStep);
            c.m_nStance5State = bUp ? 1 : 0;
        } else {
            if (bUp) d = d.Subtract(vStep);
            c.m_nStance5State = bUp ? 2 : 0;
        }
    }
    // Centred on the ladder's middle plane.
    const float fOff = B.Subtract(T).Dot(X);
    if (X.Scale(fOff).LengthSq() > 1.0f) d = d.Subtract(X.Scale(fOff));
    // Held against the ladder.
    CVector3 vProbe = B;
    (void)g_Colision.MoveEntity(vProbe, Y.x * kLadderReach, Y.y * kLadderReach, Y.z * kLadderReach);
    const CVector3 vHeld = vProbe.Subtract(B);
    if (Length(vHeld) > 1.0f) d = d.Add(vHeld);
    // Above the top the soldier steps off at the exit point.
    if (B.Subtract(T).Dot(Z) > 0.0f) {
        B = E;
        d = CVector3();
    }
    if (bJump) {
        (void)c.PlayAnimation(kMotionLadderJump, 0.02f, CChar::kChannelLower, 0);
        c.m_nMove = CChar::kMoveJump;
        d = d.Subtract(Y.Scale(kLadderJumpOff));
    }
    return d;
}

// Step 8: on terrain steeper than 50 degrees the soldier slides.
CVector3 SlideOnSteepGround(const CVector3& B, CVector3 d, float dt) {
    CBrushPlane plane;
    if (!g_Colision.CheckHeightField(B, plane)) return d;
    const CVector3& n = plane.m_vNormal;
    const float fDegrees = std::acos(std::min(1.0f, n.y)) * kDegreesPerRadian;
    if (!(fDegrees > kSteepDegrees)) {
        g_fSlopeSlideTime = 0.0f;
        return d;
    }
    g_fSlopeSlideTime = std::min(1.0f, g_fSlopeSlideTime + dt);
    const CTerrain* pTerrain = g_Colision.m_pTerrain;
    if (pTerrain != nullptr && (pTerrain->GetPropertyAt(&B) & kSlideStraightDown) != 0) {
        d.x = d.z = 0.0f;
        d.y -= g_fSlopeSlideTime * dt * kSteepSlideDrop;
    } else {
        const float fDrift = g_fSlopeSlideTime * dt * kSteepSlideDrift;
        d = d.Subtract(CVector3(fDrift, fDrift, fDrift));
    }
    // The terrain's triangle planes keep the point form a.x + b.y + c.z + d = 0.
    CVector3 vEnd = B.Add(d);
    const float fSide = vEnd.Dot(n) + plane.m_fDistance;
    if (fSide < 0.0f) {
        vEnd = vEnd.Subtract(n.Scale(fSide));
        d = vEnd.Subtract(B);
    }
    return d;
}

void LandHard(CChar& c, float fFall) {
    (void)AddCameraShake(0, 6.0f, (kv_rand() & 1) != 0 ? 36.0f : -36.0f, 1.0f / 6.0f, 0.0f, 0.0f);
    if (g_Option.m_nEnableGore != 0) g_DamageEffect.Trigger(DAMAGEEFFECT_BLOOD, 0);
    (void)PlaySound3D(0, kSoundHardLand + kv_rand() % 3, c.m_vPos, false);
    if (SessionGlue::HasSession() && SessionGlue::GetChannelType() != 1)
        SessionGlue::SendDamage(static_cast<int>(std::fabs(2.0f * fFall)), kFallDamageKind, CVector3(), 0.0f);
}

// Step 14: a soldier inside a ladder's climbing volume while W is held gets on it. Returns
// whether any volume holds the soldier; flags loses its ground bit when he is put on from above.
bool GetOnLadder(CChar& c, const CVector3& B, int& nFlags) {
    CColision& col = g_Colision;
    const bool bUp = IsLadderKeyHeld('W');
    const bool bLookingUp = IsLookingUp();
    bool bTouching = false;
    for (std::size_t nLadder = 0; nLadder < g_Ladders.size(); ++nLadder) {
        const LadderInfo* pLadder = g_Ladders[nLadder];
        if (pLadder == nullptr) continue;
        for (const CBspBrush* pNode : pLadder->nodes) {
            if (pNode == nullptr ||
                (pNode->m_nKind != CBspBrush::kKindVolume0 && pNode->m_nKind != CBspBrush::kKindVolume1))
                continue;
            const CBspBrush* pVolume = WorldVolume(*pLadder, pNode);
            if (pVolume == nullptr || !col.TestBrush(B, B, *pVolume)) continue;
            bTouching = true;
            if (!bUp) continue;
            if (pNode->m_nKind == CBspBrush::kKindVolume1 && !bLookingUp) {
                // From above: hung just below the top, against the ladder.
                c.m_nStance = CChar::kStanceLadder;
                SoldierApp::SetCurLadder(static_cast<int>(nLadder));
                const CVector3 Y = Row(pLadder->top, 1), Z = Row(pLadder->top, 2);
                CVector3 P = Row(pLadder->top, 3).Subtract(Z.Scale(kLadderTopDrop));
                (void)col.MoveEntity(P, Y.x * kLadderReach, Y.y * kLadderReach, Y.z * kLadderReach);
                (void)c.SetPosition(P.x, P.y, P.z);
                nFlags = 0;
            } else if (pNode->m_nKind == CBspBrush::kKindVolume0 && bLookingUp) {
                c.m_nStance = CChar::kStanceLadder;
                SoldierApp::SetCurLadder(static_cast<int>(nLadder));
            }
            return true;
        }
    }
    return bTouching;
}

}  // namespace

std::int16_t MoveLocalChar(CChar* pChar, const CVector3* pWish) {
    if (pChar == nullptr) return 1;
    CChar& c = *pChar;
    CColision& col = g_Colision;
    const float dt = g_fFrameTime;
    const bool bDead = c.m_nMove == CChar::kMoveDead;
    const bool bWater = g_bWaterEnable != 0;
    const float fSurface = WaterSurfaceHeight();

    // 1. Bookkeeping.
    c.m_vPrevPos = c.m_vPos;
    c.m_bWasOnGround = c.m_bOnGround;

    // 2. Into the water.
    if (bWater && !bDead && c.m_vPos.y + kStandingHeight < fSurface && c.m_nStance != CChar::kStanceSwim) {
        if (SessionGlue::HasSession()) SoldierSession::SendGameCommand(kWeaponCommand, -1, 0);
        (void)c.ShowWeapon(c.m_nWeaponInHand, 0);
        c.m_nStance = CChar::kStanceSwim;
        c.m_nMove = CChar::kMoveStill;
        c.m_nAction = CChar::kActionNone;
        (void)PlaySound3D(0, kSoundWaterIn, c.m_vPos, false);
        if (g_nUnderwaterSound == -1) g_nUnderwaterSound = PlaySound2D(0, kSoundUnderwater, false);
        SoldierApp::SetViewTransition(1);
        c.m_nView = CChar::kViewFirstPerson;
    }
    const bool bSwimming = c.m_nStance == CChar::kStanceSwim;

    // 3. Velocity.
    CVector3 v = c.m_vPush;
    const float g = (bSwimming || c.m_nStance == CChar::kStanceLadder) ? 0.0f : kGravity;
    v.y += g * dt;
    v = v.Add(c.m_vMoveVelocity);
    c.m_vMoveVelocity = CVector3();
    CVector3 w = pWish != nullptr ? *pWish : CVector3();
    if (!IsFinite(w)) w = CVector3();
    const float s = Length(w);
    const float fBrake = g_Option.m_fKeyboardResponse;
    if (bSwimming) {
        if (w.LengthSq() > 0.01f) {
            v = CappedAt(v.Add(w.Scale(kSwimAccel * dt)), s);
        } else if (v.LengthSq() > 0.00001f) {
            const float m = Length(v);
            v = v.Scale(std::max(0.0f, m - fBrake * dt * kSwimBrake) / m);
        }
    } else if (c.m_bOnGround != 0 || c.m_nMove == CChar::kMoveDodge) {
        if (w.LengthSq() > 0.01f) {
            v.x += w.x * kWalkAccel * dt;
            v.z += w.z * kWalkAccel * dt;
            const float m = std::sqrt(v.x * v.x + v.z * v.z);
            if (m > s) {
                v.x *= s / m;
                v.z *= s / m;
            }
        } else if (v.x * v.x + v.z * v.z > 0.00001f) {
            const float m = std::sqrt(v.x * v.x + v.z * v.z);
            const float k = std::max(0.0f, m - fBrake * dt * kWalkBrake) / m;
            v.x *= k;
            v.z *= k;
        }
    }
    if (!IsFinite(v)) v = CVector3();

    // 4. Displacement and body.
    CVector3 d = v.Scale(dt);
    CVector3 B = c.m_vPos;
    const float h = BodyHeight(c.m_nStance);

    // 5. Other soldiers.
    d = KeepClear(c, c.m_vPos.Add(CVector3(0.0f, h * 0.5f, 0.0f)), d);

    // 7 (set before the ladder's probe too). The box and the terrain.
    col.SetBoundingBox(CVector3(-kHalfWidth, 0.0f, -kHalfWidth), CVector3(kHalfWidth, h, kHalfWidth));
    col.m_pTerrain = g_pTerrain;

    // 6. Ladder. An index the current ladder list does not hold (a new level) ends the climb. The
    // probe that holds the soldier on sweeps against this frame's neighbours, never against the
    // objects an earlier frame (or level) left in the collider.
    if (c.m_nStance == CChar::kStanceLadder) {
        if (const LadderInfo* pLadder = LadderAt(SoldierApp::GetCurLadder()); pLadder != nullptr) {
            (void)FillCandidates(B, h, kLadderReach + h * 0.5f + kRangeMargin);
            d = Climb(c, *pLadder, B, dt);
        } else {
            c.m_nStance = CChar::kStanceStand;
        }
    }

    // 8. Steep terrain.
    if (c.m_nStance != CChar::kStanceSwim) d = SlideOnSteepGround(B, d, dt);
    if (!IsFinite(d)) d = CVector3();

    // 9. Candidates and the supply boxes.
    const std::vector<CSceneItem*>* pNear = FillCandidates(B, h, Length(d) + h * 0.5f + kRangeMargin);
    if (!bDead) {
        if (pNear != nullptr)
            (void)PickupSupplyBox(*pNear);
        else
            (void)PickupSupplyBox({});
    }

    // 10. Limits and the physics units. A unit answer that is not finite is dropped. The probe
    // sweeps the frame's walk first and its rise or fall after it: swept as one slanted line, the
    // fall of a long frame (gravity acts on a soldier on the ground too, until the ground holds him)
    // carries the probe below a vehicle's lower edge before the walk meets its side, and he walks
    // in under the hull.
    d = CappedAt(d, kMaxDisplacement);
    bool bOnUnit = false;
    if (g_pPhysicWorld != nullptr) {
        bool bWalkUnit = false, bFallUnit = false;
        const CVector3 vWalked = g_pPhysicWorld->CollideCharacter(B, CVector3(d.x, 0.0f, d.z), &bWalkUnit);
        const CVector3 vEnd = IsFinite(vWalked)
                                  ? g_pPhysicWorld->CollideCharacter(vWalked, CVector3(0.0f, d.y, 0.0f), &bFallUnit)
                                  : vWalked;
        if (IsFinite(vEnd)) {
            d = CappedAt(vEnd.Subtract(B), kMaxUnitDisplacement);
            bOnUnit = bWalkUnit || bFallUnit;
        }
    }

    // 11. Move.
    int nFlags = 0;
    if (Length(d) < kStillDisplacement) {
        nFlags = c.m_bWasOnGround == 1 ? CColision::kWalkable : 0;
    } else {
        nFlags = col.moveEntityHF(B, d);
        if (bOnUnit) nFlags |= CColision::kWalkable;
    }

    // 12. Landing.
    if ((nFlags & CColision::kWalkable) != 0) {
        c.m_bOnGround = 1;
        v.y = 0.0f;
        const float fFall = B.y - c.m_fFallRefHeight;
        if (fFall < -kSafeFall && !(bSwimming && bDead)) {
            LandHard(c, fFall);
        }
        // Every ground contact is the reference of the next fall, so a long walk downhill that
        // never leaves the ground is no fall.
        c.m_fFallRefHeight = B.y;
        if (c.m_nMove == CChar::kMoveJump) {
            c.m_nMove = CChar::kMoveStill;
            (void)c.PlayAnimation(kMotionLand, 0.1f, CChar::kChannelLower, 0);
            (void)PlaySound3D(0, kSoundLand + kv_rand() % 2, c.m_vPos, false);
        } else if (c.m_nMove == CChar::kMoveBlast) {
            c.m_nMove = CChar::kMoveStill;
            (void)c.PlayAnimation(kMotionLand, 0.1f, CChar::kChannelLower, 0);
            if (c.m_nView == CChar::kViewThirdPerson) SoldierApp::SetViewTransition(1);
        }
    } else {
        c.m_bOnGround = 0;
    }
    c.m_vPush = v;

    // 13. Position; leaving the ground, swimming and climbing keep the reference at the soldier.
    (void)c.SetPosition(B.x, B.y, B.z);
    if ((c.m_bWasOnGround == 1 && c.m_bOnGround == 0) || c.m_nStance == CChar::kStanceSwim ||
        c.m_nStance == CChar::kStanceLadder)
        c.m_fFallRefHeight = B.y;

    // 14. Getting on and off a ladder.
    bool bTouchingLadder = false;
    if (c.m_nStance != CChar::kStanceProne && !bDead) bTouchingLadder = GetOnLadder(c, c.m_vPos, nFlags);
    if (c.m_nStance == CChar::kStanceLadder &&
        (!bTouchingLadder || ((nFlags & CColision::kWalkable) != 0 && !IsLookingUp())))
        c.m_nStance = CChar::kStanceStand;

    // 15. Zones and the capture loop sound.
    if (!bDead) {
        (void)UpdateCaptureZone(c.m_vPos);
        (void)UpdateObjectiveZone(c.m_vPos);
    }
    if (!(SessionGlue::HasSession() && SessionGlue::GetChannelType() == 1)) {
        if (g_bInCaptureZone != 0) {
            if (c.m_nLoopSound < 0) c.m_nLoopSound = PlaySound2D(0, kSoundCaptureLoop, true);
        } else {
            g_nCaptureZone = -1;
            if (c.m_nLoopSound >= 0) c.StopLoopSound();
        }
    }

    // 16. Out of the water.
    if (bWater && c.m_nStance == CChar::kStanceSwim && c.m_vPos.y + kStandingHeight > fSurface) {
        if (c.m_bOnGround == 0) {
            c.m_vPos.y = fSurface - kStandingHeight;
        } else {
            c.m_nStance = CChar::kStanceStand;
            const std::int16_t nWeapon = c.m_nWeapon;
            c.m_nWeaponInHand = c.m_nWeapon = -1;
            (void)c.ChangeWeapon(nWeapon);
            // The under-water sample goes first: once it has ended its handle may be given to the
            // sound of stepping out, which must not be stopped with it.
            if (g_nUnderwaterSound >= 0) {
                if (g_pSoundManager != nullptr) g_pSoundManager->StopSample(g_nUnderwaterSound);
                g_nUnderwaterSound = -1;
            }
            (void)PlaySound3D(0, kSoundWaterOut, c.m_vPos, false);
        }
    }
    return 1;
}
