#pragma once
// One joint of a unit, one per part-set joint in the same order.
#include <ode/ode.h>

struct CPhysicJointInfo;
class CPhysicUnitPart;

struct CPhysicUnitJoint {
    dJointID Joint = nullptr;               // hinge, hinge-2 or universal; null for a ball (see Motor)
    dJointID Motor = nullptr;               // the angular motor of a ball joint
    dJointID Ball = nullptr;                // the ball joint itself, destroyed with the motor
    CPhysicUnitPart* Child = nullptr;       // the joint's first part
    CPhysicUnitPart* Parent = nullptr;      // its second part
    CPhysicJointInfo* JointInfo = nullptr;  // not owned
};
