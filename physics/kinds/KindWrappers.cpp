/*
 * Gives the unit kinds their common steps as free functions on a base unit. Some forward to the
 * base methods, two of them only for an active unit. The ramp turns held keys into the unit's
 * Throttle and Steer, which a kind's own step can read later.
 */
#include "physics/kinds/KindWrappers.h"

#include <algorithm>
#include <cmath>

#include "physics/records/RideSeatInfo.h"
#include "physics/world/PhysicWorld.h"

bool CreateKindParts(CPhysicUnit& unit) {
    return unit.CreateParts();
}

bool SetupKindJoints(CPhysicUnit& unit) {
    // The qualified name bypasses virtual dispatch. A plain call would land in the kind's
    // override, which calls this function, and recurse without end.
    return unit.CPhysicUnit::SetupJoints();
}

int RenderKindModels(CPhysicUnit& unit, CRenderer* pRenderer, int nPass) {
    return unit.RenderModels(pRenderer, nPass);
}

bool ApplyControlWhileActive(CPhysicUnit& unit, const UnitControlInput& input) {
    if (!unit.IsActive()) return false;
    return unit.CPhysicUnit::ApplyControl(input);
}

bool StepDynamicsWhileActive(CPhysicUnit& unit) {
    if (!unit.IsActive()) return false;
    return unit.CPhysicUnit::StepDynamics();
}

bool IsDrivenLocally(const CPhysicUnit& unit) {
    if (unit.LocalSeat < 0) return false;
    const CRideSeatInfo* pSeat = unit.GetRideSeat(unit.LocalSeat);
    return pSeat != nullptr && pSeat->m_nControlsVehicle != 0;
}

float ReturnTowardsZero(float v, float fThreshold, float fStep) {
    // The threshold must be at least as large as the step, or the value could jump past 0. With
    // both at 0.04, 0.05 becomes 0.01 and then 0.
    if (v > fThreshold) return v - fStep;
    if (v < -fThreshold) return v + fStep;
    return 0.0f;
}

float ClampValue(float v, float fLow, float fHigh) {
    return std::min(std::max(v, fLow), fHigh);
}

void RampDriveAndSteer(CPhysicUnit& unit, const UnitControlInput& input, float fSteerLimit,
                       ESteerReturn steerReturn) {
    if (!unit.Info || unit.World == nullptr) return;
    const CPhysicInfo& info = *unit.Info;
    const float dt = unit.World->m_fFrameTime;
    const float d = info.m_fThrottleRate * dt;
    const float dr = info.m_fThrottleReturn * dt;
    const float s = info.m_fSteerRate * dt;
    const float sr = info.m_fSteerReturn * dt;
    float v = unit.Throttle;
    float w = unit.Steer;
    if (IsDrivenLocally(unit)) {
        // Forward wins when both keys are held. Reversing direction costs one call at 0: from -3,
        // W gives 0 first and d on the next call.
        if (input.forward != 0)
            v = v >= 0.0f ? v + d : 0.0f;
        else if (input.back != 0)
            v = v > 0.0f ? 0.0f : v - d;
        else
            v = ReturnTowardsZero(v, std::fabs(dr), dr);
        v = ClampValue(v, -info.m_fMaxReverse, info.m_fMaxThrottle);
        if (input.left != 0)
            w += s;
        else if (input.right != 0)
            w -= s;
        else if (steerReturn == ESteerReturn::SnapWithinRateStep)
            w = ReturnTowardsZero(w, std::fabs(s), sr);
        else
            w = ReturnTowardsZero(w, std::fabs(sr), sr);
        w = ClampValue(w, -fSteerLimit, fSteerLimit);
    } else if (!unit.HasRemoteState) {
        v = ReturnTowardsZero(v, std::fabs(dr), dr);
        w = ReturnTowardsZero(w, std::fabs(sr), sr);
    }
    // With a received state and no local driver, both values are written back unchanged.
    unit.Throttle = v;
    unit.Steer = w;
}
