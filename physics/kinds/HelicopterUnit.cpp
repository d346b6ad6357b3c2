// The helicopter's own laws: collective, lift with ground effect, damping, drag, righting and
// the rotor animation.
#include "physics/kinds/HelicopterUnit.h"

#include <algorithm>
#include <cmath>

#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/terrain/Terrain.h"
#include "physics/kinds/KindWrappers.h"
#include "physics/world/PhysicWorld.h"

namespace {

constexpr double kRadToDeg = 57.295776;
constexpr float kHalfPi = 1.5707964f;
constexpr float kSpunUpTurn = -2.0943952f;  // rad/s of the rotor bones once the blur shows
constexpr float kSpinUpTurn = -8.726646f;   // rad/s at the top of the spin-up
constexpr float kGravity = 15.0f;           // the world's gravity, which lift at 1.0 balances

// A negative index means the model has no such part. Dropping it here lets the later loops use
// each list entry unchecked.
void AddIfFound(std::vector<std::int16_t>& list, int nIndex) {
    if (nIndex >= 0) list.push_back(static_cast<std::int16_t>(nIndex));
}

}  // namespace

CHelicopterUnit::CHelicopterUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitHelicopter;
}

CPartModel* CHelicopterUnit::GetBodyModel() const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    return pBody != nullptr ? pBody->ThirdPersonModel.get() : nullptr;
}

bool CHelicopterUnit::Create() {
    if (!CreateKindParts(*this)) return false;
    // Emptied before the search, so building again neither doubles the entries nor keeps indices
    // of an earlier model.
    m_RotorNodes.clear();
    m_BlurNodes.clear();
    m_FrontBones.clear();
    m_BackBones.clear();
    m_ShadowNodes.clear();
    CPartModel* pModel = GetBodyModel();
    // The model is optional: without one the lists stay empty and the build still succeeds.
    if (pModel == nullptr) return true;
    const CPartMesh& mesh = *pModel->m_pMesh;
    AddIfFound(m_RotorNodes, mesh.FindNodeContaining("Fprofel_rot01"));
    AddIfFound(m_RotorNodes, mesh.FindNodeContaining("Bprofel_rot01"));
    AddIfFound(m_BlurNodes, mesh.FindNodeContaining("Fprofel_rot02"));
    AddIfFound(m_BlurNodes, mesh.FindNodeContaining("Bprofel_rot02"));
    AddIfFound(m_ShadowNodes, mesh.FindShadowNode("SHADOW_Fprofel_rot01"));
    AddIfFound(m_ShadowNodes, mesh.FindShadowNode("SHADOW_Bprofel_rot01"));
    AddIfFound(m_FrontBones, mesh.FindBone("Bone_Fprofel_rot01"));
    AddIfFound(m_BackBones, mesh.FindBone("Bone_Bprofel_rot01"));
    for (const std::int16_t nBone : m_FrontBones) pModel->SetBoneOverride(nBone, 1);
    for (const std::int16_t nBone : m_BackBones) pModel->SetBoneOverride(nBone, 1);
    return true;
}

bool CHelicopterUnit::ApplyControl(UnitControlInput input) {
    if (!IsActive() || !Info || World == nullptr) return false;
    const float dt = World->m_fFrameTime;
    const float fRate = Info->m_fThrottleRate;
    const float fReturn = dt * Info->m_fThrottleReturn;
    float c = Throttle;
    if (IsDrivenLocally(*this)) {
        const bool bAirborne = StepContacts.empty();
        // Hover is decided anew on each driven call, so it ends when the key is released or the
        // aircraft touches something. The input is a copy: clearing the mouse reaches the base
        // control below but not the caller.
        if (input.jump != 0 && bAirborne) {
            m_bHover = 1;
            input.mouseX = 0;
            input.mouseY = 0;
        } else {
            m_bHover = 0;
        }
        // Spin-up comes before the keys: from 0 the collective needs 0.6 / 0.25 = 2.4 seconds
        // before W or S has an effect.
        if (c < kSpinUpCollective) {
            c += kSpinUpRate * dt;
        } else if (input.forward != 0) {
            c += dt * fRate;
        } else if (input.back != 0) {
            // Held at 0.6, because a lower value would put the rotor back into spin-up on the next
            // call.
            c = std::max(c - dt * fRate, kSpinUpCollective);
        } else if (!bAirborne) {
            // Touching something with no key held, the collective drops to 0.6 at once. Lift is
            // then 0.36 of the weight, so the aircraft stays down.
            c = kSpinUpCollective;
        } else if (c > 1.0f + fReturn) {
            // In the air the collective drifts to 1.0 and lands on it exactly. With a return step
            // of 0.05, 1.12 goes to 1.07, 1.02 and then 1.0 instead of swinging around it.
            c -= fReturn;
        } else if (c < 1.0f - fReturn) {
            c += fReturn;
        } else {
            c = 1.0f;
        }
        // The lower limit is the negated minimum, as the tuning files give it.
        c = ClampValue(c, -Info->m_fMaxReverse, Info->m_fMaxThrottle);
    } else if (!HasRemoteState) {
        // With no local driver the rotor runs down to 0. A unit with a received state skips this
        // and keeps its value.
        c = ReturnTowardsZero(c, std::fabs(fReturn), fReturn);
    }
    Throttle = c;
    return CPhysicUnit::ApplyControl(input);
}

float CHelicopterUnit::GroundEffect(float fHeight) {
    // Written as a negated comparison so that a NaN height also gives 0. At 60 the factor is 0.25;
    // at 30 and below it stays at 0.5625.
    if (!(fHeight < kGroundEffectHeight)) return 0.0f;
    const float t = std::max(fHeight * (1.0f / kGroundEffectHeight), 0.25f);
    return (1.0f - t) * (1.0f - t);
}

bool CHelicopterUnit::GetHeightAboveGround(float* pHeight) const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr || World == nullptr || World->m_pTerrain == nullptr)
        return false;
    const dReal* p = dBodyGetPosition(pBody->Body);
    // Body positions are in physics units; dividing by the world's scale gives the game units the
    // terrain lookup and the result use. On failure the output is left untouched.
    const float fScale = World->m_fScale;
    float fGround = 0.0f;
    if (!World->m_pTerrain->GetHeight(&fGround, static_cast<float>(p[0] / fScale),
                                      static_cast<float>(p[2] / fScale)))
        return false;
    *pHeight = std::max(static_cast<float>(p[1] / fScale) - fGround, 0.0f);
    return true;
}

bool CHelicopterUnit::StepDynamics() {
    if (!IsActive()) return false;
    CPhysicUnit::StepDynamics();
    for (auto& pJoint : Joints) {
        dJointID j = pJoint->Joint;
        if (j == nullptr || pJoint->JointInfo->m_nWord[0] != 4 || dJointGetType(j) != dJointTypeHinge2)
            continue;
        // The wheels are braked on both axes: zero target speed with a force limit of 10, and
        // steering stops closed at 0.
        dJointSetHinge2Param(j, dParamVel, 0.0);
        dJointSetHinge2Param(j, dParamFMax, 10.0);
        dJointSetHinge2Param(j, dParamVel2, 0.0);
        dJointSetHinge2Param(j, dParamFMax2, 10.0);
        dJointSetHinge2Param(j, dParamLoStop, 0.0);
        dJointSetHinge2Param(j, dParamHiStop, 0.0);
        dJointSetHinge2Param(j, dParamFudgeFactor, static_cast<double>(0.01f));
    }
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr || World == nullptr) return true;
    dBodyID body = pBody->Body;

    float g = 0.0f;
    float fHeight = 0.0f;
    // Ground effect counts only while the unit has no contacts; otherwise the factor stays 0.
    if (Contacts.empty() && GetHeightAboveGround(&fHeight)) g = GroundEffect(fHeight);
    dMass mass;
    dBodyGetMass(body, &mass);
    const float c = Throttle;
    // Lift grows with the square of the collective. At 1.0 without ground effect it is 15 times
    // the mass; at the full factor of 0.5625 it is 1.16875 times that, about 17.5 times the mass.
    const double L = static_cast<double>((g * c * c * 0.01f * 30.0f + c * c) * kGravity) * mass.mass;
    dBodyAddRelForceAtRelPos(body, L, 0.0, 0.0, 0.0, 0.0, 0.0);
    // The lift is added a second time without its vertical part: a tilted rotor pulls the body
    // sideways twice as hard as it lifts it, which is how the aircraft flies forward.
    dVector3 lift;
    dBodyVectorToWorld(body, L, 0.0, 0.0, lift);
    dBodyAddForce(body, lift[0], 0.0, lift[2]);

    const dReal* w = dBodyGetAngularVel(body);
    dBodyAddTorque(body, -8.0 * w[0], -8.0 * w[1], -8.0 * w[2]);

    const dReal* pv = dBodyGetLinearVel(body);
    // Turns the velocity into game units travelled per step, the measure that the drag limits
    // below are set in.
    const double k = static_cast<double>(World->m_fStepSize) / World->m_fScale;
    const double v[3] = {pv[0] * k, pv[1] * k, pv[2] * k};
    const double s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (s >= 0.1) {
        // The drag force is 0.04 s², but at least 0.2, which rules up to a speed of about 2.24.
        // The division by s makes the velocity a unit direction; the check above keeps s away from
        // 0.
        const double f = std::max(0.04 * s * s, 0.2) / s;
        dBodyAddForce(body, -v[0] * f, -v[1] * f, -v[2] * f);
    }

    const dReal* R = dBodyGetRotation(body);
    // The first column of the rotation matrix, whose rows are four values wide: the body's x axis
    // in world space.
    double a[3] = {R[0], R[4], R[8]};
    const double fLength = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (fLength > 1e-9)
        for (double& x : a) x /= fLength;
    // Rounding can push the cosine just past 1, where acos would give NaN.
    const double fTilt = std::acos(std::clamp(a[1], -1.0, 1.0)) * kRadToDeg;
    if (fTilt >= 1.0) {
        // Free tilt up to 42 degrees, then one unit of torque per degree, capped at 10 from 52
        // degrees. At 45 degrees it is 3, or 7 with hover, which also rights smaller tilts.
        double kTorque = fTilt > 42.0 ? std::min(fTilt - 42.0, 10.0) : 0.0;
        if (m_bHover != 0) kTorque += 4.0;
        // The cross product of the body's up axis and world up, so the torque turns the first
        // towards the second. It vanishes when the body is exactly upside down, and no torque is
        // applied then.
        double u[3] = {-a[2], 0.0, a[0]};
        const double fU = std::sqrt(u[0] * u[0] + u[2] * u[2]);
        if (fU > 1e-9) {
            u[0] /= fU;
            u[2] /= fU;
            dBodyAddTorque(body, kTorque * u[0], 0.0, kTorque * u[2]);
        }
    }
    return true;
}

void CHelicopterUnit::UpdateModel() {
    CPartModel* pModel = GetBodyModel();
    if (pModel != nullptr && World != nullptr) {
        const float dt = World->m_fFrameTime;
        const float c = Throttle;
        const bool bSpunUp = c >= kSpinUpCollective;
        // The turn rate climbs with the sine of the collective to about 7.1 rad/s just below 0.6,
        // then falls to 2.1 rad/s when the blur meshes take over.
        const float b = bSpunUp ? dt * kSpunUpTurn : dt * std::sin(c * kHalfPi) * kSpinUpTurn;
        CMatrix4 turn = CMatrix4::Identity();
        turn.SetRotationAxis(CVector3(0.0f, 0.0f, 1.0f), b);
        for (const auto* pList : {&m_FrontBones, &m_BackBones})
            for (const std::int16_t nBone : *pList) {
                CMatrix4 m;
                // The turn is applied to the bone's current matrix, so the rotation builds up from
                // frame to frame.
                if (pModel->GetBoneMatrix(nBone, &m) == 1) pModel->SetBoneMatrix(nBone, turn.Multiply(m));
            }
        bool bChanged = false;
        const std::int16_t nRotorShown = bSpunUp ? 0 : 1;
        const std::int16_t nBlurShown = bSpunUp ? 1 : 0;
        for (const std::int16_t nNode : m_RotorNodes)
            if (pModel->GetNodeVisible(nNode) != nRotorShown) {
                pModel->SetNodeVisible(nNode, nRotorShown);
                bChanged = true;
            }
        for (const std::int16_t nNode : m_BlurNodes)
            if (pModel->GetNodeVisible(nNode) != nBlurShown) {
                pModel->SetNodeVisible(nNode, nBlurShown);
                bChanged = true;
            }
        for (const std::int16_t nNode : m_ShadowNodes)
            if (pModel->GetShadowNodeVisible(nNode) != nRotorShown) {
                pModel->SetShadowNodeVisible(nNode, nRotorShown);
                bChanged = true;
            }
        // The vertices are updated only when a mesh was really swapped, not on every frame.
        if (bChanged && ModelBatch) (void)ModelBatch->UpdateAllVertices();
    }
    CPhysicUnit::UpdateModel();
}

int CHelicopterUnit::Render(CRenderer* pRenderer, int nPass) {
    return RenderKindModels(*this, pRenderer, nPass);
}

bool CHelicopterUnit::Respawn() {
    const bool bDone = CPhysicUnit::Respawn();
    // Cleared whatever the base respawn returned. Apart from this, only a locally driven control
    // call writes the flag, so an old hover would carry on righting the new aircraft.
    m_bHover = 0;
    return bDone;
}
