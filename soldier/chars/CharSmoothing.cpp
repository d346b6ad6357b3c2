#include "soldier/chars/Char.h"

#include <algorithm>
#include <cmath>

#include "engine/services/GameGlobals.h"
#include "soldier/chars/AngleMath.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/SoldierThread.h"

using CharAngles::LerpAngle;
using CharAngles::WrapAngle360;

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// Advances a smoothing timer and gives the fraction of the way done; a smoothing time that is not
// above 0 reaches the target at once.
float StepTimer(float& fTimer, float dt, float fSmoothTime) {
    if (!(fSmoothTime > 0.0f)) {
        fTimer = 0.0f;
        return 1.0f;
    }
    fTimer = std::min(fTimer + dt, fSmoothTime);
    return fTimer / fSmoothTime;
}

// Sets the field, or, while the soldier is smoothed, starts a smoothing step from it to the value.
void StartStep(const CCharNetSmooth& smooth, float& fField, float fValue, float& fTimer, float& fFrom,
               float& fTo) {
    if (smooth.m_bNetSmooth == 0) {
        fField = fValue;
        return;
    }
    fTimer = 0.0f;
    fFrom = fField;
    fTo = fValue;
}

}  // namespace

void CChar::SetYaw(float fYaw) {
    m_fYaw = WrapAngle360(fYaw);
}

void CChar::SetPitch(float fPitch) {
    StartStep(m_Smooth, m_fPitch, fPitch, m_Smooth.m_fPitchTimer, m_Smooth.m_fPitchFrom, m_Smooth.m_fPitchTo);
}

void CChar::SetLean(float fLean) {
    StartStep(m_Smooth, m_fLean, fLean, m_Smooth.m_fLeanTimer, m_Smooth.m_fLeanFrom, m_Smooth.m_fLeanTo);
}

void CChar::SetLegYaw(float fLegYaw) {
    m_fLegYawTarget = fLegYaw;
}

void CChar::SetModelRotation(float x, float y, float z) {
    m_vModelRot = {x, y, z};
    if (m_pModel != nullptr) m_pModel->SetRotation(m_vModelRot);
}

void CChar::SetNetSmoothTime(float fTime) {
    m_Smooth.m_fSmoothTime = fTime;
}

void CChar::SetNetPosition(float x, float y, float z) {
    m_Smooth.m_fPosTimer = 0.0f;
    m_Smooth.m_vPosFrom = m_vPos;
    m_Smooth.m_vPosTo = {x, y, z};
}

void CChar::SetNetRotation(float x, float fYaw, float z) {
    m_Smooth.m_fRotTimer = 0.0f;
    m_Smooth.m_vRotFrom = {0.0f, m_fYaw, 0.0f};
    m_Smooth.m_vRotTo = {x, fYaw, z};
}

void CChar::SetNetAim(float x, float y, float z) {
    if (m_Smooth.m_bNetSmooth == 0) return;
    // The length arrives from peers; the request sender still writes its NaN marker there.
    if (!std::isfinite(z) || !(z > 0.0f)) z = 1.0f;
    m_Smooth.m_fAimTimer = 0.0f;
    m_Smooth.m_vAimFrom = m_Smooth.m_vAim;
    m_Smooth.m_vAimTo = {x, y, z};
}

int CChar::UpdateNetSmoothing(float dt) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (m_Smooth.m_bNetSmooth == 0) return 0;
    CCharNetSmooth& s = m_Smooth;
    const float fTime = s.m_fSmoothTime;

    float f = StepTimer(s.m_fPosTimer, dt, fTime);
    m_vPrevPos = m_vPos;
    // Weighted on both ends, so that the target is reached exactly.
    const CVector3 vPos = s.m_vPosFrom.Scale(1.0f - f).Add(s.m_vPosTo.Scale(f));
    (void)SetPosition(vPos.x, vPos.y, vPos.z);

    f = StepTimer(s.m_fRotTimer, dt, fTime);
    SetYaw(LerpAngle(s.m_vRotFrom.y, s.m_vRotTo.y, f));

    f = StepTimer(s.m_fPitchTimer, dt, fTime);
    m_fPitch = (1.0f - f) * s.m_fPitchFrom + f * s.m_fPitchTo;
    f = StepTimer(s.m_fLeanTimer, dt, fTime);
    m_fLean = (1.0f - f) * s.m_fLeanFrom + f * s.m_fLeanTo;

    f = StepTimer(s.m_fAimTimer, dt, fTime);
    s.m_vAim.x = LerpAngle(s.m_vAimFrom.x, s.m_vAimTo.x, f);
    s.m_vAim.y = LerpAngle(s.m_vAimFrom.y, s.m_vAimTo.y, f);
    s.m_vAim.z = (1.0f - f) * s.m_vAimFrom.z + f * s.m_vAimTo.z;

    // The aim ray: its front point is the eye, its rear point lies one aim length behind it, so a
    // remote soldier's shots start behind its eye by the sender's length.
    const float v = (s.m_vAim.x - 90.0f) * kDegrees;
    const float h = -s.m_vAim.y * kDegrees;
    const CVector3 d{std::sin(h) * std::sin(v), std::cos(v), std::sin(v) * std::cos(h)};
    m_vAimStart = m_vPos.Add({0.0f, m_fEyeHeight + m_fEyeDip, 0.0f});
    m_vAimEnd = m_vAimStart.Subtract(d.Scale(s.m_vAim.z));
    return 1;
}

int CChar::SetPosition(float x, float y, float z) {
    m_vPrevPos = m_vPos;
    m_vPos = {x, y, z};
    if (g_fFrameTime == 0.0f) return 0;
    if (std::fabs(g_fFrameTime) < 1e-6f)
        m_vVelocity = {};
    else
        m_vVelocity = m_vPos.Subtract(m_vPrevPos).Scale(1.0f / g_fFrameTime);
    if (m_pModel != nullptr) m_pModel->SetPosition(m_vPos);
    return 1;
}
