// The game camera on the soldier the player looks through: the eye follows the soldier's stance
// with a spring after height changes, the mouse (or a watched soldier's network aim) turns the
// view, the lean tilts it, walking bobs it, a third-person eye stays out of walls, and the local
// soldier's aim ray is written from it. A frame whose view would not be finite keeps the view of
// the frame before. Main thread only.
#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/services/LocalControlValues.h"

float g_fHeadBobPhase = 0.0f;
float g_fWaterSwayPhase = 0.0f;

namespace {

constexpr float kCameraDegrees = 0.017453292f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kEyeEaseRate = 8.0f;
constexpr float kEyeDipDecay = 5.0f;
constexpr float kEyeDipMin = -5.0f;
constexpr float kEyeDipMax = 2.0f;
constexpr float kEyeDipFlip = -0.2f;
constexpr float kAnchorBack = 3.0f;
constexpr float kFirstPersonSetBack = 2.8f;
constexpr float kProneWatchSetBack = 1.0f;
constexpr float kLeanRest = 0.001f;
constexpr float kBobRest = 1e-5f;
constexpr float kSwayRate = 0.2f;
constexpr float kSwayDegrees = 5.0f;
constexpr float kWallGap = 2.0f;
constexpr float kDefaultAspect = 768.0f / 1024.0f;

// The target eye height of a stance: 2 x 20 x 0.8 standing and swimming, 14 x 2 x 0.8 crouched,
// 5.5 x 2 x 0.8 prone; 0 (and no easing) for any other.
float StanceEyeHeight(std::int16_t nStance) {
    switch (nStance) {
        case CChar::kStanceStand:
        case CChar::kStanceSwim:
            return 2.0f * 20.0f * 0.8f;
        case CChar::kStanceCrouch:
            return 14.0f * 2.0f * 0.8f;
        case CChar::kStanceProne:
            return 5.5f * 2.0f * 0.8f;
        default:
            return 0.0f;
    }
}

bool IsFiniteVector(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// v turned about the unit axis by fDegrees.
CVector3 TurnAbout(const CVector3& v, const CVector3& vAxis, float fDegrees) {
    CMatrix4 r;
    r.SetRotationAxis(vAxis, fDegrees * kCameraDegrees);
    return r.TransformNormal(v);
}

// What a camera step changes, to put back when the step's view is not finite.
struct CameraView {
    CVector3 vPosition, vEye, vTarget, vUp, vDirection;
    float fPitch = 0.0f, fYaw = 0.0f, fDistance = 0.0f, fFov = 0.0f;
    CVector3 vAimStart, vAimEnd;
};

CameraView SaveView(const CCamera& cam, const CChar& c) {
    return {cam.m_vPosition, cam.m_vEye,      cam.m_vTarget, cam.m_vUp,     cam.m_vDirection, cam.m_fPitch,
            cam.m_fYaw,      cam.m_fDistance, cam.m_fFov,    c.m_vAimStart, c.m_vAimEnd};
}

// Puts the saved view back when the new one is not finite.
void KeepFiniteView(CCamera& cam, CChar& c, const CameraView& saved) {
    if (IsFiniteVector(cam.m_vEye) && IsFiniteVector(cam.m_vTarget) && IsFiniteVector(cam.m_vDirection) &&
        IsFiniteVector(cam.m_vUp) && IsFiniteVector(c.m_vAimStart) && IsFiniteVector(c.m_vAimEnd))
        return;
    cam.m_vPosition = saved.vPosition;
    cam.m_vEye = saved.vEye;
    cam.m_vTarget = saved.vTarget;
    cam.m_vUp = saved.vUp;
    cam.m_vDirection = saved.vDirection;
    cam.m_fPitch = saved.fPitch;
    cam.m_fYaw = saved.fYaw;
    cam.m_fDistance = saved.fDistance;
    cam.m_fFov = saved.fFov;
    c.m_vAimStart = saved.vAimStart;
    c.m_vAimEnd = saved.vAimEnd;
}

// Steps 3 and 4 of both cameras: the orbit centre behind the head, the first-person set-back and
// the field of view.
void PlaceAtHead(CCamera& cam, CChar& c, float fFirstPersonSetBack, float* pfEyeHeight) {
    CVector3 vAnchor;
    ComputeEyeAnchor(&vAnchor, &c, pfEyeHeight);
    const CVector3 vPosition = vAnchor.Subtract(cam.m_vDirection.Scale(kAnchorBack));
    cam.SetPosition(vPosition.x, vPosition.y, vPosition.z);
    if (c.m_nView == CChar::kViewFirstPerson) cam.m_fDistance = fFirstPersonSetBack;
    cam.m_fFov = g_fFieldOfView * kCameraDegrees;
}

// The mouse turns the orbit; without an input device the view is rebuilt from the angles alone.
void MouseLook(CCamera& cam) {
    if (FAILED(cam.UpdateMouseLook(nullptr, nullptr))) cam.Orbit(0.0f, 0.0f, nullptr);
}

// Steps 6 to 8: lean, the aim ray one and two units ahead of the look-at point, and the eye behind
// the aim ray's rear point at the set-back.
void AimFromView(CCamera& cam, CChar& c, float fEyeHeight) {
    ApplyLeanToCamera(&c, fEyeHeight);
    const CVector3 vTarget = cam.m_vTarget;
    const CVector3 d = cam.m_vDirection;
    c.m_vAimEnd = vTarget.Add(d);
    c.m_vAimStart = vTarget.Add(d.Scale(2.0f));
    cam.m_vTarget = c.m_vAimEnd;
    cam.m_vEye = c.m_vAimEnd.Subtract(d.Scale(cam.GetEyeBack()));
}

// Steps 10 and 11: the wall clip in third person, then the view direction from eye to look-at.
void FinishView(CCamera& cam, const CChar& c) {
    if (c.m_nView == CChar::kViewThirdPerson) ClipThirdPersonCamera();
    cam.m_vDirection = cam.m_vTarget.Subtract(cam.m_vEye).Normalize();
}

float BackBufferAspect() {
    const CRenderer* pRenderer = soldier_list::Renderer();
    if (pRenderer == nullptr || pRenderer->m_d3dsdBackBuffer.Width == 0) return kDefaultAspect;
    return static_cast<float>(pRenderer->m_d3dsdBackBuffer.Height) /
           static_cast<float>(pRenderer->m_d3dsdBackBuffer.Width);
}

}  // namespace

void ComputeEyeAnchor(CVector3* pOut, CChar* pChar, float* pfTargetHeight) {
    CChar& c = *pChar;
    const float dt = g_fFrameTime;
    const float fTarget = StanceEyeHeight(c.m_nStance);
    if (pfTargetHeight != nullptr) *pfTargetHeight = fTarget;
    if (c.m_nStance == CChar::kStanceStand || c.m_nStance == CChar::kStanceCrouch ||
        c.m_nStance == CChar::kStanceProne || c.m_nStance == CChar::kStanceSwim) {
        // A frame longer than an eighth of a second closes the whole gap: with a larger share the
        // eye would swing past its height, and beyond a quarter of a second grow further off with
        // every slow frame.
        const float fShare = std::fmin(kEyeEaseRate * dt, 1.0f);
        c.m_fEyeHeight = (1.0f - fShare) * c.m_fEyeHeight + fShare * fTarget;
    }
    CVector3 vAnchor = c.m_vPos.Add(CVector3(0.0f, c.m_fEyeHeight, 0.0f));

    // The spring after a height change: a rise dips the eye by a fifth, a fall by two fifths; the
    // stored dip flips its sign every frame as it dies away.
    const float dy = c.m_vPos.y - c.m_vPrevPos.y;
    if (dy > 0.0f)
        c.m_fEyeDip += 0.2f * dy;
    else if (dy < 0.0f)
        c.m_fEyeDip += 0.4f * dy;
    const float fDecayed = c.m_fEyeDip - kEyeDipDecay * dt * c.m_fEyeDip;
    c.m_fEyeDip = fDecayed * c.m_fEyeDip < 0.0f ? 0.0f : fDecayed;
    c.m_fEyeDip = std::fmin(std::fmax(c.m_fEyeDip, kEyeDipMin), kEyeDipMax);
    c.m_fEyeDip *= kEyeDipFlip;
    vAnchor.y += c.m_fEyeDip;

    if (c.m_pRagdoll != nullptr) {
        c.m_fEyeDip = 0.0f;
        CVector3 vBody;
        if (c.m_pRagdoll->GetBodyPose(&vBody, nullptr)) vAnchor = vBody;
    }
    *pOut = vAnchor;
}

void ApplyLeanToCamera(const CChar* pChar, float fEyeHeight) {
    if (g_pCamera == nullptr || std::fabs(pChar->m_fLean) <= kLeanRest) return;
    if (pChar->m_nView != CChar::kViewFirstPerson) return;  // the turned view is not written back
    CCamera& cam = *g_pCamera;
    const CVector3 vAxis = cam.m_vTarget.Subtract(cam.m_vEye).Normalize();
    CMatrix4 r;
    r.SetRotationAxis(vAxis, pChar->m_fLean * kCameraDegrees);
    const CVector3 vPivot = cam.m_vTarget.Subtract(CVector3(0.0f, fEyeHeight * 0.5f, 0.0f));
    cam.m_vEye = vPivot.Add(r.TransformNormal(cam.m_vEye.Subtract(vPivot)));
    cam.m_vTarget = vPivot.Add(r.TransformNormal(cam.m_vTarget.Subtract(vPivot)));
    cam.m_vUp = r.TransformNormal(cam.m_vUp);
}

void ApplyHeadBob(const CChar* pChar) {
    if (g_pCamera == nullptr) return;
    CCamera& cam = *g_pCamera;
    const CChar& c = *pChar;
    const float dt = g_fFrameTime;
    const CVector3 vView = cam.m_vTarget.Subtract(cam.m_vEye).Normalize();
    if (g_bUnderWater != 0) {
        g_fWaterSwayPhase += dt * kSwayRate;
        if (g_fWaterSwayPhase >= 1.0f) g_fWaterSwayPhase = 0.0f;
        cam.m_vUp = TurnAbout(cam.m_vUp, vView, std::cos(kTwoPi * g_fWaterSwayPhase) * kSwayDegrees);
        return;
    }
    if (c.m_nStance == CChar::kStanceRiding) return;

    float& fPhase = g_fHeadBobPhase;
    if (c.m_nMove == CChar::kMoveMoving) {
        fPhase += c.m_bSprint != 0 ? dt * 1.5f : dt;
        if (fPhase >= 1.0f) fPhase = 0.0f;
    } else if (fPhase < 0.5f && fPhase > kBobRest) {
        fPhase = std::fmin(fPhase + dt, 0.5f);  // the stride runs out at the middle
    } else if (fPhase > 0.5f) {
        fPhase += dt;
        if (fPhase >= 1.0f) fPhase = 0.0f;
    }
    if (fPhase <= kBobRest) return;
    const bool bSprint = c.m_bSprint != 0;
    const float s = std::sin(kTwoPi * fPhase) * (bSprint ? 0.028f : 0.01f);
    const float v = std::sin(2.0f * kTwoPi * fPhase) * (bSprint ? 0.019f : 0.005f);
    const CVector3& u = cam.m_vUp;
    cam.m_vTarget = cam.m_vTarget.Add(vView.Cross(u).Scale(s)).Add(u.Scale(v));
}

void ClipThirdPersonCamera() {
    if (g_pCamera == nullptr || g_pSceneTree == nullptr) return;
    CCamera& cam = *g_pCamera;
    CSceneHirerachyTree& tree = *g_pSceneTree;
    const CVector3 p = cam.m_vTarget;
    CVector3 e = cam.m_vEye;
    tree.RayTrace(p, e, CSceneHirerachyTree::kRayTriangle);
    if (tree.m_bHit) e = tree.m_vHitPoint.Add(tree.m_vHitNormal.Scale(kWallGap));

    const CVector3 d = p.Subtract(e).Normalize();
    const CVector3 vSide = d.Cross(cam.m_vUp).Normalize();
    const float n = cam.m_fNear;
    const float f = cam.m_fFov;
    const float a = BackBufferAspect();
    const float w = std::tan(f) * n;
    const float h = std::tan(f * a) * n;
    const float fSideSlant = n / std::cos(f);
    const float fUpSlant = n / std::cos(f * a);
    const CVector3 vAhead = d.Scale(n);
    const struct {
        CVector3 o;
        float fSlant;
    } probes[4] = {
        {vAhead.Add(vSide.Scale(w)), fSideSlant},
        {vAhead.Subtract(vSide.Scale(w)), fSideSlant},
        {vAhead.Add(CVector3(0.0f, h, 0.0f)), fUpSlant},
        {vAhead.Subtract(CVector3(0.0f, h, 0.0f)), fUpSlant},
    };
    for (const auto& probe : probes) {
        tree.RayTrace(e, e.Add(probe.o), CSceneHirerachyTree::kRayTriangle);
        if (!tree.m_bHit || !(probe.fSlant > 0.0f)) continue;
        const float t = std::sqrt(tree.m_vHitPoint.Subtract(e).LengthSq());
        e = e.Subtract(probe.o.Scale((probe.fSlant - t) / probe.fSlant));
    }
    cam.m_vEye = e;
}

int UpdateLocalCharCamera(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || g_pCamera == nullptr) return -1;
    CCamera& cam = *g_pCamera;
    CChar& c = *pChar;
    const CameraView saved = SaveView(cam, c);
    const float fKick = ApplyViewKick();
    (void)ControlLocalChar(&c);
    float fEyeHeight = 0.0f;
    PlaceAtHead(cam, c, kFirstPersonSetBack, &fEyeHeight);
    MouseLook(cam);
    AimFromView(cam, c, fEyeHeight);
    ApplyHeadBob(&c);
    FinishView(cam, c);
    cam.m_fPitch -= fKick;
    KeepFiniteView(cam, c, saved);
    return 1;
}

int PlaceCameraAtCharEyes(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || g_pCamera == nullptr) return -1;
    CCamera& cam = *g_pCamera;
    CChar& c = *pChar;
    const CameraView saved = SaveView(cam, c);
    float fEyeHeight = 0.0f;
    PlaceAtHead(cam, c, kFirstPersonSetBack, &fEyeHeight);
    cam.Orbit(0.0f, 0.0f, nullptr);
    AimFromView(cam, c, fEyeHeight);
    FinishView(cam, c);
    KeepFiniteView(cam, c, saved);
    return 1;
}

int UpdateWatchedCharCamera(CChar* pChar) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr || g_pCamera == nullptr) return -1;
    CCamera& cam = *g_pCamera;
    CChar& c = *pChar;
    const CameraView saved = SaveView(cam, c);
    float fEyeHeight = 0.0f;
    PlaceAtHead(cam, c, c.m_nStance == CChar::kStanceProne ? kProneWatchSetBack : kFirstPersonSetBack,
                &fEyeHeight);
    if (c.m_nMove == CChar::kMoveDead) {
        MouseLook(cam);  // a dead soldier's camera looks around freely
    } else {
        // The mouse's reading of the frame is used up and dropped; the view is rebuilt from the
        // soldier's smoothed aim alone.
        DIMOUSESTATE discarded{};
        (void)cam.GetMouseState(&discarded);
        float fPitch = 360.0f - c.m_Smooth.m_vAim.x;
        if (fPitch > 180.0f) fPitch -= 360.0f;
        cam.m_fPitch = fPitch;
        cam.m_fYaw = c.m_Smooth.m_vAim.y - 180.0f;
        cam.Orbit(0.0f, 0.0f, nullptr);
        AimFromView(cam, c, fEyeHeight);
        ApplyHeadBob(&c);
    }
    FinishView(cam, c);
    KeepFiniteView(cam, c, saved);
    return 1;
}
