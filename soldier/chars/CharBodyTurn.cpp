#include "soldier/chars/Char.h"

#include <algorithm>

#include "soldier/chars/AngleMath.h"
#include "soldier/chars/SoldierThread.h"

using CharAngles::WrapAngle360;

namespace {

// The turn from angle a up to angle b, and from a down to b, both 0..360 (a whole turn counts 0).
float UpFrom(float a, float b) {
    float d = b - a;
    if (b < a) d += 360.0f;
    return d > 360.0f ? 0.0f : d;
}

float DownFrom(float a, float b) {
    float d = a - b;
    if (a < b) d += 360.0f;
    return d > 360.0f ? 0.0f : d;
}

// A twist winds back towards 0 (mod 360) by the step without passing it.
float Unwind(float fTwist, float fStep) {
    if (fTwist <= 180.0f) return std::max(fTwist - fStep, 0.0f);
    return std::min(fTwist + fStep, 360.0f);
}

}  // namespace

int CChar::UpdateBodyTurn(float dt) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (m_nStance == kStanceRiding) return 1;
    const float m = std::min(5.0f * dt, 1.0f);
    float fSpineTarget = 110.0f;
    float fHeadTarget = 70.0f;
    if (m_nStance == kStanceLadder || m_nMove == kMoveDodge) {
        fSpineTarget = 0.0f;
        fHeadTarget = 0.0f;
    } else if (m_nAction == kActionFire) {
        fSpineTarget = 60.0f;
        fHeadTarget = 0.0f;
    }
    const float fSpeed = m_nMove == kMoveMoving ? 180.0f : 1.0f;
    m_fSpineTwistLimit += (fSpineTarget - m_fSpineTwistLimit) * m;
    m_fHeadTwistLimit += (fHeadTarget - m_fHeadTwistLimit) * m;

    const float y = WrapAngle360(m_fYaw);
    float b = m_vModelRot.y;
    float fUp = UpFrom(b, y);
    float fDown = DownFrom(b, y);
    float fStep = 0.0f;
    if (fUp <= fDown) {
        fStep = std::min(fSpeed * dt, fUp);
        b += fStep;
    } else {
        fStep = std::min(fSpeed * dt, fDown);
        b -= fStep;
    }
    SetModelRotation(0.0f, WrapAngle360(b), 0.0f);
    m_fSpineTwist = Unwind(m_fSpineTwist, fStep);
    m_fHeadTwist = Unwind(m_fHeadTwist, fStep);

    // The body stays within the spine limit of the view: at most the whole limit to one side and
    // half of it to the other.
    b = m_vModelRot.y;
    fUp = UpFrom(b, y);
    fDown = DownFrom(b, y);
    float fTwist = 0.0f;
    if (fDown < fUp) {
        if (fDown > m_fSpineTwistLimit) {
            SetModelRotation(0.0f, WrapAngle360(y + m_fSpineTwistLimit), 0.0f);
            fDown = m_fSpineTwistLimit;
        }
        fTwist = -fDown;
    } else if (fUp > m_fSpineTwistLimit * 0.5f) {
        SetModelRotation(0.0f, WrapAngle360(y - m_fSpineTwistLimit * 0.5f), 0.0f);
        fTwist = m_fSpineTwistLimit * 0.5f;
    } else {
        fTwist = fUp;
    }

    // What the spine cannot take within the head limit goes to the head.
    const float t = WrapAngle360(fTwist);
    const float fTwistUp = UpFrom(m_fSpineTwist, t);
    float fTwistDown = DownFrom(m_fSpineTwist, t);
    if (fTwistDown < fTwistUp) {
        if (fTwistDown > m_fHeadTwistLimit) {
            m_fSpineTwist = WrapAngle360(m_fSpineTwist - (fTwistDown - m_fHeadTwistLimit));
            fTwistDown = m_fHeadTwistLimit;
        }
        m_fHeadTwist = WrapAngle360(-fTwistDown);
    } else if (fTwistUp > m_fHeadTwistLimit * 0.5f) {
        m_fSpineTwist = WrapAngle360(m_fSpineTwist + (fTwistUp - m_fHeadTwistLimit * 0.5f));
    }
    return 1;
}
