#include "physics/kinds/MotorcycleUnit.h"

#include <kv/win32/Time.h>

#include <cmath>

#include "physics/kinds/KindWrappers.h"
#include "physics/world/PhysicWorld.h"

namespace {

constexpr double kRadToDeg = 57.295776;
// The target lean in degrees per unit of steering value (the steering value over 0.0065).
constexpr float kLeanPerSteer = 153.84615f;
// Beyond this pitch in degrees the controller pushes the nose back.
constexpr double kPitchLimit = 60.0;

struct Vec {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vec Normalised(Vec v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l < 1e-12) return v;
    return {v.x / l, v.y / l, v.z / l};
}

double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double AngleDeg(double c) {
    return std::acos(c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c)) * kRadToDeg;
}

bool IsWheelJoint(const CPhysicUnitJoint& joint) {
    return joint.JointInfo != nullptr && joint.JointInfo->m_nWord[0] == 4 && joint.Joint != nullptr &&
           dJointGetType(joint.Joint) == dJointTypeHinge2;
}

}  // namespace

CMotorcycleUnit::CMotorcycleUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitMotorcycle;
}

bool CMotorcycleUnit::Create() {
    return CreateKindParts(*this);
}

bool CMotorcycleUnit::SetupJoints() {
    return SetupKindJoints(*this);
}

int CMotorcycleUnit::Render(CRenderer* pRenderer, int nPass) {
    return RenderKindModels(*this, pRenderer, nPass);
}

bool CMotorcycleUnit::ApplyControl(UnitControlInput input) {
    if (!IsActive()) return false;
    RampDriveAndSteer(*this, input, kSteerLimit, ESteerReturn::ByReturnStep);
    return CPhysicUnit::ApplyControl(input);
}

bool CMotorcycleUnit::StepDynamics() {
    if (!IsActive()) return false;
    (void)CPhysicUnit::StepDynamics();
    ApplyWheelMotors();
    ApplyLean();
    return true;
}

void CMotorcycleUnit::ApplyWheelMotors() {
    const float v = Throttle;
    const float w = Steer;
    for (auto& pJoint : Joints) {
        if (!IsWheelJoint(*pJoint)) continue;
        dJointID j = pJoint->Joint;
        if (pJoint->JointInfo->m_nWord[1] != 0) {
            // The rear wheel: its steering is held straight, its spin driven.
            const float fRatio = pJoint->Child != nullptr ? pJoint->Child->WheelRatio : 1.0f;
            dJointSetHinge2Param(j, dParamVel, 0.0);
            dJointSetHinge2Param(j, dParamFMax, static_cast<double>(0.00001f));
            dJointSetHinge2Param(j, dParamLoStop, 0.0);
            dJointSetHinge2Param(j, dParamHiStop, 0.0);
            dJointSetHinge2Param(j, dParamFudgeFactor, static_cast<double>(0.01f));
            dJointSetHinge2Param(j, dParamVel2, -(fRatio * v));
            dJointSetHinge2Param(j, dParamFMax2, 20.0);
        } else {
            // The front wheel: a servo towards the steering value; it rolls freely and brakes
            // lightly when there is no drive at all.
            double e = w - dJointGetHinge2Angle1(j);
            e = e < -0.1 ? -0.1 : (e > 0.1 ? 0.1 : e);
            dJointSetHinge2Param(j, dParamVel, 20.0 * e);
            dJointSetHinge2Param(j, dParamFMax, 20.0);
            dJointSetHinge2Param(j, dParamLoStop, static_cast<double>(-0.3f));
            dJointSetHinge2Param(j, dParamHiStop, static_cast<double>(0.3f));
            dJointSetHinge2Param(j, dParamFudgeFactor, static_cast<double>(0.1f));
            dJointSetHinge2Param(j, dParamVel2, 0.0);
            dJointSetHinge2Param(j, dParamFMax2, v == 0.0f ? static_cast<double>(0.1f) : 0.0);
        }
    }
}

void CMotorcycleUnit::ApplyLean() {
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr || !Info) return;
    dBodyID body = pBody->Body;
    const float fGain = Info->m_fKindScalar1;
    const float fDamping = Info->m_fKindScalar2;
    const float fFullLeanSpeed = Info->m_fKindScalar3;
    // The body's axes in world coordinates: up (local x), forward (local y), side (local z).
    const dReal* R = dBodyGetRotation(body);
    const Vec r0 = Normalised({R[0], R[4], R[8]});
    const Vec r1 = Normalised({R[1], R[5], R[9]});
    const Vec r2 = Normalised({R[2], R[6], R[10]});
    // Roll: the side axis against the horizontal perpendicular of the forward axis.
    const Vec m = Normalised({-r1.z, 0.0, r1.x});
    double q = AngleDeg(Dot({-r2.x, -r2.y, -r2.z}, m));
    if (Dot(r0, m) > 0.0) q = -q;
    // Pitch: the forward axis against the horizontal perpendicular of the side axis.
    const Vec a = Normalised({r2.z, 0.0, -r2.x});
    double p = AngleDeg(Dot({-r1.x, -r1.y, -r1.z}, a));
    if (Dot(a, r0) > 0.0) p = -p;
    const dReal* vel = dBodyGetLinearVel(body);
    const double fSpeed = std::sqrt(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]);
    // A bike faces its local +y with its local z to its right, as the car and the tank do, so a
    // positive steering value (a turn to the left) leans it about its forward axis the negative
    // way: into the turn.
    double t = -static_cast<double>(Steer * kLeanPerSteer);
    // Slow, it leans less: no lean at rest. A full-lean speed of 0 or below always leans fully.
    if (fSpeed < fFullLeanSpeed) t *= fSpeed / fFullLeanSpeed;
    dBodyAddRelTorque(body, 0.0, -fGain * (t - q), 0.0);
    if (std::fabs(p) > kPitchLimit) dBodyAddRelTorque(body, 0.0, 0.0, (p > 0.0 ? -10.0 : 10.0) * fGain);
    const dReal* w = dBodyGetAngularVel(body);
    dBodyAddTorque(body, -fDamping * w[0], -fDamping * w[1], -fDamping * w[2]);
}

bool CMotorcycleUnit::ApplyKick() {
    CPhysicUnitPart* pBody = GetBodyPart();
    if (m_bKickArmed == 0 || !IsActive() || pBody == nullptr || pBody->Body == nullptr) return false;
    // Nose up: about the side axis, which points to the bike's right.
    dBodyAddRelTorque(pBody->Body, 0.0, 0.0, -40.0);
    dBodyAddRelForce(pBody->Body, 90.0, 0.0, 0.0);
    m_bKickArmed = 0;
    return true;
}

void CMotorcycleUnit::HandleContacts(const std::vector<CPhysicContact>& contacts) {
    if (m_bKickArmed != 0 || !IsActive() || GetBodyPart() == nullptr || contacts.size() < 2) return;
    const CPhysicUnitPart* pFirstWheel = nullptr;
    bool bTwoWheels = false;
    for (const CPhysicContact& contact : contacts) {
        const CPhysicUnitPart* pPart = contact.GetPartOfUnit(this);
        if (pPart == nullptr || !pPart->IsWheel()) continue;
        if (pFirstWheel == nullptr)
            pFirstWheel = pPart;
        else if (pPart != pFirstWheel)
            bTwoWheels = true;
    }
    if (!bTwoWheels) return;
    const std::uint32_t dwNow = timeGetTime();
    if (dwNow - m_dwLastRearm < kRearmInterval) return;
    m_dwLastRearm = dwNow;
    m_bKickArmed = 1;
}

bool CMotorcycleUnit::Respawn() {
    const bool bResult = CPhysicUnit::Respawn();
    m_bKickArmed = 1;
    m_dwLastRearm = 0;
    return bResult;
}
