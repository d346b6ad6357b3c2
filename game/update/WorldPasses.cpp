/*
 * Runs the per-frame steps of the level and its soldiers: choosing occluders, stepping soldiers
 * and their effects, moving the camera in and out, and working out crosshair spread and weapon
 * lock-on. UpdateOcclusion fills g_OccluderFrustums, which UpdateCable passes on, so it has to run
 * first for cables to be tested against this frame's list. UpdateCrossHair drives the lock-on: it
 * picks a unit through PickUnitOnScreen, fills a meter and warns the riders through
 * SendLockOnWarning. Lock-on state and spread live in globals and carry over from frame to frame.
 */
#include "game/update/WorldPasses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/camera/Camera.h"
#include "engine/math/BoundBox.h"
#include "engine/math/Plane.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/WorldToScreen.h"
#include "engine/services/GameGlobals.h"
#include "game/app/AppOwners.h"
#include "game/app/GameApp.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/UpdatePasses.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/tables/FiringValues.h"
#include "game/tables/ItemTable.h"
#include "game/world/CableManager.h"
#include "game/world/LevelContainers.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/DecalManager.h"
#include "render/effects/Effects.h"
#include "render/effects/MuzzleFlash.h"
#include "render/effects/ShellEjector.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"

#include <kv/win32/Input.h>

// Kept in step with g_VisibleOccluders: entry i of both comes from the same record, ordered by the
// camera's distance to the record's plane.
std::vector<CFrustum> g_OccluderFrustums;
float g_fCrosshairSpread = 0.0f;
bool g_bShowCrosshair = true;

namespace {

constexpr int kUnitAirplane = 3;
constexpr int kUnitHelicopter = 4;
constexpr int kUnitExplosion = 7;
constexpr int kUnitFragment = 9;
constexpr int kUnitRagdoll = 10;
constexpr int kSoldierSlots = 32;  // the room's soldier slots, in the order they are stepped

bool IsLevelLoaded() {
    return g_bLevelLoaded.load(std::memory_order_acquire) != 0;
}

struct OccluderEntry {
    Occlusion* pRecord;
    CFrustum frustum;
    // Signed distance of the camera from the record's plane. The sign tells which side the camera
    // is on, and the magnitude gives the sort order.
    float fDistance;
};

// True only when one single plane has all corners behind it. A quad that lies outside but
// straddles two planes is kept, which costs some work but never loses an occluder that is in view.
bool IsBehindAPlane(const Occlusion& record, const CFrustum& frustum) {
    for (const CPlane& plane : frustum.planes) {
        bool bAllBehind = true;
        for (const CVector3& corner : record.corners) bAllBehind &= plane.DistanceToPoint(corner) < -0.001f;
        if (bAllBehind) return true;
    }
    return false;
}

// The frustum is an intersection of half-spaces and therefore convex, so holding the corners means
// holding the whole quad. One corner outside is enough to keep the record; a corner exactly on a
// plane counts as inside.
bool HoldsAllCorners(const CFrustum& frustum, const Occlusion& record) {
    for (const CVector3& corner : record.corners)
        for (const CPlane& plane : frustum.planes)
            if (plane.DistanceToPoint(corner) < 0.0f) return false;
    return true;
}

// Every plane of the occluder frustum has the hidden volume on its positive side, as the camera
// frustum has its inside.
CFrustum BuildOccluderFrustum(const Occlusion& record, float fCameraDistance, const CVector3& vCamera) {
    CFrustum f;
    const CVector3& n = record.normal;
    // The record's own plane, turned so that the camera is on its negative side. A camera at
    // distance 5 gets the negated plane and reads -5; one at -5 gets the plane as it is.
    f.planes[0] = fCameraDistance >= 0.0f ? CPlane(-n.x, -n.y, -n.z, -record.distance)
                                          : CPlane(n.x, n.y, n.z, record.distance);
    // The camera's far plane closes the hidden volume at the back.
    f.planes[1] = g_Frustum.planes[CFrustum::kFar];
    CVector3 vCentre;
    for (const CVector3& corner : record.corners) vCentre = vCentre.Add(corner.Scale(0.25f));
    for (int i = 0; i < 4; ++i) {
        const CVector3 a = record.corners[i].Subtract(vCamera);
        const CVector3 b = record.corners[(i + 1) % 4].Subtract(vCamera);
        CVector3 vNormal = a.Cross(b).Normalize();
        // The corners may run either way round as seen from the camera, so the cross product can
        // point outwards. The quad's centre is inside the volume and settles the sign.
        if (vNormal.Dot(vCentre.Subtract(vCamera)) < 0.0f) vNormal = vNormal.Negate();
        // This offset makes the side plane pass through the camera as well as through the edge
        // from corner i to the next; the last edge wraps from corner 3 to 0.
        f.planes[2 + i] = CPlane(vNormal.x, vNormal.y, vNormal.z, -vNormal.Dot(vCamera));
    }
    return f;
}

bool IsShiftHeld() {
    // The high bit says the key is down now; the low bit, which can report an earlier press, is
    // masked out.
    return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
}

void ResetLockOn() {
    g_fLockOnMeter = 0.0f;
    g_bLockedOn = false;
    g_nLockOnTarget = -1;
    // Forgetting the reported unit lets a later lock on the same unit send its warning again.
    g_nLockOnReported = -1;
    g_nLockOnMode = -1;
}

CVector3 BoxCentre(int nUnit) {
    CVector3 vMin, vMax;
    if (!Owners::GetUnitBox(nUnit, &vMin, &vMax)) return {};
    return vMin.Add(vMax).Scale(0.5f);
}

bool SegmentCrossesBox(const CVector3& vStart, const CVector3& vEnd, const CVector3& vMin,
                       const CVector3& vMax) {
    // Slab test: t0 to t1 is the part of the segment still inside every axis range checked so far.
    // Going from x 0 to 10 past a box at 4 to 6 leaves 0.4 to 0.6; if y is only entered at 0.7,
    // the range is empty and the segment misses. A segment starting inside the box counts as
    // crossing.
    float t0 = 0.0f, t1 = 1.0f;
    const float s[3] = {vStart.x, vStart.y, vStart.z};
    const float d[3] = {vEnd.x - vStart.x, vEnd.y - vStart.y, vEnd.z - vStart.z};
    const float lo[3] = {vMin.x, vMin.y, vMin.z};
    const float hi[3] = {vMax.x, vMax.y, vMax.z};
    for (int i = 0; i < 3; ++i) {
        // Movement along this axis is practically nil and the division below would blow up. The
        // start alone decides: outside the range is a miss, inside sets no limit.
        if (std::fabs(d[i]) < 1e-9f) {
            if (s[i] < lo[i] || s[i] > hi[i]) return false;
            continue;
        }
        float ta = (lo[i] - s[i]) / d[i], tb = (hi[i] - s[i]) / d[i];
        // A segment running towards lower coordinates meets the high side first.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// The lock-on step of the own soldier: a hit unit that is an enemy aircraft is aimed at until
// locked; the target is dropped once it leaves the view.
void UpdateLockOn(const CChar& own, bool bSeatMode, const char* szWeaponCode) {
    // Letting go of Shift only stops the meter. The target and the progress stay until the view
    // test at the end drops them.
    if (IsShiftHeld()) {
        const CVector3 vStart = g_pCamera->m_vEye;
        const CVector3 vEnd = vStart.Add(g_pCamera->m_vTarget.Subtract(vStart).Normalize().Scale(10000.0f));
        const int nUnit = PickUnitOnScreen(vStart, vEnd, bSeatMode);
        if (nUnit >= 0) {
            g_nLockOnMode = 0;
            // Reached the frame after the aim moves from a reported unit to another. The old
            // report is cleared and the count for the new unit starts again at zero; the mode is
            // set once more because the reset made it -1.
            if (g_nLockOnReported != -1 && g_nLockOnReported != g_nLockOnTarget) {
                ResetLockOn();
                g_nLockOnMode = 0;
            }
            const int nKind = Owners::GetUnitKind(nUnit);
            const int nDriverTeam = Owners::GetUnitDriverTeam(nUnit);
            // A negative driver team rules the unit out, as does a driver on the own soldier's
            // team.
            if (nDriverTeam >= 0 && nDriverTeam != Owners::GetSlotTeam(own.m_nSlot) &&
                (nKind == kUnitAirplane || nKind == kUnitHelicopter)) {
                if (g_nLockOnTarget != nUnit) {
                    g_nLockOnTarget = nUnit;
                    g_fLockOnMeter = 0.0f;
                    g_bLockedOn = false;
                }
                // At 1.5 per second the meter passes 0.9 after about 0.6 seconds of aiming. Aiming
                // at another eligible unit sets it back to zero above.
                g_fLockOnMeter += 1.5f * g_fFrameTime;
                if (g_fLockOnMeter > 0.9f && !g_bLockedOn) {
                    g_bLockedOn = true;
                    if (g_nLockOnReported != nUnit) {
                        SendLockOnWarning(nUnit, 0, szWeaponCode, BoxCentre(nUnit));
                        (void)Owners::PlaySound2D(121, false);
                        g_nLockOnReported = nUnit;
                    }
                }
            }
        }
    }
    if (g_nLockOnTarget >= 0) {
        const CVector3 vAim = g_nLockOnMode == 1 ? own.m_vPos : BoxCentre(g_nLockOnTarget);
        // Drops a target whose index is past the current unit count or whose aim point has left
        // the camera frustum. It runs with or without Shift.
        if (g_nLockOnTarget >= Owners::GetUnitCount() || !g_Frustum.ContainsPoint(vAim)) ResetLockOn();
    }
}

}  // namespace

void Update::UpdateOcclusion() {
    CProfilerScope profile("Update::UpdateOcclusion");
    if (!IsLevelLoaded() || !Owners::HasSceneTree() || !g_pCamera) return;
    Owners::ClearSceneOccluders();
    g_OccluderFrustums.clear();
    g_VisibleOccluders.clear();
    const CVector3 vCamera = g_pCamera->m_vEye;
    std::vector<OccluderEntry> entries;
    for (Occlusion* pRecord : g_Occlusions) {
        if (!pRecord || IsBehindAPlane(*pRecord, g_Frustum)) continue;
        entries.push_back({pRecord, CFrustum{}, pRecord->normal.Dot(vCamera) + pRecord->distance});
    }
    // Near occluders go first because they can hide the ones behind them. The stable sort keeps
    // records at equal distance in list order, so the choice does not flicker between frames.
    std::stable_sort(entries.begin(), entries.end(), [](const OccluderEntry& a, const OccluderEntry& b) {
        return std::fabs(a.fDistance) < std::fabs(b.fDistance);
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].frustum = BuildOccluderFrustum(*entries[i].pRecord, entries[i].fDistance, vCamera);
        const CFrustum& occluder = entries[i].frustum;
        // Records wholly hidden by this occluder add nothing and are removed before their own
        // turn. Only entries after i are erased, so the index and the reference to this entry's
        // frustum stay valid.
        entries.erase(std::remove_if(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end(),
                                     [&](const OccluderEntry& later) {
                                         return HoldsAllCorners(occluder, *later.pRecord);
                                     }),
                      entries.end());
        g_VisibleOccluders.push_back(entries[i].pRecord);
        g_OccluderFrustums.push_back(occluder);
        Owners::AddSceneOccluder(occluder);
    }
}

void Update::UpdateCharControl() {
    CProfilerScope profile("Update::UpdateCharControl");
    // Slots are stepped in ascending order, and empty ones are passed over.
    for (int nSlot = 0; nSlot < kSoldierSlots; ++nSlot)
        if (CChar* pChar = Owners::GetCharInSlot(nSlot)) (void)CChar::UpdateControl(pChar, nSlot);
}

void Update::UpdateChar() {
    CProfilerScope profile("Update::UpdateChar");
    for (int nSlot = 0; nSlot < kSoldierSlots; ++nSlot)
        if (CChar* pSoldier = Owners::GetCharInSlot(nSlot)) (void)pSoldier->Update(&nSlot);
    // The soldiers' casings and muzzle flashes, each when the soldier has it.
    for (int nSlot = 0; nSlot < kSoldierSlots; ++nSlot) {
        // Looked up anew in a second loop, after every soldier has been stepped, so casings and
        // flashes follow the finished movement of the frame.
        CChar* pSoldier = Owners::GetCharInSlot(nSlot);
        if (pSoldier == nullptr) continue;
        if (pSoldier->m_pShellEjector != nullptr) (void)pSoldier->m_pShellEjector->Update(g_fFrameTime);
        for (const CChar::MuzzleFlashPtr& pFlash : pSoldier->m_pMuzzleFlash)
            if (pFlash != nullptr) (void)pFlash->Update(g_fFrameTime);
    }
    CChar* p = g_pLocalChar;
    if (!p || !g_pGameApp || !g_pCamera) return;
    // 0 moves the camera out, 1 moves it in and -1 means no move is running. Both references write
    // straight into the globals.
    int& nTransition = g_pGameApp->m_nViewTransition;
    float& fDistance = g_pCamera->m_fDistance;
    const bool bDead = p->m_nMove == CChar::kMoveDead;
    if (nTransition == 0) {
        // From 3 to 40 units takes about 0.18 seconds. The overshoot is cut back to 40, or set to
        // 50 for a dead soldier.
        fDistance += 210.0f * g_fFrameTime;
        if (fDistance > 40.0f) {
            fDistance = bDead ? 50.0f : 40.0f;
            nTransition = -1;
        }
    } else if (nTransition == 1 && !bDead) {
        fDistance -= 400.0f * g_fFrameTime;
        if (fDistance < 3.0f) {
            fDistance = 3.0f;
            nTransition = -1;
            // The switch to first person waits until the camera has arrived. A rider stays in
            // third person.
            if (p->m_nView == CChar::kViewThirdPerson && p->m_nStance != CChar::kStanceRiding)
                p->m_nView = CChar::kViewFirstPerson;
        }
    }
}

void UpdateDecorations() {
    if (!IsLevelLoaded() || !g_Option.m_nEnableDecoLayer) return;
    Owners::CullDecorations();
}

void Update::UpdateCable() {
    CProfilerScope profile("Update::UpdateCable");
    if (!g_pCableManager || !g_pCamera) return;
    const CVector3 vView = g_pCamera->m_vTarget.Subtract(g_pCamera->m_vEye).Normalize();
    g_pCableManager->Update(g_fFrameTime, g_pCamera->m_vEye, vView, g_Frustum, g_OccluderFrustums);
}

void Update::UpdatePhysic() {
    CProfilerScope profile("Update::UpdatePhysic");
    (void)Physic::Update(g_fFrameTime, &g_Frustum);
}

void Update::UpdateGlbalObj() {
    CProfilerScope profile("Update::UpdateGlbalObj");
    AppLinks::UpdateShots(g_fFrameTime);
    if (g_pDecalManager != nullptr) (void)g_pDecalManager->Update(g_fFrameTime);
    if (g_pAttenuationLights != nullptr) (void)g_pAttenuationLights->Update(g_fFrameTime);
    AppLinks::UpdatePlacedExplosives(g_fFrameTime);
}

void Update::UpdateEffect() {
    CProfilerScope profile("Update::UpdateEffect");
    UpdateEffects();
}

void Update::UpdateCrossHair(CChar* pChar) {
    CProfilerScope profile("Update::UpdateCrossHair");
    const CChar* p = pChar;
    if (!p) return;
    // These defaults apply to riders and when the item table has nothing for the weapon in hand.
    float fMinimum = 2.5f, fRecovery = 8.0f, fGrowth = 8.0f;
    bool bLockOnPossible = false, bSeatMode = false;
    char szCode[32] = {};
    if (p->m_nStance == CChar::kStanceRiding) {
        // For a rider, the crosshair shows exactly when the seat yields a weapon code.
        g_bShowCrosshair = Owners::GetSeatWeaponCode(Owners::GetRiddenUnit(p), p->m_nRideSeat, szCode, sizeof szCode);
        if (g_bShowCrosshair && szCode[1] == 'I') bLockOnPossible = bSeatMode = true;
    } else if (const ItemData* pItem = g_ItemTable.GetItem(p->m_nWeaponInHand, 3)) {
        std::snprintf(szCode, sizeof szCode, "%s", pItem->Code);
        if (const ItemWeaponData* pWeapon = pItem->GetWeapon()) {
            fRecovery = WeaponRecoil(*pWeapon) * 16.0f;
            fGrowth = WeaponSpreadGrowth(*pWeapon) * 0.1f;
            // An accuracy of 80 gives 0.2 * 10 + 3 = 5, and 100 gives the smallest value, 3.
            fMinimum = (1.0f - WeaponAccuracy(*pWeapon) * 0.01f) * 10.0f + 3.0f;
        }
        const char cType = szCode[1];
        // strchr also matches the terminating zero, so an empty type letter needs its own test.
        // The letters P, Q, R and S match neither branch and leave the crosshair as it was.
        if (std::strchr("AGUVW", cType) && cType != '\0')
            g_bShowCrosshair = false;
        else if (cType >= 'A' && cType <= 'W' && !std::strchr("PQRS", cType))
            g_bShowCrosshair = true;
        bLockOnPossible = cType == 'K' && g_bZoomed;
    }
    // The crosshair flag above follows whichever soldier is passed in, but lock-on and spread
    // belong to the own soldier only.
    if (pChar != Owners::GetOwnChar()) return;
    if (bLockOnPossible)
        UpdateLockOn(*p, bSeatMode, szCode);
    else
        ResetLockOn();
    if (p->m_nStance != CChar::kStanceRiding && p->m_nStance != CChar::kStanceLadder && g_bUnderWater == 0 && g_pCamera)
        g_fCrosshairSpread += (std::fabs(g_pCamera->m_fRawDx) + std::fabs(g_pCamera->m_fRawDy)) * 0.05f;
    const int nStance = p->m_nStance;
    const float fCap = nStance == CChar::kStanceCrouch ? 24.0f : nStance == CChar::kStanceProne ? 20.0f : 28.0f;
    // With a minimum of 5 the floor is 7 standing, 6 crouched and 5 prone. Only the resting branch
    // below applies it.
    const float fFloor =
        fMinimum * (nStance == CChar::kStanceCrouch ? 1.2f : nStance == CChar::kStanceProne ? 1.0f : 1.4f);
    // A jump widens the spread at twice the rate of moving. In any other state it shrinks towards
    // the floor, and all three branches hold it at the cap.
    if (p->m_nMove == CChar::kMoveJump)
        g_fCrosshairSpread = std::min(fCap, g_fCrosshairSpread + 2.0f * fGrowth * g_fFrameTime);
    else if (p->m_nMove == CChar::kMoveMoving)
        g_fCrosshairSpread = std::min(fCap, g_fCrosshairSpread + fGrowth * g_fFrameTime);
    else
        g_fCrosshairSpread = std::min(fCap, std::max(fFloor, g_fCrosshairSpread - fRecovery * g_fFrameTime));
}

int PickUnitOnScreen(const CVector3& vStart, const CVector3& vEnd, bool bSegment) {
    if (!g_pGameApp) return -1;
    const CChar* pLocal = g_pLocalChar;
    // The unit the local soldier rides is excluded, so it cannot pick itself; -1 matches no unit
    // when on foot.
    const int nOwnUnit = pLocal && pLocal->m_nStance == CChar::kStanceRiding ? Owners::GetRiddenUnit(pLocal) : -1;
    const float fCentreX = static_cast<float>(g_pGameApp->m_d3dsdBackBuffer.Width) * 0.5f;
    const float fCentreY = static_cast<float>(g_pGameApp->m_d3dsdBackBuffer.Height) * 0.5f;
    int nBest = -1;
    float fBest = 0.0f;
    const int nCount = Owners::GetUnitCount();
    for (int nUnit = 0; nUnit < nCount; ++nUnit) {
        const int nKind = Owners::GetUnitKind(nUnit);
        if (nUnit == nOwnUnit || nKind == kUnitExplosion || nKind == kUnitFragment || nKind == kUnitRagdoll)
            continue;
        CVector3 vMin, vMax;
        if (!Owners::GetUnitBox(nUnit, &vMin, &vMax)) continue;
        const CVector3 vCentre = vMin.Add(vMax).Scale(0.5f);
        // With bSegment the aim line must cross the unit's box; otherwise it is enough that the
        // box centre is in the camera frustum.
        if (bSegment ? !SegmentCrossesBox(vStart, vEnd, vMin, vMax) : !g_Frustum.ContainsPoint(vCentre))
            continue;
        float fHit = 0.0f;
        // The trace follows the aim line, not the line to the unit. A hit at 300 rejects a unit
        // whose centre is 400 away, since 90000 is less than 160000; comparing squares avoids a
        // root.
        if (Owners::TraceScene(vStart, vEnd, &fHit) && fHit * fHit < vCentre.Subtract(vStart).LengthSq())
            continue;
        CVector4 vScreen;
        (void)WorldToScreen(&vScreen, g_pGameApp, vCentre);
        const float dx = vScreen.x - fCentreX, dy = vScreen.y - fCentreY;
        const float fSquared = dx * dx + dy * dy;
        // The centre nearest the middle of the screen wins, and a tie keeps the lower index.
        if (nBest < 0 || fSquared < fBest) {
            nBest = nUnit;
            fBest = fSquared;
        }
    }
    return nBest;
}

void SendLockOnWarning(int nUnit, int nMode, const char* szWeaponCode, const CVector3& vPosition) {
    int slots[16];
    // At most 16 riders are warned, the size of the array.
    const int nRiders = Owners::GetUnitRiders(nUnit, slots, 16);
    const ItemData* pItem = szWeaponCode ? g_ItemTable.FindItem(szWeaponCode) : nullptr;
    // An unknown or null code still sends the event, with item -1.
    const int nItem = pItem ? pItem->Index : -1;
    const int nWeaponKind = szWeaponCode && szWeaponCode[0] == 'F' ? 5 : 3;
    for (int i = 0; i < nRiders; ++i) Owners::SendLockOnEvent(slots[i], nMode, nWeaponKind, nItem, vPosition);
}
