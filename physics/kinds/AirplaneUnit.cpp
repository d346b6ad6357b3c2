// The aeroplane's own laws: steering ramp, nose wheel and parking brake, body drag and gear.
#include "physics/kinds/AirplaneUnit.h"

#include <algorithm>
#include <cmath>

#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/terrain/Terrain.h"
#include "physics/kinds/KindWrappers.h"
#include "physics/world/PhysicWorld.h"

CAirplaneUnit::CAirplaneUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitAirplane;
}

CPartModel* CAirplaneUnit::GetBodyModel() const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    // The part keeps ownership of the model; callers only borrow the pointer and must expect null.
    return pBody != nullptr ? pBody->ThirdPersonModel.get() : nullptr;
}

void CAirplaneUnit::ReleaseGearBones() {
    CPartModel* pModel = GetBodyModel();
    if (pModel == nullptr) return;
    for (GearBone& gear : m_GearBones) {
        gear.bHeld = 0;
        pModel->SetBoneOverride(gear.nBone, 0);
        // The bone number is used without a range check, which relies on Create having stored only
        // indices that exist in m_Bones.
        const CMeshBone* pBone = pModel->m_pMesh->m_Bones[static_cast<std::size_t>(gear.nBone)].get();
        pModel->SetBoneMatrix(gear.nBone, pBone->m_BindMatrix);
    }
}

bool CAirplaneUnit::Create() {
    if (!CreateKindParts(*this)) return false;
    // Clearing first keeps a repeated Create from listing the same bones twice.
    m_GearBones.clear();
    if (CPartModel* pModel = GetBodyModel(); pModel != nullptr && pModel->m_pMesh->m_pAnimation) {
        // The gear is what the body's animation moves: every bone it has a track for.
        const auto& controllers = pModel->m_pMesh->m_pAnimation->m_Controllers;
        // Controllers and bones are paired by index, so the shorter list sets the limit. With 12
        // controllers and 10 bones only 0 to 9 are looked at, which keeps later lookups in m_Bones
        // in range.
        const std::size_t nBones = std::min(controllers.size(), pModel->m_pMesh->m_Bones.size());
        for (std::size_t i = 0; i < nBones; ++i)
            if (controllers[i]) m_GearBones.push_back({static_cast<std::int16_t>(i), 0});
    }
    // This works on the list just filled, so it has to follow the loop.
    ReleaseGearBones();
    SetGear(true);
    return true;
}

void CAirplaneUnit::SetGear(bool bDown) {
    CPartModel* pModel = GetBodyModel();
    if (pModel == nullptr) return;
    if (ModelBatch) {
        if (PartModelEntry* pEntry = ModelBatch->FindModel(pModel); pEntry != nullptr) pEntry->animate = 1;
    }
    pModel->PlayAnimation(1, bDown ? 1 : 0);
}

CAirplaneUnit::GearAnimation CAirplaneUnit::GetGearAnimation() const {
    const CPartModel* pModel = GetBodyModel();
    // An animation without length moves nothing: there is no gear to wait for.
    if (pModel == nullptr || !pModel->m_pMesh->m_pAnimation || !pModel->m_pState ||
        !(pModel->m_pMesh->m_pAnimation->m_fLength > 0.0f))
        return GearAnimation::None;
    // For a length of 2.0, time 0.5 is Running and time 2.0 is Finished. Lowering plays backwards,
    // so a lowered gear comes to rest as Idle and a raised one as Finished.
    const float t = pModel->m_pState->time;
    if (t <= 0.0f) return GearAnimation::Idle;
    if (t >= pModel->m_pMesh->m_pAnimation->m_fLength) return GearAnimation::Finished;
    return GearAnimation::Running;
}

float CAirplaneUnit::GetFirstThrusterValue() const {
    const CUnitThruster* pFirst = Info && Info->m_pEngineList ? Info->m_pEngineList->Get(0) : nullptr;
    return pFirst != nullptr ? pFirst->m_value : 0.0f;
}

float CAirplaneUnit::GetHeightAboveGround() const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr || World == nullptr || World->m_pTerrain == nullptr)
        return 0.0f;
    const dReal* p = dBodyGetPosition(pBody->Body);
    // Body positions are in physics units and the terrain is asked in game units. With a scale of
    // 0.1, a body at y 50 is at 500, and over ground at 120 the height is 380.
    const float fScale = World->m_fScale;
    float fGround = 0.0f;
    // Off the terrain the height reads 0, which UpdateModel takes as low: the gear is not raised
    // there, and a slow aircraft lowers it.
    if (!World->m_pTerrain->GetHeight(&fGround, static_cast<float>(p[0] / fScale),
                                      static_cast<float>(p[2] / fScale)))
        return 0.0f;
    return static_cast<float>(p[1] / fScale) - fGround;
}

bool CAirplaneUnit::ApplyControl(UnitControlInput input) {
    if (!IsActive() || !Info || World == nullptr) return false;
    const float dt = World->m_fFrameTime;
    // With a steer rate of 0.5 and a frame time of 0.02, s is 0.01, so a held key needs 25 frames
    // from 0 to the limit of 0.25.
    const float s = Info->m_fSteerRate * dt;
    const float sr = Info->m_fSteerReturn * dt;
    if (IsDrivenLocally(*this)) {
        // Left is tested first and wins when both keys are held; it is the positive direction.
        if (input.left != 0)
            Steer += s;
        else if (input.right != 0)
            Steer -= s;
        else
            Steer = ReturnTowardsZero(Steer, std::fabs(s), sr);
        // The limit lies inside the nose wheel's stops of 0.3 in StepDynamics, so the servo's
        // target stays reachable.
        Steer = ClampValue(Steer, -kMaxSteer, kMaxSteer);
    } else if (!HasRemoteState) {
        // A steering value that belongs to a remote state is left alone; the return applies only
        // when there is neither a local driver nor such a state.
        Steer = ReturnTowardsZero(Steer, std::fabs(s), sr);
    }
    return CPhysicUnit::ApplyControl(input);
}

bool CAirplaneUnit::StepDynamics() {
    if (!IsActive()) return false;
    CPhysicUnit::StepDynamics();
    // Either thrust or speed is enough to release the parking brake. At thrust 0, speed 15 gives a
    // torque of 6 and speed 16 gives 0.2.
    const bool bRolling = GetFirstThrusterValue() != 0.0f || GetSpeed() >= kBrakeSpeed;
    const double dBrake = static_cast<double>(bRolling ? kRollingBrake : kParkingBrake);
    for (auto& pJoint : Joints) {
        dJointID j = pJoint->Joint;
        // The calls below are valid only on hinge-2 joints, so the joint's real type is checked
        // besides the info word.
        if (j == nullptr || pJoint->JointInfo->m_nWord[0] != 4 || dJointGetType(j) != dJointTypeHinge2)
            continue;
        if (pJoint->JointInfo->m_nWord[1] != 0) {
            // A main wheel: held straight.
            dJointSetHinge2Param(j, dParamVel, 0.0);
            dJointSetHinge2Param(j, dParamFMax, 0.0);
            // Equal stops at 0 lock the steering axis, and with no motor force nothing pushes
            // against them.
            dJointSetHinge2Param(j, dParamLoStop, 0.0);
            dJointSetHinge2Param(j, dParamHiStop, 0.0);
            dJointSetHinge2Param(j, dParamFudgeFactor, static_cast<double>(0.01f));
        } else {
            // The nose wheel: a servo towards the steering value.
            const double e = std::clamp(static_cast<double>(Steer) - dJointGetHinge2Angle1(j), -0.1, 0.1);
            // The speed is proportional to the remaining error, which is capped at 0.1. Steer 0.25
            // at angle 0.2 gives 1.0, while an error of 0.4 still gives only 2.0, so the wheel
            // does not snap round.
            dJointSetHinge2Param(j, dParamVel, 20.0 * e);
            dJointSetHinge2Param(j, dParamFMax, 10.0);
            dJointSetHinge2Param(j, dParamLoStop, static_cast<double>(-0.3f));
            dJointSetHinge2Param(j, dParamHiStop, static_cast<double>(0.3f));
            dJointSetHinge2Param(j, dParamFudgeFactor, static_cast<double>(0.1f));
        }
        dJointSetHinge2Param(j, dParamVel2, 0.0);
        // The second axis is the wheel's spin. A motor with target speed 0 acts as a brake, and
        // this torque is the most it may apply, so a stronger push still turns the wheel.
        dJointSetHinge2Param(j, dParamFMax2, dBrake);
    }
    const CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody != nullptr && pBody->Body != nullptr && World != nullptr) {
        // Game units moved in one step.
        const dReal* pv = dBodyGetLinearVel(pBody->Body);
        // With a step of 0.02 and a scale of 0.1, a body speed of 50 becomes 10 game units per
        // step.
        const double k = static_cast<double>(World->m_fStepSize) / World->m_fScale;
        const double v[3] = {pv[0] * k, pv[1] * k, pv[2] * k};
        const double sp = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Below one game unit per step there is no drag. At 10 the force is 0.044 * 10 * 10 = 4.4
        // against the motion.
        if (sp >= 1.0) {
            const double f = -static_cast<double>(0.044f) * sp;  // -(v / s) * 0.044 * s^2
            dBodyAddForce(pBody->Body, v[0] * f, v[1] * f, v[2] * f);
        }
    }
    return true;
}

void CAirplaneUnit::UpdateModel() {
    CPartModel* pModel = GetBodyModel();
    if (pModel != nullptr) {
        const GearAnimation state = GetGearAnimation();
        // No new decision is made while the gear moves, so a raise or lowering is not reversed
        // halfway.
        if (state != GearAnimation::Running) {
            const float fHeight = GetHeightAboveGround();
            const float fSpeed = GetSpeed();
            // Raising also needs a step without contacts. At height 500 the gear goes up at speed
            // 160 and comes down at 140; at height 900 and speed 140 it stays as it is.
            if (m_bGearDown != 0 && StepContacts.empty() && fSpeed > kGearSpeed &&
                fHeight > kGearRaiseHeight) {
                m_bGearDown = 0;
                SetGear(false);
            } else if (m_bGearDown == 0 && !(fSpeed > kGearSpeed) && !(fHeight >= kGearLowerHeight)) {
                m_bGearDown = 1;
                SetGear(true);
            }
        }
        // The state before the rules above started anything decides the bones.
        if (state == GearAnimation::Idle) {
            ReleaseGearBones();
        } else {
            for (GearBone& gear : m_GearBones) {
                gear.bHeld = 1;
                pModel->SetBoneOverride(gear.nBone, 1);
            }
        }
    }
    // The base update comes after the bone overrides are settled for this frame, and it also runs
    // when there is no body model.
    CPhysicUnit::UpdateModel();
}

int CAirplaneUnit::Render(CRenderer* pRenderer, int nPass) {
    return RenderKindModels(*this, pRenderer, nPass);
}

bool CAirplaneUnit::Respawn() {
    if (!CPhysicUnit::Respawn()) return false;
    m_bGearDown = 1;
    SetGear(true);
    // SetGear starts the lowering from the clip's end, so the time is zeroed after it. The gear
    // then counts as Idle at once, and the next UpdateModel releases its bones.
    if (CPartModel* pModel = GetBodyModel();
        pModel != nullptr && pModel->m_pState && pModel->m_pMesh->m_pAnimation)
        pModel->m_pState->time = 0.0f;
    return true;
}
