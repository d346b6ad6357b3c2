/*
 * Advances swinging angles and turns the camera by them. ApplyCameraShake steps the vibration and
 * then every queued impulse, and each offers its angle to the slot of its kind, where the greatest
 * strength wins. Only the winning angles reach the camera, in order of kind, so sources of one
 * kind do not add up while different kinds combine. The camera is changed in place, so it must be
 * placed afresh before each call or the turns pile up.
 */
#include "game/world/CameraShake.h"

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"

#include <kv/crt/Rand.h>

#include <cmath>

std::vector<CameraShake> g_CameraShakes;
CameraVibration g_CameraVibration;

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr float kNoShake = 0.00001f;

bool IsShakeKind(int kind) {
    return kind >= 0 && kind < kCameraShakeKinds;
}

// z first, then y, then x: the order the draws are taken in decides which axis a seed gives.
CVector3 RandomAxis() {
    CVector3 v;
    v.z = static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX) - 0.5f;
    v.y = static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX) - 0.5f;
    v.x = static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX) - 0.5f;
    return v.Normalize();
}

// Keeps the swing within plus or minus its limit; at each turn the swing reverses and picks a
// new axis for kind 3.
void Swing(float& phase, float& rate, float fLimit, CVector3& axis) {
    // Past the limit the angle is set back onto it: phase 2.3 with limit 2 and rate 30 becomes
    // phase 2 and rate -30. The limit must not be negative, which is why strengths are stored as
    // absolute values.
    if (std::fabs(phase) <= fLimit) return;
    if (phase > 0.0f)
        phase = fLimit;
    else if (phase < 0.0f)
        phase = -fLimit;
    rate = -rate;
    // Drawn at the turn of a source of any kind, so every turn uses up three random numbers,
    // though only kind 3 reads the axis.
    axis = RandomAxis();
}

struct ShakeSlot {
    float strength = 0.0f;
    float value = 0.0f;
    CVector3 axis{0.0f, 1.0f, 0.0f};
};

// The stronger source takes the slot; on a tie the one offered first keeps it.
void Offer(ShakeSlot& slot, float fStrength, float fValue, const CVector3& axis) {
    // Strength decides, not the current angle: strength 3 at 0.1 degrees beats strength 2 at 2
    // degrees. A source of strength 0 never takes a slot.
    if (slot.strength < fStrength) {
        slot.strength = fStrength;
        slot.value = fValue;
        slot.axis = axis;
    }
}

CVector3 Rotate(const CVector3& v, const CVector3& axis, float fDegrees) {
    CMatrix4 m;
    m.SetRotationAxis(axis, fDegrees * kDegreesToRadians);
    return m.TransformNormal(v);
}

}  // namespace

int AddCameraShake(int kind, float strength, float rate, float lifetime, float decay, float phase) {
    if (!IsShakeKind(kind)) return 0;
    // Reserves only before the first allocation; clearing the vector keeps its capacity.
    if (g_CameraShakes.capacity() == 0) g_CameraShakes.reserve(32);
    CameraShake shake;
    shake.kind = kind;
    shake.strength = std::fabs(strength);
    shake.rate = rate;
    shake.lifetime = lifetime;
    shake.decay = decay;
    shake.phase = phase;
    g_CameraShakes.push_back(shake);
    return 1;
}

int SetCameraVibration(int kind, float amplitude, float rate, float fPhaseStep) {
    if (kind != -1 && !IsShakeKind(kind)) return 0;
    g_CameraVibration.kind = kind;
    g_CameraVibration.amplitude = std::fabs(amplitude);
    g_CameraVibration.rate = rate;
    // Added rather than assigned, so a caller that sets the vibration every frame does not restart
    // its swing.
    g_CameraVibration.phase += fPhaseStep;
    return 1;
}

void ClearCameraShake() {
    g_CameraShakes.clear();
    g_CameraVibration = CameraVibration{};
}

int ApplyCameraShake(float dt, CCamera* pCamera) {
    ShakeSlot slots[kCameraShakeKinds];

    CameraVibration& vib = g_CameraVibration;
    if (vib.amplitude > kNoShake && IsShakeKind(vib.kind)) {
        vib.phase += vib.rate * dt;
        Swing(vib.phase, vib.rate, vib.amplitude, vib.axis);
        Offer(slots[vib.kind], vib.amplitude, vib.phase, vib.axis);
    }

    for (std::size_t i = 0; i < g_CameraShakes.size();) {
        CameraShake& s = g_CameraShakes[i];
        // With dt 0.02 and decay 2 the factor is 0.96, so strength 5 falls to 4.8. Rate shrinks
        // alike, before the phase moves.
        const float k = 1.0f - dt * s.decay;
        s.rate *= k;
        s.strength *= k;
        s.phase += s.rate * dt;
        Swing(s.phase, s.rate, s.strength, s.axis);
        if (IsShakeKind(s.kind)) Offer(slots[s.kind], s.strength, s.phase, s.axis);
        // Counted down after the offer, so an impulse still shakes the view in the frame it
        // expires.
        s.lifetime -= dt;
        // Erasing moves the next impulse to index i, so i stays put; s must not be used after
        // this.
        if (s.lifetime < 0.0f)
            g_CameraShakes.erase(g_CameraShakes.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }

    if (!pCamera) return 0;
    const CVector3 eye = pCamera->m_vEye;
    // Taken once, before any turn, so the roll is about the unshaken view direction.
    const CVector3 viewDir = pCamera->m_vTarget.Subtract(eye).Normalize();
    for (int kind = 0; kind < kCameraShakeKinds; ++kind) {
        const ShakeSlot& slot = slots[kind];
        if (std::fabs(slot.value) <= kNoShake) continue;
        // Read again for each kind, so yaw starts from the target that pitch has already moved.
        const CVector3 toTarget = pCamera->m_vTarget.Subtract(eye);
        switch (kind) {
            case 0:
                pCamera->m_vUp = Rotate(pCamera->m_vUp, viewDir, slot.value);
                break;
            case 1: {
                // Uses the up vector as the roll left it, so pitch follows the tilted view.
                const CVector3 right = viewDir.Cross(pCamera->m_vUp);
                pCamera->m_vTarget = eye.Add(Rotate(toTarget, right, slot.value));
                break;
            }
            case 2:
                pCamera->m_vTarget = eye.Add(Rotate(toTarget, pCamera->m_vUp, slot.value));
                break;
            case 3:
                pCamera->m_vTarget = eye.Add(Rotate(toTarget, slot.axis, slot.value));
                break;
            default:
                break;  // kinds 4 and 5 move nothing
        }
    }
    return 1;
}
