/*
 * Turns the driver's input into motor targets on the car's Hinge2 wheel joints. Control ramps the
 * drive and steering values held in the base unit, and the step reads them back for each wheel
 * joint once the base step has run. Joint set-up gives the same joints their suspension; joints of
 * another type are left to the base unit.
 */
#include "physics/kinds/CarUnit.h"

#include <cstring>

#include "physics/kinds/KindWrappers.h"
#include "physics/world/PhysicWorld.h"

namespace {

bool IsWheelJoint(const CPhysicUnitJoint& joint) {
    // The joint type is checked as well as the record, because the Hinge2 parameter calls below
    // are valid only on a Hinge2 joint.
    return joint.JointInfo != nullptr && joint.JointInfo->m_nWord[0] == 4 && joint.Joint != nullptr &&
           dJointGetType(joint.Joint) == dJointTypeHinge2;
}

}  // namespace

CCarUnit::CCarUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitCar;
}

bool CCarUnit::Create() {
    return CreateKindParts(*this);
}

bool CCarUnit::SetupJoints() {
    const bool bResult = CPhysicUnit::SetupJoints();
    // Without an info block or world there is no spring to convert, so the joints stay as the base
    // set-up left them.
    if (!Info || World == nullptr) return bResult;
    double dCfm1 = 0.0, dErp1 = 0.0, dCfm2 = 0.0, dErp2 = 0.0;
    World->SpringToSoftness(Info->m_fSuspensionSpring, Info->m_fSuspensionDamping, dCfm1, dErp1);
    World->SpringToSoftness(2.0f * Info->m_fSuspensionSpring, 2.0f * Info->m_fSuspensionDamping, dCfm2,
                            dErp2);
    for (auto& pJoint : Joints) {
        if (!IsWheelJoint(*pJoint)) continue;
        // Only this exact name: a quad bike's rear wheel.
        const bool bAtvRear = pJoint->Child != nullptr && pJoint->Child->PartInfo != nullptr &&
                              std::strcmp(pJoint->Child->PartInfo->m_szName, kAtvRearWheel) == 0;
        dJointSetHinge2Param(pJoint->Joint, dParamSuspensionERP, bAtvRear ? dErp2 : dErp1);
        dJointSetHinge2Param(pJoint->Joint, dParamSuspensionCFM, bAtvRear ? dCfm2 : dCfm1);
    }
    return bResult;
}

bool CCarUnit::ApplyControl(UnitControlInput input) {
    // An asleep car ignores its rider like the other ramping kinds: no ramp, no base control.
    if (!IsActive()) return false;
    // The ramp goes first, so the base control runs with this frame's drive and steering values
    // already stored.
    RampDriveAndSteer(*this, input, kSteerLimit, ESteerReturn::SnapWithinRateStep);
    return CPhysicUnit::ApplyControl(input);
}

bool CCarUnit::StepDynamics() {
    if (!IsActive()) return false;
    (void)CPhysicUnit::StepDynamics();
    const float v = Throttle;
    for (auto& pJoint : Joints) {
        if (!IsWheelJoint(*pJoint)) continue;
        dJointID j = pJoint->Joint;
        if (pJoint->JointInfo->m_nWord[1] != 0) {
            // A wheel that does not steer: held straight without a servo.
            dJointSetHinge2Param(j, dParamVel, 0.0);
            dJointSetHinge2Param(j, dParamFMax, 0.0);
            dJointSetHinge2Param(j, dParamLoStop, 0.0);
            dJointSetHinge2Param(j, dParamHiStop, 0.0);
            dJointSetHinge2Param(j, dParamFudgeFactor, static_cast<double>(0.01f));
        } else {
            // A proportional servo with a capped error: 0.4 rad off is cut to 0.1 and turns at 2
            // rad/s, while 0.05 rad off turns at 1 rad/s, so the wheel slows as it reaches its
            // target.
            double e = Steer - dJointGetHinge2Angle1(j);
            e = e < -0.1 ? -0.1 : (e > 0.1 ? 0.1 : e);
            dJointSetHinge2Param(j, dParamVel, 20.0 * e);
            dJointSetHinge2Param(j, dParamFMax, 10.0);
            dJointSetHinge2Param(j, dParamLoStop, static_cast<double>(-kWheelTurnLimit));
            dJointSetHinge2Param(j, dParamHiStop, static_cast<double>(kWheelTurnLimit));
            dJointSetHinge2Param(j, dParamFudgeFactor, static_cast<double>(0.1f));
        }
        // Every wheel is driven; without drive the motors hold the wheels still (a parked car
        // does not roll away).
        const float fRatio = pJoint->Child != nullptr ? pJoint->Child->WheelRatio : 1.0f;
        // The drive value is negated for the joint's second axis: ratio 2 and drive value 3 give a
        // target of -6.
        dJointSetHinge2Param(j, dParamVel2, -(fRatio * v));
        dJointSetHinge2Param(j, dParamFMax2, 10.0);
    }
    return true;
}

int CCarUnit::Render(CRenderer* pRenderer, int nPass) {
    return RenderKindModels(*this, pRenderer, nPass);
}
