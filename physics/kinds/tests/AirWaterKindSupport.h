#pragma once
// Helpers for the aeroplane, helicopter and boat tests: a world without a device (or with the
// recording one) that builds a kind from ".phy" bytes, velocities in the speed units the kinds
// compare, and the hinge-2 parameters read back from the rigid-body library.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "physics/records/RideSeatInfo.h"
#include "physics/unit/tests/UnitTestSupport.h"

namespace kinds_test {

// Loads, builds, sets up and adds a unit of kind T; null (with a failure) when that fails. Its
// bodies are counted, so the unit is active.
template <class T>
T* AddKind(CPhysicWorld& world, const std::string& bytes) {
    auto pUnit = std::make_unique<T>(&world);
    std::string strReason;
    EXPECT_TRUE(unit_test::LoadBytes(*pUnit, bytes, strReason)) << strReason;
    if (!pUnit->Info) return nullptr;
    EXPECT_TRUE(pUnit->Create());
    pUnit->SetupJoints();
    pUnit->CountEnabledBodies();
    EXPECT_TRUE(world.AddUnit(pUnit.get()));
    return pUnit.release();
}

// The body's linear velocity set so that GetSpeed answers fSpeed, along the world's z axis.
inline void SetSpeed(CPhysicUnit& unit, float fSpeed) {
    dBodySetLinearVel(unit.GetBodyPart()->Body, 0.0, 0.0, fSpeed / 3.0612245);
}

// The body's linear velocity set so that its origin moves fStepDistance game units per 0.01 s
// along the world's z axis.
inline void SetStepDistance(CPhysicUnit& unit, const CPhysicWorld& world, double fStepDistance) {
    dBodySetLinearVel(unit.GetBodyPart()->Body, 0.0, 0.0, fStepDistance * world.m_fScale / world.m_fStepSize);
}

// Places the body part (only it) at a game-unit position.
inline void PlaceBody(CPhysicUnit& unit, const CPhysicWorld& world, float x, float y, float z) {
    dBodySetPosition(unit.GetBodyPart()->Body, x * world.m_fScale, y * world.m_fScale, z * world.m_fScale);
}

inline void ClearBodyForces(CPhysicUnit& unit) {
    for (auto& pPart : unit.Parts) {
        dBodySetForce(pPart->Body, 0.0, 0.0, 0.0);
        dBodySetTorque(pPart->Body, 0.0, 0.0, 0.0);
    }
}

// The wheel joints (kind 4) in part-set order.
inline std::vector<dJointID> WheelJoints(const CPhysicUnit& unit) {
    std::vector<dJointID> out;
    for (const auto& pJoint : unit.Joints)
        if (pJoint->Joint != nullptr && pJoint->JointInfo->m_nWord[0] == 4) out.push_back(pJoint->Joint);
    return out;
}

// The parameters the kinds set on a wheel joint, as the library reports them.
struct Hinge2Motors {
    double vel, fmax, lo, hi, fudge, vel2, fmax2;
};
inline Hinge2Motors ReadMotors(dJointID j) {
    return {dJointGetHinge2Param(j, dParamVel),         dJointGetHinge2Param(j, dParamFMax),
            dJointGetHinge2Param(j, dParamLoStop),      dJointGetHinge2Param(j, dParamHiStop),
            dJointGetHinge2Param(j, dParamFudgeFactor), dJointGetHinge2Param(j, dParamVel2),
            dJointGetHinge2Param(j, dParamFMax2)};
}

// A contact record in the unit's frame list: the unit touched something this frame.
inline void AddFrameContact(CPhysicUnit& unit) {
    unit.StepContacts.push_back(CPhysicContact{});
}

inline UnitControlInput Keys(bool w, bool s, bool a, bool d, bool space = false) {
    UnitControlInput input;
    input.forward = w ? 1 : 0;
    input.back = s ? 1 : 0;
    input.left = a ? 1 : 0;
    input.right = d ? 1 : 0;
    input.jump = space ? 1 : 0;
    return input;
}

}  // namespace kinds_test
