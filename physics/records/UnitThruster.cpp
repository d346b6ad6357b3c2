/*
 * Turns control input into a force on an ODE body. Read loads the limits, rates and input kind,
 * and Bind supplies the body and frame. After that the work passes through m_input and m_value:
 * SetInput must come before each UpdateValue, which clears the input, and ApplyForce uses the
 * value the last update left.
 */
#include "physics/records/UnitThruster.h"

#include <cmath>
#include <cstring>

#include "engine/math/Vector3.h"
#include "physics/records/MountWorld.h"
#include "physics/records/RecordStream.h"
#include "physics/records/UnitController.h"

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

CUnitThruster::CUnitThruster() {
    std::memcpy(m_frame, kIdentity, sizeof m_frame);
}

bool CUnitThruster::Read(CRecordStream& in) {
    float values[4];
    std::uint8_t bUnderwater = 0;
    std::int32_t nKind = 0;
    if (!in.ReadName(m_szBodyName, sizeof m_szBodyName, "thruster body name") ||
        !in.ReadName(m_szNodeName, sizeof m_szNodeName, "thruster node name") ||
        !in.ReadFiniteFloats(values, 4, "thruster limits and rates") ||
        !in.ReadBytes(&bUnderwater, 1, "thruster underwater flag") || !in.ReadInt(nKind, "thruster kind")) {
        return false;
    }
    // The numbers are stored only once the whole record has been read, so a failed read leaves
    // them unchanged; the names may already be overwritten.
    m_min = values[0];
    m_max = values[1];
    m_rise = values[2];
    m_fall = values[3];
    m_bUnderwaterOnly = bUnderwater;
    m_kind = nKind;
    return true;
}

void CUnitThruster::Bind(dBodyID body, const float* pMatrix16) {
    m_body = body;
    std::memcpy(m_frame, pMatrix16 != nullptr ? pMatrix16 : kIdentity, sizeof m_frame);
}

void CUnitThruster::SetInput(const UnitControlInput& control) {
    m_input = ControlInputOfKind(control, m_kind);
}

void CUnitThruster::UpdateValue(float fElapsed) {
    // Stops at zero instead of crossing it: 0.3 with a step of 0.5 gives 0, not -0.2.
    const auto returnTowardsZero = [this](float fStep) {
        if (m_value > 0.0f)
            m_value = m_value - fStep > 0.0f ? m_value - fStep : 0.0f;
        else if (m_value < 0.0f)
            m_value = m_value + fStep < 0.0f ? m_value + fStep : 0.0f;
    };
    if (m_kind == kInputMouseX || m_kind == kInputMouseY) {
        // The mouse movement is already a per-frame amount: no frame time here.
        const float d = static_cast<float>(m_input) * m_rise;
        if (d == 0.0f) {
            returnTowardsZero(fElapsed * m_fall);
        } else {
            m_value += d;
            if (m_value < m_min) m_value = m_min;
            if (m_value > m_max) m_value = m_max;
        }
    } else if (m_input >= 1) {
        // Reversing thrust first drops to nothing.
        if (m_value < 0.0f)
            m_value = 0.0f;
        else
            m_value = m_value + fElapsed * m_rise < m_max ? m_value + fElapsed * m_rise : m_max;
    } else if (m_input < 0) {
        // Mirrors the branch above: from 4, the first call gives 0 and the next, with rise 10 and
        // 0.1 seconds, gives -1 unless m_min is higher.
        if (m_value > 0.0f)
            m_value = 0.0f;
        else
            m_value = m_value - fElapsed * m_rise > m_min ? m_value - fElapsed * m_rise : m_min;
    } else {
        returnTowardsZero(fElapsed * m_fall);
    }
    m_input = 0;
}

void CUnitThruster::ApplyForce(const MountWorld& world) {
    if (m_body == nullptr || dBodyIsEnabled(m_body) == 0) return;
    // Normalized, so the scale of the frame does not change the thrust: row 0 of (0, 0, -2) with
    // value 3 gives (0, 0, 3). A negative value pushes the other way.
    const CVector3 direction = CVector3(-m_frame[0], -m_frame[1], -m_frame[2]).Normalize();
    const float* p = &m_frame[12];
    // The water plane is compared in world space, so the body-frame point is converted first. A
    // point exactly on the plane still pushes.
    if (world.bHasWater && m_bUnderwaterOnly != 0) {
        dVector3 at;
        dBodyGetRelPointPos(m_body, p[0], p[1], p[2], at);
        const CVector3 point(static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2]));
        if (world.waterPlane.DistanceToPoint(point) > 0.0f) return;
    }
    dBodyAddRelForceAtRelPos(m_body, m_value * direction.x, m_value * direction.y, m_value * direction.z,
                             p[0], p[1], p[2]);
}
