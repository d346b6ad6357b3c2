// Seat weapons: turning the weapon body by the rider's mouse or toward the aim point, firing
// through the game window, reloading and cooling.
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <cmath>
#include <cstring>

#include "engine/services/GameMessages.h"
#include "models/part/PartModel.h"
#include "physics/records/PhysicMath.h"
#include "physics/records/PhysicPartRecords.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitPose.h"
#include "physics/world/PhysicWorld.h"

namespace {

// Turns a seat's weapon body and runs its two weapons through firing, reloading and cooling.
// SeatWeaponControl changes the axis angles that the turret code later poses, then keeps the
// trigger time and calls Fire for each pressed weapon. Fire checks the weapon's state, sends the
// shot to the window, then charges ammunition or heat and applies recoil. UpdateWeapons refills or
// cools over time. A weapon with a magazine count of zero runs on heat, and m_fProgress is heat
// for that sort but reload progress for the other.
constexpr float kPi = 3.1415927f;
// Radians of turn per unit of mouse movement (pi / 900).
constexpr float kMouseTurn = 0.003490658601125082f;
// An axis's turn rate times the frame time times this is the most it turns in one frame.
constexpr float kTurnScale = 3200.0f;
// A turn toward the aim point smaller than this is not made, so the turret rests.
constexpr float kSmallestAimStep = 0.0009f;
// Magazines this large never run dry.
constexpr std::uint16_t kUnlimitedMagazine = 30000;

CVector3 JointAxis(const CPhysicJointInfo& joint, int nAxis) {
    return CVector3(joint.m_fAxis[nAxis][0], joint.m_fAxis[nAxis][1], joint.m_fAxis[nAxis][2]);
}

float JointStop(const CPhysicJointInfo& joint, int nWord) {
    float f = 0.0f;
    std::memcpy(&f, &joint.m_nWord[nWord], sizeof f);
    return f;
}

// Whole seconds of fTime, in ms: the warm-up and the overheat lock count only full seconds.
std::uint32_t WholeSecondsMs(float fTime) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(fTime)) * 1000u;
}

}  // namespace

// Turns both axes first, then handles both triggers. An axis without a usable joint is skipped
// without stopping the triggers; a seat whose weapon body is not found does nothing at all.
void CPhysicUnit::SeatWeaponControl(const CRideSeatInfo* pSeat, std::int32_t nTurnX, std::int32_t nTurnY,
                                    std::uint32_t nButtons) {
    if (pSeat == nullptr || !Info) return;
    CPhysicBodyInfo* pBody = Info->FindBodyInfo(pSeat->m_szWeaponBody);
    if (pBody == nullptr) return;
    const float fFrame = World != nullptr ? World->m_fFrameTime : 0.0f;
    const float fModelScale = World != nullptr ? World->m_fPartScale2 : 1.0f;
    const float fPositionFactor =
        World != nullptr && World->m_fPartScale != 0.0f ? World->m_fPartScale : 1.0f;
    const std::int32_t nInput[2] = {nTurnX, nTurnY};
    for (int a = 0; a < 2; ++a) {
        CBodyAxisInfo& axis = pBody->m_axis[a];
        if (axis.m_joints.empty()) continue;
        const std::int32_t nJoint = axis.m_joints[0];
        if (nJoint < 0 || nJoint >= static_cast<int>(Joints.size())) continue;
        const CPhysicUnitJoint& joint = *Joints[static_cast<std::size_t>(nJoint)];
        const CPhysicJointInfo& info = *joint.JointInfo;
        const float fOld = axis.m_fAngle;
        // With a turn rate of 0.001 and a frame of 0.02 s the limit is 0.064 radians. Without a
        // world the frame time is 0, so neither way of aiming turns the axis.
        const float fLargest = axis.m_fTurnRate * fFrame * kTurnScale;
        if (ViewMode == 1) {
            if (joint.Child == nullptr || joint.Child->PartInfo == nullptr) continue;
            const CPhysicUnitPart& child = *joint.Child;
            const CMatrix4 pose = PoseRows(child.RenderRotation, child.RenderPosition.x,
                                           child.RenderPosition.y, child.RenderPosition.z);
            CMatrix4 com;
            std::memcpy(com.m, child.PartInfo->m_fUnitMatrix[0], sizeof com.m);
            // The joint's anchor is given in the unit's frame, so undoing the part's rest matrix
            // first brings it into the part's own frame, and the render pose then carries it to
            // the world.
            const CMatrix4 toWorld = com.Inverse().Multiply(pose);
            const CVector4 a4 =
                toWorld.Transform(CVector3(info.m_fPoint1[0], info.m_fPoint1[1], info.m_fPoint1[2]));
            const CVector3 A = CVector3(a4.x, a4.y, a4.z).Scale(fModelScale / fPositionFactor);
            const CVector3 e = pose.TransformNormal(JointAxis(info, 0)).Normalize();
            const CVector3 f = pose.TransformNormal(JointAxis(info, 1)).Normalize();
            const CVector3 g = pose.TransformNormal(JointAxis(info, 2)).Normalize();
            const CVector3 target(pBody->m_fAimTarget[0], pBody->m_fAimTarget[1], pBody->m_fAimTarget[2]);
            // The aim point seen in the plane the axis turns in.
            const CVector3 projected = target.Subtract(e.Scale(target.Subtract(A).Dot(e)));
            const CVector3 d = projected.Subtract(A).Normalize();
            float fDot = d.Dot(g);
            // Rounding can push the dot product of two unit vectors just past 1, where acos would
            // return NaN.
            fDot = fDot < -1.0f ? -1.0f : (fDot > 1.0f ? 1.0f : fDot);
            const float fError = std::acos(fDot);
            float fStep = fLargest < fError ? fLargest : fError;
            // acos gives only the size of the error, from 0 to pi; the side of f on which d lies
            // gives its sign.
            if (d.Dot(f.Negate()) > 0.0f) fStep = -fStep;
            if (std::fabs(fStep) >= kSmallestAimStep) axis.m_fAngle += fStep;
        } else {
            // Ten units of mouse movement ask for about 0.035 radians. The mouse may turn up to
            // one and a half times the limit used for the aim point.
            float fStep = static_cast<float>(nInput[a]) * kMouseTurn;
            const float fCap = fLargest * 1.5f;
            if (fStep > fCap) fStep = fCap;
            if (fStep < -fCap) fStep = -fCap;
            axis.m_fAngle += fStep;
        }
        axis.m_fPreviousAngle = fOld;
        if (info.m_nWord[2] != 0) {
            // Keeps the angle 0.01 inside each stop, so stops of -0.5 and 0.5 allow -0.49 to 0.49.
            const float fLow = JointStop(info, 3) + 0.01f;
            const float fHigh = JointStop(info, 4) - 0.01f;
            if (axis.m_fAngle < fLow) axis.m_fAngle = fLow;
            if (axis.m_fAngle > fHigh) axis.m_fAngle = fHigh;
        } else if (axis.m_fAngle > kPi) {
            axis.m_fAngle = -kPi;
        } else if (axis.m_fAngle < -kPi) {
            axis.m_fAngle = kPi;
        }
    }
    // Cleared on each call, because Fire sets the flag again for a weapon whose trigger is
    // accepted.
    pBody->m_weapon[0].m_bTriggerHeld = 0;
    pBody->m_weapon[1].m_bTriggerHeld = 0;
    const bool bSeat = LocalSeat >= 0 && LocalSeat < kMaxSeats;
    for (int k = 0; k < 2; ++k) {
        CBodyWeaponInfo& w = pBody->m_weapon[k];
        // Each weapon has its own byte of the button word: 0x0001 presses weapon 0 and 0x0100
        // presses weapon 1.
        const std::uint32_t nPressed = (nButtons >> (8 * k)) & 0xFFu;
        if (nPressed != 0 && bSeat && Seats[LocalSeat].Weapons[k].MayFire) {
            // Heat exactly 1.0 means overheated.
            if (w.m_nMagazineCount == 0 && w.m_fProgress == 1.0f)
                w.m_fTriggerHeldTime = 0.0f;
            else
                w.m_fTriggerHeldTime += fFrame;
            (void)Fire(k);
        } else {
            w.m_fTriggerHeldTime = 0.0f;
        }
    }
}

// Returns true only when a shot was made. The order matters: an empty or overheated weapon does
// not count as triggered, while one still warming up or waiting for its interval does.
bool CPhysicUnit::Fire(int nWeapon) {
    if (nWeapon != 0 && nWeapon != 1) return false;
    const DWORD nNow = timeGetTime();
    CPhysicBodyInfo* pBody = GetSeatBody(-1);
    if (pBody == nullptr) return false;
    CBodyWeaponInfo& w = pBody->m_weapon[nWeapon];
    const bool bHeatWeapon = w.m_nMagazineCount == 0;
    if (w.m_nShotsLeft == 0) return false;
    if (bHeatWeapon && w.m_fProgress == 1.0f) return false;
    w.m_bTriggerHeld = 1;
    if (w.m_nWarmUpTime != 0 && WholeSecondsMs(w.m_fTriggerHeldTime) < w.m_nWarmUpTime) return false;
    // Zero means there is no earlier shot to wait for, and a finished reload sets it back to zero.
    // The unsigned difference stays right when timeGetTime wraps round.
    if (w.m_nLastShotTime != 0 && nNow - w.m_nLastShotTime < w.m_nFireInterval) return false;
    w.m_nLastShotTime = nNow;
    // The window procedure makes the shot, its effects and its sound before this continues.
    if (World != nullptr)
        (void)SendMessageA(World->m_hWnd, WM_UNIT_WEAPON_FIRE, reinterpret_cast<WPARAM>(this),
                           static_cast<LPARAM>(nWeapon));
    if (World == nullptr || World->m_bNoAmmoUse == 0) {
        // An unlimited magazine flips between two counts, 30000 to 30001 and back, so the number
        // still changes with each shot but never reaches zero.
        if (w.m_nMagazineSize >= kUnlimitedMagazine)
            w.m_nShotsLeft = static_cast<std::uint16_t>((w.m_nShotsLeft & 1u) != 0 ? w.m_nShotsLeft - 1
                                                                                   : w.m_nShotsLeft + 1);
        else
            --w.m_nShotsLeft;
        if (bHeatWeapon) {
            w.m_fProgress += w.m_fHeatPerShot;
            // Heat is capped to exactly 1.0 because the overheat tests compare for equality: 0.95
            // plus 0.1 must end as 1.0, not 1.05.
            if (w.m_fProgress > 1.0f) w.m_fProgress = 1.0f;
            if (w.m_fProgress == 1.0f) w.m_fOverheatTimer = 0.0f;
        }
    }
    pBody->m_nFired = static_cast<std::uint8_t>(pBody->m_nFired | (1u << nWeapon));

    int nPart = -1;
    const CPhysicUnitPart* pUnitBody = GetBodyPart();
    const CMeshNode* pRecoil =
        w.m_szRecoilNode[0] != '\0' ? FindSeatNode(w.m_szRecoilNode, &nPart, pBody) : nullptr;
    if (pRecoil != nullptr && pUnitBody != nullptr && pUnitBody->Body != nullptr) {
        const CPhysicUnitPart& part = *Parts[static_cast<std::size_t>(nPart)];
        if (part.Body != nullptr) {
            CMatrix4 com;
            std::memcpy(com.m, part.PartInfo->m_fUnitMatrix[0], sizeof com.m);
            CMatrix4 body;
            BodyToMatrix(body, part.Body);
            const CMatrix4 W = ToWorldMatrix(NodeMatrix(nPart, pRecoil), com).Multiply(body);
            // Recoil pushes against the node's x axis. The force goes to the unit's main body at
            // the node's position, so an off-centre gun also rocks the vehicle, and ODE holds it
            // until the next world step.
            CVector3 dir = CVector3(W.m[0][0], W.m[0][1], W.m[0][2]).Negate().Normalize();
            dir = dir.Scale(w.m_fRecoilForce);
            dBodyAddForceAtPos(pUnitBody->Body, dir.x, dir.y, dir.z, W.m[3][0], W.m[3][1], W.m[3][2]);
        }
    }
    // The gun's own animation (barrel kick), for the primary weapon of anything but an aeroplane.
    if (nWeapon == 0 && !w.m_muzzleNodes.empty() && Kind != kUnitAirplane) {
        nPart = -1;
        if (FindSeatNode(w.m_muzzleNodes[0].get(), &nPart, pBody) != nullptr) {
            CPhysicUnitPart& part = *Parts[static_cast<std::size_t>(nPart)];
            if (part.ThirdPersonModel) (void)part.ThirdPersonModel->PlayAnimation(1, 0);
            if (part.FirstPersonModel) (void)part.FirstPersonModel->PlayAnimation(1, 0);
        }
    }
    return true;
}

// Uses time since the last shot for reloading but summed frame times for the overheat lock.
void CPhysicUnit::UpdateWeapons() {
    const DWORD nNow = timeGetTime();
    const float fFrame = World != nullptr ? World->m_fFrameTime : 0.0f;
    for (int i = 0; i < GetNumRide(); ++i) {
        CPhysicBodyInfo* pBody = GetSeatBody(i);
        if (pBody == nullptr) continue;
        for (CBodyWeaponInfo& w : pBody->m_weapon) {
            if (w.m_nMagazineCount != 0) {
                if (w.m_nMagazinesLeft == 0 || w.m_nShotsLeft != 0) continue;
                const DWORD nSince = nNow - w.m_nLastShotTime;
                if (nSince >= w.m_nReloadTime) {
                    // A reload starts only from an empty magazine and uses up one spare. Clearing
                    // the last shot time lets the first new round go without waiting for the fire
                    // interval.
                    w.m_nShotsLeft = w.m_nMagazineSize;
                    --w.m_nMagazinesLeft;
                    w.m_fProgress = 0.0f;
                    w.m_nLastShotTime = 0;
                } else if (w.m_nReloadTime != 0) {
                    // 500 ms into a reload of 2000 ms gives 0.25.
                    w.m_fProgress = static_cast<float>(nSince) / static_cast<float>(w.m_nReloadTime);
                }
            } else {
                if (w.m_fProgress == 1.0f) {
                    w.m_fOverheatTimer += fFrame;
                    // While the lock lasts the heat stays at 1.0 and Fire refuses. Once it has
                    // passed, cooling takes the heat below 1.0 and the weapon can shoot again.
                    if (WholeSecondsMs(w.m_fOverheatTimer) < w.m_nOverheatLockTime) continue;
                }
                w.m_fProgress -= fFrame * w.m_fCoolingRate;
                if (w.m_fProgress < 0.0f) w.m_fProgress = 0.0f;
            }
        }
    }
}
