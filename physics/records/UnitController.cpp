/*
 * Turns one frame's keyboard and mouse record into motion of a three-axis value. SetInput picks
 * the input that belongs to the controller's kind, and Update moves the value in one of four ways:
 * free running, mouse-driven, at a fixed velocity or with an accelerated one. Outside free mode
 * Update clears the input, so SetInput must come before each Update that is to react to it.
 * ReadBlock loads the limits, rates, kind and mode flags.
 */
#include "physics/records/UnitController.h"

#include <cmath>
#include <cstdio>

#include "physics/records/RecordStream.h"

namespace {

// Stops at 0 instead of crossing it: 0.05 with a step of 0.2 gives 0, not -0.15. A negative fStep
// would push the value away from 0.
float ReturnTowardsZero(float fValue, float fStep) {
    if (fValue > 0.0f) return fValue - fStep > 0.0f ? fValue - fStep : 0.0f;
    if (fValue < 0.0f) return fValue + fStep < 0.0f ? fValue + fStep : 0.0f;
    return 0.0f;
}

float Clamp(float f, float fLow, float fHigh) {
    if (f < fLow) return fLow;
    if (f > fHigh) return fHigh;
    return f;
}

}  // namespace

std::int32_t ControlInputOfKind(const UnitControlInput& control, std::int32_t nKind) {
    switch (nKind) {
        case kInputForwardBack:
            // Forward wins when both keys are down.
            return control.forward != 0 ? 1 : (control.back != 0 ? -1 : 0);
        case kInputRightLeft:
            return control.right != 0 ? 1 : (control.left != 0 ? -1 : 0);
        case kInputMouseX:
            return control.mouseX;
        case kInputMouseY:
            return control.mouseY;
        case kInputPrimary:
            return control.fire1 != 0 ? 1 : 0;
        case kInputSecondary:
            return control.fire2 != 0 ? 1 : 0;
        default:
            return 0;
    }
}

void CUnitController::SetInput(const UnitControlInput& control) {
    m_input = 0;
    m_input = ControlInputOfKind(control, m_kind);
}

bool CUnitController::IsUnlimited() const {
    // Six zeros mean no limits. A single nonzero bound turns limiting on for the whole controller,
    // so an axis left at 0..0 then clamps to 0.
    for (int i = 0; i < 3; ++i)
        if (m_min[i] != 0.0f || m_max[i] != 0.0f) return false;
    return true;
}

void CUnitController::Update(float fElapsed) {
    if (m_bFree != 0) {
        for (int i = 0; i < 3; ++i) m_value[i] += m_rate[i] * fElapsed;
        return;
    }
    const float* pBack = m_bUseRate2 != 0 ? m_rate2 : m_rate;
    const bool bLimited = !IsUnlimited();
    if (m_bVelocityMode != 0 && (m_kind == kInputMouseX || m_kind == kInputMouseY)) {
        // The mouse moves the value directly (its movement is already per frame); the value then
        // springs back towards 0.
        for (int i = 0; i < 3; ++i) {
            if (m_rate[i] == 0.0f) continue;
            // With m_input 20, rate 1 and fElapsed 0.1, the value goes from 0 to 2 and springs
            // back to 1.9. The rate's sign sets the direction; its size does not scale the mouse
            // movement.
            m_velocity[i] = static_cast<float>(m_input) * 0.1f;
            m_value[i] += (m_rate[i] > 0.0f ? 1.0f : -1.0f) * m_velocity[i];
            m_value[i] = ReturnTowardsZero(m_value[i], fElapsed * std::fabs(pBack[i]));
            if (bLimited) m_value[i] = Clamp(m_value[i], m_min[i], m_max[i]);
        }
        m_input = 0;
        return;
    }
    if (m_bVelocityMode != 0) {
        for (int i = 0; i < 3; ++i) {
            if (m_input >= 1) {
                m_velocity[i] = m_rate[i];
            } else if (m_input < 0) {
                m_velocity[i] = -pBack[i];
            } else if (m_rate[i] != 0.0f) {
                // Self-centring: head back towards 0 until within one step of it.
                const float p = m_value[i];
                // One step at the current rate. With value 0.5, rate 2 both ways and fElapsed 0.1,
                // the value goes to 0.3, then 0.1, and rests there because 0.1 is within the 0.2
                // step; without this band it would swing around 0.
                const float d = fElapsed * m_rate[i];
                if (std::fabs(p) > std::fabs(d) && p * d > 0.0f)
                    m_velocity[i] = -pBack[i];
                else if (std::fabs(p) > std::fabs(d) && p * d < 0.0f)
                    m_velocity[i] = m_rate[i];
                else
                    m_velocity[i] = 0.0f;
            }
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            if (m_input >= 1) {
                m_velocity[i] += m_rate[i] * fElapsed;
            } else if (m_input < 0) {
                m_velocity[i] -= pBack[i] * fElapsed;
            } else {
                // Without input the velocity, not the value, is brought to 0, so the value coasts
                // and stays where it stops.
                const float v = m_velocity[i];
                const float d = fElapsed * m_rate[i];
                if (std::fabs(v) > std::fabs(d) && v * d > 0.0f)
                    m_velocity[i] -= pBack[i] * fElapsed;
                else if (std::fabs(v) > std::fabs(d) && v * d < 0.0f)
                    m_velocity[i] += m_rate[i] * fElapsed;
                else
                    m_velocity[i] = 0.0f;
            }
            // The absolute value keeps the bounds in order for a negative maximum; a maximum of 0
            // holds the axis still.
            const float fMax = std::fabs(m_maxVelocity[i]);
            m_velocity[i] = Clamp(m_velocity[i], -fMax, fMax);
        }
    }
    for (int i = 0; i < 3; ++i) {
        m_value[i] += fElapsed * m_velocity[i];
        if (bLimited) m_value[i] = Clamp(m_value[i], m_min[i], m_max[i]);
    }
    m_input = 0;
}

bool CUnitController::ReadBlock(CRecordStream& in) {
    // Everything goes into locals first, so a failed read leaves the controller unchanged. The
    // block takes 68 bytes: 60 of floats, the kind and four flag bytes.
    float values[5][3];
    std::int32_t nKind = 0;
    std::uint8_t flags[4] = {};
    if (!in.ReadFiniteFloats(values[0], 3, "controller min") ||
        !in.ReadFiniteFloats(values[1], 3, "controller max") ||
        !in.ReadFiniteFloats(values[2], 3, "controller rate") ||
        !in.ReadFiniteFloats(values[3], 3, "controller rate2") ||
        !in.ReadFiniteFloats(values[4], 3, "controller max velocity") ||
        !in.ReadInt(nKind, "controller kind") || !in.ReadBytes(flags, sizeof flags, "controller flags")) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        m_min[i] = values[0][i];
        m_max[i] = values[1][i];
        m_rate[i] = values[2][i];
        m_rate2[i] = values[3][i];
        m_maxVelocity[i] = values[4][i];
    }
    m_kind = nKind;
    m_bVelocityMode = flags[0];
    m_bUseRate2 = flags[1];
    m_bFree = flags[2];
    m_bFlag4 = flags[3];
    return true;
}
