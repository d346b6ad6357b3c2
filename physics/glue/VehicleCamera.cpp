/*
 * Places the camera for the unit the local player rides, once per call, from inside the seat, on a
 * mouse-driven orbit, trailing behind or only turned towards the body. UpdateCameraForPhysicUnit
 * picks the view by mode and afterwards turns the ordinary camera's yaw to match. Orbit and
 * trailing view share KeepEyeClear, which pulls the eye in front of obstacles. g_vCameraEye
 * carries the eye from frame to frame and between modes, so the trailing view glides on from where
 * another view left it. The orbit view also hands the seat's turret its aim point.
 */
#include "physics/glue/VehicleCamera.h"

#include <algorithm>
#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "physics/glue/Tables.h"
#include "physics/glue/UnitTrace.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitPose.h"
#include "physics/world/PhysicWorld.h"

// 0 is the view from the seat, 1 the orbit (aircraft get the seat view instead), 2 the trailing
// view, and 3 only aims at the body. Other values leave eye and target alone.
std::int32_t g_nVehicleCameraMode = 1;
// Both orbit angles are in degrees. The pitch is held between -30 and 80, while the yaw runs on
// without wrapping.
float g_fVehicleCameraPitch = 0.0f;
float g_fVehicleCameraYaw = 0.0f;
CVector3 g_vCameraEye;

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kNearSq = 25.0f;  // the eye keeps 5 units from the target and from a hit

// The unit's camera settings, with their defaults when the unit has no info block.
struct CameraSettings {
    // In milliseconds, unlike the frame time it is compared with, which is in seconds.
    float fLagTime = 900.0f;
    CVector3 vChaseOffset{100.0f, 300.0f, 0.0f};
    float fSpeedScale = 50.0f;
    float fOrbitDistance = 10.0f;
    float fPivotHeight = 10.0f;
    CVector3 vPivotOffset{60.0f, 0.0f, 0.0f};
};

CameraSettings SettingsOf(const CPhysicUnit& unit) {
    CameraSettings s;
    // The defaults apply only when the whole info block is absent; with one, even its zeros are
    // taken over, so users of these values must cope with 0.
    if (!unit.Info) return s;
    const CPhysicInfo& info = *unit.Info;
    s.fLagTime = info.m_fExtraScalar2;
    s.vChaseOffset = CVector3(info.m_vExtraVector1[0], info.m_vExtraVector1[1], info.m_vExtraVector1[2]);
    s.fSpeedScale = info.m_fExtraScalar3;
    s.fOrbitDistance = info.m_fExtraScalar4;
    s.fPivotHeight = info.m_fExtraScalar5;
    s.vPivotOffset = CVector3(info.m_vExtraVector2[0], info.m_vExtraVector2[1], info.m_vExtraVector2[2]);
    return s;
}

// The body-frame vector carried into world space by the body's orientation. The rows form, as
// the unit's own matrices: the engine's SetRotationQuaternion would turn a row vector backwards.
CVector3 Rotate(const CQuaternion& q, const CVector3& v) {
    return RotationRows(q).TransformNormal(v);
}

void SetEye(CCamera& camera, const CVector3& v) {
    camera.SetEye(v.x, v.y, v.z);
}

void SetTargetAndPosition(CCamera& camera, const CVector3& v) {
    camera.SetTarget(v.x, v.y, v.z);
    camera.SetPosition(v.x, v.y, v.z);
}

void FirstPersonView(CCamera& camera, const CPhysicUnit& unit, int nSeat, const CRideSeatInfo* pSeat,
                     const CPhysicBodyInfo* pBody) {
    if (pSeat == nullptr || pSeat->m_szSeatNode[0] == '\0') return;
    CMatrix4 m;
    if (!unit.GetSeatMatrix(m, nSeat)) return;
    const CVector3 vEye(m.m[3][0], m.m[3][1], m.m[3][2]);
    // Head look is for passengers: the seat must have a body whose two axes move no joints, and
    // must not steer the vehicle. In other seats the view follows the seat matrix alone.
    if (pBody != nullptr && pBody->m_axis[0].m_joints.empty() && pBody->m_axis[1].m_joints.empty() &&
        pSeat->m_nControlsVehicle == 0) {
        // Head look: the camera's direction field holds the two head angles.
        CVector3 angle = camera.m_vDirection;
        // Both angles are in radians, about 48 degrees to either side and 40 up or down; 100 units
        // of mouse travel turn the head by 0.1.
        angle.x = std::clamp(angle.x + camera.m_fSmoothedDx * 0.001f, -0.84f, 0.84f);
        angle.y = std::clamp(angle.y + camera.m_fSmoothedDy * 0.001f, -0.7f, 0.7f);
        camera.SetDirection(angle.x, angle.y, angle.z);
        // The eye position was read above, so only the rotation is needed from here on.
        m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
        CMatrix4 look;
        look.SetRotationEuler(CVector3(0.0f, angle.y, angle.x));
        m = look.Multiply(m);
    }
    const CVector3 vForward(m.m[0][0], m.m[0][1], m.m[0][2]);
    // The seat matrix's third row points down, hence the negation.
    const CVector3 vUp = CVector3(m.m[2][0], m.m[2][1], m.m[2][2]).Normalize().Negate();
    SetTargetAndPosition(camera, vEye.Add(vForward));
    SetEye(camera, vEye);
    camera.SetUp(vUp.x, vUp.y, vUp.z);
    g_vCameraEye = vEye;
}

// Pulls the eye in front of what lies between it and the target; false when the view is blocked
// closer than 5 units to the target (the eye is then left where it was).
bool KeepEyeClear(CCamera& camera) {
    const CVector3 vTarget = camera.m_vTarget;
    CVector3 vEye = camera.m_vEye;
    if (vTarget.Subtract(vEye).LengthSq() <= kNearSq) return false;
    // Points from the eye to the target, so adding a multiple of it moves the eye inward. With the
    // target 30 away and a hit 20 from it, the eye ends up 15 from the target.
    const CVector3 vDir = vTarget.Subtract(vEye).Normalize();
    if (g_pSceneTree != nullptr) {
        g_pSceneTree->RayTrace(vTarget, vEye, CSceneHirerachyTree::kRayTriangle);
        if (g_pSceneTree->m_bHit) {
            const CVector3 vHit = g_pSceneTree->m_vHitPoint;
            if (vTarget.Subtract(vHit).LengthSq() <= kNearSq) return false;
            // The local eye is updated too, so that the second trace covers only the stretch the
            // level left open.
            vEye = vHit.Add(vDir.Scale(5.0f));
            SetEye(camera, vEye);
        }
    }
    CVector3 vHit;
    std::int32_t nSoldier = -1;
    std::int32_t nUnit = -1;
    // Adds soldiers and other units to the test; the ridden unit is skipped, otherwise it would
    // block its own camera.
    if (Physic::TraceSegment(&vTarget, &vEye, &vHit, &nSoldier, &nUnit) >= 0) {
        if (vTarget.Subtract(vHit).LengthSq() <= kNearSq) return false;
        SetEye(camera, vHit.Add(vDir.Scale(5.0f)));
    }
    return true;
}

void OrbitView(CCamera& camera, const CPhysicUnit& unit, CPhysicBodyInfo* pBody) {
    const CameraSettings s = SettingsOf(unit);
    camera.m_fDistance = s.fOrbitDistance;
    CQuaternion q;
    if (!unit.GetBodyPose(nullptr, &q)) q = CQuaternion();
    const CPhysicUnitPart* pBodyPart = unit.GetBodyPart();
    const CVector3 vBase = pBodyPart != nullptr ? CVector3(pBodyPart->RenderMatrix.m[3][0],
                                                           pBodyPart->RenderMatrix.m[3][1],
                                                           pBodyPart->RenderMatrix.m[3][2])
                                                : CVector3();
    CVector3 vPivot = vBase.Add(Rotate(q, s.vPivotOffset));
    // Added in world space after the rotation, so the pivot stays above the unit however it tilts.
    vPivot.y += s.fPivotHeight;
    const float fSpeed = std::max(unit.GetSpeed(), 0.0f);
    const float fRatio = s.fSpeedScale != 0.0f ? fSpeed / s.fSpeedScale : 0.0f;
    // The distance grows with the square of the speed: at a distance of 10 and a scale of 50, a
    // speed of 25 gives 12.5 and a speed of 50 gives 20. A scale of 0 turns the effect off.
    const float D = s.fOrbitDistance * (1.0f + fRatio * fRatio);

    g_fVehicleCameraPitch = std::clamp(g_fVehicleCameraPitch + camera.m_fSmoothedDy * 0.1f, -30.0f, 80.0f);
    g_fVehicleCameraYaw -= camera.m_fSmoothedDx * 0.1f;
    const float p = g_fVehicleCameraPitch * kDegToRad;
    const float y = g_fVehicleCameraYaw * kDegToRad;
    // Above the horizon the eye rises; below it the eye stays at pivot height and the target rises.
    const CVector3 vEye(vPivot.x + std::sin(y) * std::cos(p) * D, vPivot.y + std::max(std::sin(p), 0.0f) * D,
                        vPivot.z - std::cos(y) * std::cos(p) * D);
    // At a pitch of -30 and a distance of 10 the target rises by 5 while the eye stays level,
    // about 8.7 away horizontally.
    const CVector3 vTarget(vPivot.x, vPivot.y + std::max(-std::sin(p), 0.0f) * D, vPivot.z);
    SetEye(camera, vEye);
    SetTargetAndPosition(camera, vTarget);
    // When the view is blocked close to the target, the remembered eye and the turret's aim point
    // keep their previous values.
    if (!KeepEyeClear(camera)) return;
    g_vCameraEye = camera.m_vEye;
    if (pBody == nullptr) return;

    // The point the seat's turret aims at: the first thing along the view beyond the target.
    const CVector3 vDir = vTarget.Subtract(camera.m_vEye).Normalize();
    // With nothing in the way, the turret aims at this far point.
    CVector3 vAim = vTarget.Add(vDir.Scale(60000.0f));
    if (g_pSceneTree != nullptr) {
        g_pSceneTree->RayTrace(vTarget, vAim, CSceneHirerachyTree::kRayTriangle);
        if (g_pSceneTree->m_bHit) vAim = g_pSceneTree->m_vHitPoint;
    }
    CVector3 vHit;
    std::int32_t nSoldier = -1;
    std::int32_t nUnit = -1;
    // The segment already ends at the level hit, so a soldier or unit replaces it only when
    // nearer.
    if (Physic::TraceSegment(&vTarget, &vAim, &vHit, &nSoldier, &nUnit) >= 0) vAim = vHit;
    pBody->m_fAimTarget[0] = vAim.x;
    pBody->m_fAimTarget[1] = vAim.y;
    pBody->m_fAimTarget[2] = vAim.z;
}

void LaggingView(CCamera& camera, const CPhysicUnit& unit, float fFrameSeconds) {
    const CameraSettings s = SettingsOf(unit);
    // The share of the remaining gap closed in this frame: 16 ms with a lag of 900 gives about
    // 0.018. The clamp stops a long frame from overshooting, and a lag of 0 or less jumps straight
    // to the goal.
    const float t = s.fLagTime > 0.0f ? std::clamp(fFrameSeconds * 1000.0f / s.fLagTime, 0.0f, 1.0f) : 1.0f;
    CVector3 vBody;
    CQuaternion q;
    if (!unit.GetBodyPose(&vBody, &q)) {
        vBody = CVector3();
        q = CQuaternion();
    }
    const CVector3 vGoal = vBody.Add(Rotate(q, s.vChaseOffset));
    g_vCameraEye = g_vCameraEye.Add(vGoal.Subtract(g_vCameraEye).Scale(t));
    SetEye(camera, g_vCameraEye);
    SetTargetAndPosition(camera, vBody);
    // Corrects only the camera's eye. g_vCameraEye keeps the unobstructed position, so the glide
    // is not disturbed by passing obstacles.
    KeepEyeClear(camera);
}

// The camera's own orbit takes over from where this view looks.
void AlignOrbit(CCamera& camera) {
    const CVector3 d =
        CVector3(camera.m_vTarget.x - camera.m_vEye.x, 0.0f, camera.m_vTarget.z - camera.m_vEye.z).Normalize();
    // The clamp keeps rounding in the normalised vector from pushing acos outside its domain,
    // which would give NaN.
    const float a = std::acos(std::clamp(-d.z, -1.0f, 1.0f)) * kRadToDeg;
    // Yaw runs from 180 to 540: looking along -z gives 180, +x gives 270, +z gives 360 and -x
    // gives 450.
    camera.m_fYaw = d.x >= 0.0f ? a + 180.0f : 540.0f - a;
    camera.m_fPitch = 0.0f;
}

}  // namespace

std::int32_t Physic::UpdateCameraForPhysicUnit() {
    CharGlue::CharView soldier;
    if (g_pPhysicWorld == nullptr || g_pCamera == nullptr || g_pLocalRideUnit == nullptr ||
        !CharGlue::GetCharView(g_pLocalChar, &soldier))
        return 0;
    CProfilerScope profile("Physic::UpdateCameraForPhysicUnit");
    CCamera& camera = *g_pCamera;
    (void)camera.UpdateMouseLook(nullptr, nullptr);
    CPhysicUnit& unit = *g_pLocalRideUnit;
    const int nSeat = soldier.nSeat;
    // Seat and body may both be null; the views test for that themselves.
    const CRideSeatInfo* pSeat = unit.GetRideSeat(nSeat);
    CPhysicBodyInfo* pBody = unit.GetSeatBody(nSeat);
    const int nMode = g_nVehicleCameraMode;
    if (nMode == 0 || (nMode == 1 && IsAircraftUnit(&unit))) {
        FirstPersonView(camera, unit, nSeat, pSeat, pBody);
    } else if (nMode == 1) {
        OrbitView(camera, unit, pBody);
    } else if (nMode == 2) {
        const CRenderer* pApp = g_pPhysicWorld->m_pApp;
        LaggingView(camera, unit, pApp != nullptr ? pApp->m_fElapsedTime : g_fFrameTime);
    } else if (nMode == 3) {
        CVector3 vBody;
        if (!unit.GetBodyPose(&vBody, nullptr)) vBody = CVector3();
        // The eye is not moved in this mode, so the camera stays put and watches the unit.
        SetTargetAndPosition(camera, vBody);
    }
    // Done after every mode, since it reads the final eye and target.
    AlignOrbit(camera);
    return 1;
}
